#include "converterapp.h"
#include "testutil.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <sys/resource.h>
#include <sys/statvfs.h>
#include <sys/vfs.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <vector>
#include <fstream>

using namespace testutil;

namespace {

constexpr off_t gib = off_t(1) << 30;

// 日本語のテキストです。 in Shift_JIS, and as UTF-8.
const QByteArray sentence_sjis("\x93\xfa\x96\x7b\x8c\xea\x82\xcc\x83\x65\x83\x4c\x83\x58\x83\x67\x82\xc5\x82\xb7\x81\x42\r\n");
const QByteArray sentence_utf8("日本語のテキストです。\r\n");

long long available_bytes(const char *field)
{
    std::ifstream meminfo("/proc/meminfo");
    std::string name;
    long long kib = 0;
    while (meminfo >> name >> kib) {
        if (name == field)
            return kib * 1024;
        meminfo.ignore(64, '\n');
    }
    return 0;
}

void make_sparse(const std::string &path, off_t size, const QByteArray &tail)
{
    write_bytes(path, QByteArray());
    if (truncate(path.c_str(), size) != 0)
        qFatal("cannot size %s", path.c_str());
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND);
    if (fd < 0 || ::write(fd, tail.constData(), size_t(tail.size())) != tail.size())
        qFatal("cannot write %s", path.c_str());
    ::close(fd);
}

QByteArray read_tail(const std::string &path, off_t length)
{
    QByteArray tail(int(length), '\0');
    const int fd = ::open(path.c_str(), O_RDONLY);
    struct stat st;
    fstat(fd, &st);
    const ssize_t n = pread(fd, tail.data(), size_t(length), st.st_size - length);
    ::close(fd);
    return n == length ? tail : QByteArray();
}

// Run in a child process whose address space is limited: converts the files
// named on the command line and prints the log and the closing box's title.
int run_with_little_memory(int argc, char *argv[])
{
    QApplication app(argc, argv);
    ConverterApp window;
    QList<QUrl> urls;
    for (int i = 1; i < argc; ++i)
        urls << file_url(argv[i]);
    drop_urls(&window, urls);

    std::ifstream status("/proc/self/status");
    std::string line;
    long long vm_kib = 0;
    while (std::getline(status, line))
        if (line.rfind("VmSize:", 0) == 0)
            vm_kib = std::stoll(line.substr(7));
    const QByteArray cgroup = qgetenv("PERNORA_CGROUP");
    if (!cgroup.isEmpty()) {
        std::ofstream(cgroup.toStdString() + "/cgroup.procs") << getpid() << std::endl;
    } else {
        const rlim_t limit = rlim_t(vm_kib * 1024 + (512 << 20));
        const struct rlimit rl = {limit, limit};
        setrlimit(RLIMIT_AS, &rl);
    }

    const BoxSeen box = close_boxes_during([&] { window.convert_dropped_files(); });
    std::printf("%s\n%s\n", plain_text(window, "log_box").toUtf8().constData(), box.title.toUtf8().constData());
    return 0;
}

// The log lines and the closing box's title of a child process that converts
// paths with its address space limited, or in cgroup where one is given.
QStringList convert_with_little_memory(const std::vector<std::string> &paths, const QString &cgroup)
{
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("PERNORA_LITTLE_MEMORY", "1");
    if (!cgroup.isEmpty())
        env.insert("PERNORA_CGROUP", cgroup);
    child.setProcessEnvironment(env);
    QStringList arguments;
    for (const std::string &path : paths)
        arguments << QString::fromStdString(path);
    child.start(QCoreApplication::applicationFilePath(), arguments);
    if (!child.waitForFinished(300000) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
        return {QString("the child ended with status %1").arg(child.exitCode())};
    return QString::fromUtf8(child.readAllStandardOutput()).split('\n');
}

// A child memory cgroup of limit bytes, without swap beyond that, or an empty
// path where the machine cannot make one.
QString make_memory_cgroup(long long limit, const char *name)
{
    const bool unified = QFile::exists("/sys/fs/cgroup/cgroup.controllers");
    const QString group = (unified ? "/sys/fs/cgroup/" : "/sys/fs/cgroup/memory/")
                          + QString("pernora-test-%1-%2").arg(name).arg(getpid());
    if (geteuid() != 0 || !QDir().mkdir(group))
        return {};
    // A group the memory controller does not serve has no limit to set, and would test nothing.
    const std::string max = group.toStdString() + (unified ? "/memory.max" : "/memory.limit_in_bytes");
    if (!(std::ofstream(max) << limit << std::endl)) {
        QDir().rmdir(group);
        return {};
    }
    std::ofstream(group.toStdString() + (unified ? "/memory.swap.max" : "/memory.memsw.limit_in_bytes"))
        << (unified ? 0 : limit) << std::endl;
    return group;
}

} // namespace

class tst_HugeFile : public QObject
{
    Q_OBJECT

private slots:
    void converts_content_past_4_gib();
    void out_of_memory_fails_only_that_file();
    void file_bigger_than_a_cgroups_memory_converts();
    void copy_in_memory_past_a_cgroups_limit_fails_only_that_file();
    void records_without_line_feeds_convert_in_a_small_cgroup_data();
    void records_without_line_feeds_convert_in_a_small_cgroup();
    void copy_in_memory_fits_beside_the_cache_of_a_big_file();
};

void tst_HugeFile::converts_content_past_4_gib()
{
    QTemporaryDir dir;
    const off_t zeros = 4 * gib + 16;
    const QByteArray text = sentence_sjis.repeated(200);
    const QByteArray expected = sentence_utf8.repeated(200);
    struct statvfs fs;
    statvfs(dir.path().toLocal8Bit().constData(), &fs);
    if (off_t(fs.f_bavail) * off_t(fs.f_frsize) < zeros + 2 * gib)
        QSKIP("needs 6 GiB free in the temporary folder for the converted copy");
    if (available_bytes("MemAvailable:") < zeros + 2 * gib)
        QSKIP("needs 6 GiB of free memory to hold the input whole");

    const std::string input = dir.path().toStdString() + "/huge.txt";
    const std::string output = dir.path().toStdString() + "/変換後-huge.txt";
    make_sparse(input, zeros, text);
    ConverterApp window;
    window.convert_file(input);

    QCOMPARE(plain_text(window, "log_box"),
             QString("変換: %1 (SHIFT_JIS) -> %2").arg(QString::fromStdString(input), QString::fromStdString(output)));
    struct stat st;
    QCOMPARE(stat(output.c_str(), &st), 0);
    QCOMPARE(off_t(st.st_size), zeros + expected.size());
    QCOMPARE(read_tail(output, expected.size() + 4), QByteArray(4, '\0') + expected);
    unlink(output.c_str());
    unlink(input.c_str());
}

void tst_HugeFile::out_of_memory_fails_only_that_file()
{
    QTemporaryDir dir;
    const std::string big = dir.path().toStdString() + "/big.txt";
    const std::string small = dir.path().toStdString() + "/small.txt";
    make_sparse(big, 2 * gib, "x");
    write_bytes(small, "small");

    const QStringList lines = convert_with_little_memory({big, small}, {});
    QVERIFY2(lines.size() >= 5, qPrintable(lines.join('\n')));
    QCOMPARE(lines[2], "エラー: " + QString::fromStdString(big) + " -> [Errno 12] Cannot allocate memory");
    QCOMPARE(lines[3], QString("変換: %1 (ASCII) -> %2/変換後-small.txt").arg(QString::fromStdString(small), dir.path()));
    QCOMPARE(lines[4], QString("完了"));
}

// A memory cgroup (systemd's MemoryMax) smaller than the file: the file is
// read in a way that needs no memory of the process's own, and converts.
void tst_HugeFile::file_bigger_than_a_cgroups_memory_converts()
{
    const QString group = make_memory_cgroup(256 << 20, "mapped");
    if (group.isEmpty())
        QSKIP("making a memory cgroup needs root and a cgroup file system");

    QTemporaryDir dir;
    const std::string big = dir.path().toStdString() + "/big.txt";
    const std::string small = dir.path().toStdString() + "/small.txt";
    make_sparse(big, 400 << 20, sentence_sjis.repeated(100));
    write_bytes(small, "small");
    const QStringList lines = convert_with_little_memory({big, small}, group);
    QDir().rmdir(group);

    QVERIFY2(lines.size() >= 5, qPrintable(lines.join('\n')));
    QVERIFY2(lines[2].startsWith("変換: " + QString::fromStdString(big)), qPrintable(lines[2]));
    QCOMPARE(lines[3], QString("変換: %1 (ASCII) -> %2/変換後-small.txt").arg(QString::fromStdString(small), dir.path()));
    struct stat st;
    QCOMPARE(stat((dir.path().toStdString() + "/変換後-big.txt").c_str(), &st), 0);
    QCOMPARE(st.st_size, off_t(400 << 20) + sentence_utf8.size() * 100);
}

// A copy on tmpfs (/dev/shm, and /tmp on Debian 13) is memory of the process
// that writes it, which nothing can reclaim: one bigger than what the cgroup
// has left ends as a full disk would end it, and the run goes on.
void tst_HugeFile::copy_in_memory_past_a_cgroups_limit_fails_only_that_file()
{
    struct statfs shm;
    if (statfs("/dev/shm", &shm) != 0 || shm.f_type != TMPFS_MAGIC)
        QSKIP("needs /dev/shm on tmpfs");
    if (available_bytes("MemAvailable:") < 2 * gib)
        QSKIP("needs 2 GiB of free memory for the input on tmpfs");
    const QString group = make_memory_cgroup(256 << 20, "tmpfs");
    if (group.isEmpty())
        QSKIP("making a memory cgroup needs root and a cgroup file system");

    QTemporaryDir dir("/dev/shm/pernora-test-XXXXXX");
    const std::string big = dir.path().toStdString() + "/big.txt";
    const std::string small = dir.path().toStdString() + "/small.txt";
    // 300 MiB of Shift_JIS, whose copy is nearly half again as big.
    write_bytes(big, sentence_sjis.repeated((300 << 20) / sentence_sjis.size()));
    write_bytes(small, "small");
    const QStringList lines = convert_with_little_memory({big, small}, group);
    QDir().rmdir(group);

    QVERIFY2(lines.size() >= 5, qPrintable(lines.join('\n')));
    QCOMPARE(lines[2], "エラー: " + QString::fromStdString(big) + " -> [Errno 28] No space left on device");
    QCOMPARE(lines[3], QString("変換: %1 (ASCII) -> %2/変換後-small.txt").arg(QString::fromStdString(small), dir.path()));
    QCOMPARE(lines[4], QString("完了"));
    QCOMPARE(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden),
             QStringList({"big.txt", "small.txt", "変換後-small.txt"}));
}

// A bank transfer file (全銀 format): records of 120 bytes of half-width
// katakana, digits and spaces in Shift_JIS, with no line feed between them.
// Its readings are weighed over a part as long as a file with lines has, so
// in a memory cgroup a fraction of the size they would take whole it
// converts, and the run goes on.
void tst_HugeFile::records_without_line_feeds_convert_in_a_small_cgroup_data()
{
    QTest::addColumn<QByteArray>("record");
    QTest::addColumn<QString>("text");

    const QByteArray record(
        "\x31\x30\x30\x30\x31\xd4\xcf\xc0\xde\x20\xc0\xdb\xb3\x20\x20\x20\x20\x20\x20\x20\x30\x33\x31\x32"
        "\x33\x34\x35\x36\x37\x38\xbd\xbd\xde\xb7\x20\xca\xc5\xba\x20\x20\x20\x20\x20\x20\x20\x20\x20\x20"
        "\x20\x20\x30\x34\x35\x36\x37\x38\x39\x30\x31\x32\xc4\xb3\xb7\xae\xb3\x20\xbc\xc3\xdd\x20\x20\x20"
        "\x20\x20\x20\x20\x20\x20\x20\x20\x30\x30\x30\x30\x31\x35\x30\x30\x30\x30\x20\x20\x20\x20\x20\x20"
        "\x20\x20\x20\x20\x20\x20\x20\x20\x20\x20\x20\x20\x20\x20\x20\x20\x20\x20\x20\x20\x20\x20\x20\x20",
        120);
    const QString text("10001ﾔﾏﾀﾞ ﾀﾛｳ       0312345678ｽｽﾞｷ ﾊﾅｺ            0456789012ﾄｳｷｮｳ ｼﾃﾝ           0000150000"
                       "                              ");
    QTest::newRow("no-line-breaks") << record << text;
    QTest::newRow("ended-by-cr") << record + "\r" << text + "\r";
}

void tst_HugeFile::records_without_line_feeds_convert_in_a_small_cgroup()
{
    QFETCH(QByteArray, record);
    QFETCH(QString, text);
    const QString group = make_memory_cgroup(128 << 20, "records");
    if (group.isEmpty())
        QSKIP("making a memory cgroup needs root and a cgroup file system");

    QTemporaryDir dir;
    const std::string big = dir.path().toStdString() + "/transfers.txt";
    const std::string small = dir.path().toStdString() + "/small.txt";
    // 48 MiB, whose readings held whole would take 300 MiB and more.
    const int records = (48 << 20) / record.size();
    write_bytes(big, record.repeated(records));
    write_bytes(small, "small");
    const QStringList lines = convert_with_little_memory({big, small}, group);
    QDir().rmdir(group);

    QVERIFY2(lines.size() >= 5, qPrintable(lines.join('\n')));
    QCOMPARE(lines[2], QString("変換: %1 (SHIFT_JIS) -> %2/変換後-transfers.txt").arg(QString::fromStdString(big), dir.path()));
    QCOMPARE(lines[3], QString("変換: %1 (ASCII) -> %2/変換後-small.txt").arg(QString::fromStdString(small), dir.path()));
    QCOMPARE(lines[4], QString("完了"));
    const QByteArray copied = text.toUtf8();
    const std::string copy = dir.path().toStdString() + "/変換後-transfers.txt";
    QCOMPARE(read_tail(copy, copied.size()), copied);
    struct stat st;
    QCOMPARE(stat(copy.c_str(), &st), 0);
    QCOMPARE(st.st_size, off_t(records) * copied.size());
}

// A big file on the disk leaves its cache and its copy's in the page cache,
// which counts as the cgroup's memory but gives way to what the cgroup asks
// for: a small copy on tmpfs still fits, in that run and in the next.
void tst_HugeFile::copy_in_memory_fits_beside_the_cache_of_a_big_file()
{
    struct statfs shm;
    if (statfs("/dev/shm", &shm) != 0 || shm.f_type != TMPFS_MAGIC)
        QSKIP("needs /dev/shm on tmpfs");
    // The temporary folder may be tmpfs (/tmp on Debian 13); the build folder is on the disk.
    QTemporaryDir disk(QCoreApplication::applicationDirPath() + "/pernora-test-XXXXXX");
    struct statfs fs;
    if (!disk.isValid() || statfs(disk.path().toLocal8Bit().constData(), &fs) != 0 || fs.f_type == TMPFS_MAGIC
        || fs.f_type == RAMFS_MAGIC)
        QSKIP("needs a folder of its own on the disk, beside the test");
    const QString group = make_memory_cgroup(256 << 20, "cache");
    if (group.isEmpty())
        QSKIP("making a memory cgroup needs root and a cgroup file system");

    QTemporaryDir memory("/dev/shm/pernora-test-XXXXXX");
    const std::string big = disk.path().toStdString() + "/big.txt";
    const std::string small = memory.path().toStdString() + "/small.txt";
    make_sparse(big, 400 << 20, sentence_sjis.repeated(100));
    write_bytes(small, "seventeen bytes.\n");
    const QStringList first = convert_with_little_memory({big, small}, group);
    const QStringList next = convert_with_little_memory({small}, group);
    QDir().rmdir(group);

    QVERIFY2(first.size() >= 5, qPrintable(first.join('\n')));
    QVERIFY2(first[2].startsWith("変換: " + QString::fromStdString(big)), qPrintable(first[2]));
    QCOMPARE(first[3], QString("変換: %1 (ASCII) -> %2/変換後-small.txt").arg(QString::fromStdString(small), memory.path()));
    QVERIFY2(next.size() >= 3, qPrintable(next.join('\n')));
    QCOMPARE(next[1], QString("変換: %1 (ASCII) -> %2/変換後-small(1).txt").arg(QString::fromStdString(small), memory.path()));
}

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsSet("PERNORA_LITTLE_MEMORY"))
        return run_with_little_memory(argc, argv);
    QApplication app(argc, argv);
    tst_HugeFile test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_hugefile.moc"
