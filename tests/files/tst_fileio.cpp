#include "files/batch.h"
#include "files/folder.h"
#include "files/input.h"
#include "files/memory.h"
#include "files/oserror.h"
#include "files/output.h"
#include "filetestutil.h"

#include <QDir>

#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <signal.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sched.h>
#include <sys/mman.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>

using namespace testutil;

namespace {

Descriptor folder_of(const QTemporaryDir &dir)
{
    Descriptor folder(::open(dir.path().toLocal8Bit().constData(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (folder.get() < 0)
        qFatal("cannot open the test folder");
    return folder;
}

std::optional<FileContent> read_in(InputMemory &memory, const QTemporaryDir &dir, const std::string &name)
{
    return read_file(memory, folder_of(dir).get(), name, dir.path().toStdString() + "/" + name);
}

} // namespace

class tst_FileIo : public QObject
{
    Q_OBJECT

private slots:
    void reads_a_regular_file_whole();
    void gives_nothing_for_what_is_put_in_a_files_place_data();
    void gives_nothing_for_what_is_put_in_a_files_place();
    void unfinished_copy_is_removed();
    void named_copy_spares_what_appeared_under_its_name();
    void unfinished_copy_spares_a_file_put_under_its_name();
    void copy_is_named_without_proc_or_linking_its_descriptor();
    void copy_is_named_in_its_folder_wherever_that_went();
    void run_takes_a_folder_again_only_where_its_path_still_leads_data();
    void run_takes_a_folder_again_only_where_its_path_still_leads();
    void copy_takes_the_road_its_file_system_was_found_to_allow_data();
    void copy_takes_the_road_its_file_system_was_found_to_allow();
    void failed_flush_counts_against_the_names_given_after_it();
    void few_open_files_hold_few_copies_at_once();
    void file_cut_short_while_read_data();
    void file_cut_short_while_read();
    void file_that_holds_less_than_it_claims_costs_no_memory();
    void second_mapped_file_is_refused_while_one_lives();
    void bus_errors_in_a_child_data();
    void bus_errors_in_a_child();
    void cgroup_counts_only_what_cannot_be_reclaimed_data();
    void cgroup_counts_only_what_cannot_be_reclaimed();
};

void tst_FileIo::reads_a_regular_file_whole()
{
    InputMemory memory;
    QTemporaryDir dir;
    const std::string path = dir.path().toStdString() + "/in.txt";
    write_bytes(path, QByteArray("a\0b", 3));
    chmod(path.c_str(), 0640);
    const std::optional<FileContent> content = read_in(memory, dir, "in.txt");
    QVERIFY(content);
    QCOMPARE(content->view(), std::string_view("a\0b", 3));
    QCOMPARE(int(content->copy_access().mode), 0640);
    QCOMPARE(content->copy_access().group, getegid());
}

// The caller checked the path a moment before; reading must neither wait on
// what replaced the file nor read it without end.
void tst_FileIo::gives_nothing_for_what_is_put_in_a_files_place_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("fifo") << "fifo";
    QTest::newRow("link-to-dev-zero") << "link-to-dev-zero";
    QTest::newRow("directory") << "directory";
}

void tst_FileIo::gives_nothing_for_what_is_put_in_a_files_place()
{
    InputMemory memory;
    QFETCH(QString, kind);
    QTemporaryDir dir;
    const std::string path = dir.path().toStdString() + "/in.txt";
    if (kind == "fifo")
        QCOMPARE(mkfifo(path.c_str(), 0644), 0);
    else if (kind == "link-to-dev-zero")
        QCOMPARE(symlink("/dev/zero", path.c_str()), 0);
    else
        QCOMPARE(mkdir(path.c_str(), 0755), 0);
    QVERIFY(!read_in(memory, dir, "in.txt"));
}

namespace {

std::string temporary_names_in(const QString &directory)
{
    return QDir(directory).entryList({".*.part"}, QDir::Hidden | QDir::Files).join(' ').toStdString();
}

// In a child process: hides /proc behind an empty tmpfs in a mount namespace
// of its own, refuses linkat() by descriptor (AT_EMPTY_PATH) as kernels before
// 6.10 do without a privilege, and writes a copy at path. Gives 0 once it is
// named, or the step that failed.
int write_copy_in_an_old_sandbox(const std::string &directory, const std::string &path)
{
    CopyMemory memory;
    if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0
        || mount("tmpfs", "/proc", "tmpfs", 0, nullptr) != 0)
        return 10;
    sock_filter refuse_linking_by_descriptor[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_linkat, 0, 3),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[4])),
        BPF_JUMP(BPF_JMP | BPF_JSET | BPF_K, AT_EMPTY_PATH, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | ENOENT),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    const sock_fprog program = {sizeof refuse_linking_by_descriptor / sizeof *refuse_linking_by_descriptor,
                                refuse_linking_by_descriptor};
    if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 || prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) != 0)
        return 11;
    try {
        const Descriptor folder(::open(directory.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
        OutputFile copy = OutputFile::create(memory, folder.get(), {0644, getegid()}, path);
        copy.write("text", 4);
        copy.flush_to_disk();
        if (!copy.name_as("out.txt", path))
            return 12;
        copy.close();
        return 0;
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 13;
    }
}

} // namespace

void tst_FileIo::unfinished_copy_is_removed()
{
    CopyMemory memory;
    QTemporaryDir dir;
    const std::string path = dir.path().toStdString() + "/out.txt";
    {
        const Descriptor folder = folder_of(dir);
        OutputFile copy = OutputFile::create(memory, folder.get(), {0644, getegid()}, path);
        copy.write("partial", 7);
    }
    QCOMPARE(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden), QStringList());
}

void tst_FileIo::named_copy_spares_what_appeared_under_its_name()
{
    CopyMemory memory;
    QTemporaryDir dir;
    const std::string path = dir.path().toStdString() + "/out.txt";
    const Descriptor folder = folder_of(dir);
    OutputFile copy = OutputFile::create(memory, folder.get(), {0644, getegid()}, path);
    copy.write("text", 4);
    QCOMPARE(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList());
    write_bytes(path, "taken");
    QVERIFY(!copy.name_as("out.txt", path));
    QCOMPARE(read_bytes(path), QByteArray("taken"));
    QVERIFY(copy.name_as("out.txt.2", path + ".2"));
    copy.close();
    QCOMPARE(read_bytes(path + ".2"), QByteArray("text"));
    QCOMPARE(temporary_names_in(dir.path()), std::string());
}

void tst_FileIo::unfinished_copy_spares_a_file_put_under_its_name()
{
    CopyMemory memory;
    QTemporaryDir dir;
    const std::string path = dir.path().toStdString() + "/out.txt";
    const std::string other = dir.path().toStdString() + "/other.txt";
    write_bytes(other, "someone else's");
    {
        const Descriptor folder = folder_of(dir);
        OutputFile copy = OutputFile::create(memory, folder.get(), {0644, getegid()}, path);
        QVERIFY(copy.name_as("out.txt", path));
        QCOMPARE(rename(other.c_str(), path.c_str()), 0);
    }
    QCOMPARE(read_bytes(path), QByteArray("someone else's"));
}

void tst_FileIo::copy_is_named_without_proc_or_linking_its_descriptor()
{
    if (geteuid() != 0)
        QSKIP("hiding /proc in a mount namespace of its own needs root");
    QTemporaryDir dir;
    const std::string path = dir.path().toStdString() + "/out.txt";
    const pid_t child = fork();
    if (child == 0)
        _exit(write_copy_in_an_old_sandbox(dir.path().toStdString(), path));
    int status = 0;
    QCOMPARE(waitpid(child, &status, 0), child);
    QVERIFY(WIFEXITED(status));
    QCOMPARE(WEXITSTATUS(status), 0);
    QCOMPARE(read_bytes(path), QByteArray("text"));
}

// Someone moves the folder away and puts a link to another in its place
// while the copy is written: the copy still goes beside the file it was made of.
void tst_FileIo::copy_is_named_in_its_folder_wherever_that_went()
{
    CopyMemory memory;
    QTemporaryDir dir, elsewhere;
    const std::string folder_path = dir.path().toStdString() + "/folder";
    const std::string moved = dir.path().toStdString() + "/moved";
    QCOMPARE(mkdir(folder_path.c_str(), 0755), 0);
    const Descriptor folder(::open(folder_path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    OutputFile copy = OutputFile::create(memory, folder.get(), {0644, getegid()}, folder_path + "/out.txt");
    copy.write("text", 4);
    QCOMPARE(rename(folder_path.c_str(), moved.c_str()), 0);
    QCOMPARE(symlink(elsewhere.path().toLocal8Bit().constData(), folder_path.c_str()), 0);
    copy.flush_to_disk();
    QVERIFY(copy.name_as("out.txt", folder_path + "/out.txt"));
    copy.close();
    QCOMPARE(read_bytes(moved + "/out.txt"), QByteArray("text"));
    QCOMPARE(QDir(elsewhere.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden), QStringList());
}

void tst_FileIo::run_takes_a_folder_again_only_where_its_path_still_leads_data()
{
    QTest::addColumn<QString>("change");   // what happens at the folder's path between two files
    QTest::addColumn<bool>("same");        // whether the folder opened first serves the second file
    QTest::addColumn<bool>("leads_to_a_folder");

    QTest::newRow("nothing") << "" << true << true;
    QTest::newRow("moved and another folder put in its place") << "other-folder" << false << true;
    QTest::newRow("moved and a link to another folder put in its place") << "link" << false << true;
    QTest::newRow("moved and a file put in its place") << "file" << false << false;
    QTest::newRow("moved away") << "moved" << false << false;
}

// The folder of the first file stays open for the next, but only for one
// whose folder's path leads to it at that moment, as opening it again would.
void tst_FileIo::run_takes_a_folder_again_only_where_its_path_still_leads()
{
    QFETCH(QString, change);
    QFETCH(bool, same);
    QFETCH(bool, leads_to_a_folder);
    QTemporaryDir dir;
    const std::string folder = dir.path().toStdString() + "/folder";
    const std::string other = dir.path().toStdString() + "/other";
    QCOMPARE(mkdir(folder.c_str(), 0755), 0);
    QCOMPARE(mkdir(other.c_str(), 0755), 0);
    RunFolders folders;
    const std::shared_ptr<const OpenFolder> first = folders.folder_at(folder, folder + "/a.txt");
    QVERIFY(first);
    if (!change.isEmpty())
        QCOMPARE(rename(folder.c_str(), (dir.path().toStdString() + "/moved").c_str()), 0);
    if (change == "other-folder")
        QCOMPARE(rename(other.c_str(), folder.c_str()), 0);
    else if (change == "link")
        QCOMPARE(symlink(other.c_str(), folder.c_str()), 0);
    else if (change == "file")
        write_bytes(folder, "not a folder");
    const std::shared_ptr<const OpenFolder> second = folders.folder_at(folder, folder + "/b.txt");
    QCOMPARE(bool(second), leads_to_a_folder);
    if (!second)
        return;
    QCOMPARE(second == first, same);
    struct stat st;
    QCOMPARE(stat(folder.c_str(), &st), 0);
    QCOMPARE(second->device, st.st_dev);
    QCOMPARE(second->inode, st.st_ino);
    QVERIFY(fstat(second->descriptor.get(), &st) == 0 && second->inode == st.st_ino);
}

void tst_FileIo::copy_takes_the_road_its_file_system_was_found_to_allow_data()
{
    QTest::addColumn<bool>("names_unnamed_files");   // what the run found out before this copy
    QTest::addColumn<bool>("hidden_name");            // whether the copy is written under one

    QTest::newRow("unnamed files can be named") << true << false;
    QTest::newRow("unnamed files cannot be named") << false << true;
}

// What the first copy on a file system found out holds for the others of the
// run, which do not ask again.
void tst_FileIo::copy_takes_the_road_its_file_system_was_found_to_allow()
{
    CopyMemory memory;
    QFETCH(bool, names_unnamed_files);
    QFETCH(bool, hidden_name);
    QTemporaryDir dir;
    const std::string path = dir.path().toStdString() + "/out.txt";
    const Descriptor folder = folder_of(dir);
    FileSystemFacts file_system(folder.get());
    file_system.names_unnamed_files = names_unnamed_files;
    OutputFile copy = OutputFile::create(memory, folder.get(), file_system, {0644, getegid()}, path);
    copy.write("text", 4);
    QCOMPARE(temporary_names_in(dir.path()).empty(), !hidden_name);
    copy.flush_to_disk();
    QVERIFY(copy.name_as("out.txt", path));
    copy.close();
    QCOMPARE(read_bytes(path), QByteArray("text"));
    QCOMPARE(temporary_names_in(dir.path()), std::string());
}

namespace {

// In a child process: two copies, whose flush of their file system together
// fails with ENOSPC through the first one's descriptor alone (as the kernel
// reports an error once to each descriptor). The second copy's own data is
// on the disk, and it is named; the names given after that failed flush may
// not be. Gives 0 when flushing them says so.
int name_after_a_failed_flush(const std::string &directory)
{
    CopyMemory memory;
    const Descriptor folder(::open(directory.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    // The first copy's descriptor is the lowest one free.
    const int first_copy = dup(0);
    ::close(first_copy);
    OutputFile first = OutputFile::create(memory, folder.get(), {0644, getegid()}, directory + "/first.txt");
    OutputFile second = OutputFile::create(memory, folder.get(), {0644, getegid()}, directory + "/second.txt");
    first.write("first", 5);
    second.write("second", 6);
    first.finish_writing();
    second.finish_writing();
    sock_filter fail_syncfs_of_the_first[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_syncfs, 0, 3),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[0])),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, std::uint32_t(first_copy), 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | ENOSPC),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    const sock_fprog program = {sizeof fail_syncfs_of_the_first / sizeof *fail_syncfs_of_the_first,
                                fail_syncfs_of_the_first};
    if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 || prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) != 0)
        return 10;
    try {
        OutputFile::flush_together({&first, &second});
        second.flush_to_disk();
        if (!second.name_as("second.txt", directory + "/second.txt"))
            return 11;
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 12;
    }
    try {
        second.flush_names(directory);
        return 13;
    } catch (const OsError &e) {
        return e.error_number() == ENOSPC ? 0 : 14;
    }
}

} // namespace

void tst_FileIo::failed_flush_counts_against_the_names_given_after_it()
{
    QTemporaryDir dir;
    const pid_t child = fork();
    if (child == 0)
        _exit(name_after_a_failed_flush(dir.path().toStdString()));
    int status = 0;
    QCOMPARE(waitpid(child, &status, 0), child);
    QVERIFY(WIFEXITED(status));
    QCOMPARE(WEXITSTATUS(status), 0);
}

// A process allowed fewer open files than the program keeps to spare (a
// tight ulimit -n) lets the fewest copies wait at once, not the most.
void tst_FileIo::few_open_files_hold_few_copies_at_once()
{
    const pid_t child = fork();
    if (child == 0) {
        const struct rlimit few = {48, 48};
        _exit(setrlimit(RLIMIT_NOFILE, &few) != 0 ? 2 : raise_open_file_limit_for_copies() <= 2 ? 0
                                                                                                : 1);
    }
    int status = 0;
    QCOMPARE(waitpid(child, &status, 0), child);
    QVERIFY(WIFEXITED(status));
    QCOMPARE(WEXITSTATUS(status), 0);
}

void tst_FileIo::file_cut_short_while_read_data()
{
    QTest::addColumn<int>("size");     // as read
    QTest::addColumn<int>("cut_to");   // the size it is cut to after being opened
    QTest::addColumn<bool>("read_missing_pages");

    QTest::newRow("mapped, missing pages read") << (4 << 20) << 8192 << true;
    QTest::newRow("mapped, cut to nothing") << (4 << 20) << 0 << true;
    QTest::newRow("mapped, cut after the pages were read") << (4 << 20) << 8192 << false;
    QTest::newRow("read into memory") << 4096 << 100 << true;
}

// The detector and the decoder read on through what is missing and the
// program goes on; the content is then found not whole, a failed read.
void tst_FileIo::file_cut_short_while_read()
{
    InputMemory memory;
    QFETCH(int, size);
    QFETCH(int, cut_to);
    QFETCH(bool, read_missing_pages);

    QTemporaryDir dir;
    const std::string path = dir.path().toStdString() + "/in.txt";
    write_bytes(path, QByteArray(size, 'a'));
    const std::optional<FileContent> content = read_in(memory, dir, "in.txt");
    QVERIFY(content);
    volatile long sum = 0;
    if (!read_missing_pages) {
        for (const char c : content->view())
            sum = sum + c;
    }
    QCOMPARE(truncate(path.c_str(), cut_to), 0);
    for (const char c : content->view())
        sum = sum + c;
    try {
        content->check_whole();
        QFAIL("a file cut short reads as whole");
    } catch (const OsError &e) {
        QCOMPARE(e.error_number(), EIO);
        QCOMPARE(e.path(), path);
    }
}

namespace {

long long resident_kib()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stoll(line.substr(6));
    }
    return 0;
}

} // namespace

// As a FUSE file that claims 1 GiB and holds 10 bytes: what it does not hold
// is neither reserved in memory nor touched.
void tst_FileIo::file_that_holds_less_than_it_claims_costs_no_memory()
{
    InputMemory memory;
    QTemporaryDir dir;
    const std::string path = dir.path().toStdString() + "/in.txt";
    write_bytes(path, "ten bytes!");
    QCOMPARE(truncate(path.c_str(), off_t(1) << 30), 0);
    const std::optional<FileContent> content = read_in(memory, dir, "in.txt");
    QVERIFY(content);
    QCOMPARE(truncate(path.c_str(), 10), 0);
    const long long before = resident_kib();
    // Read as the detector reads it, in pieces, until it is found cut short.
    volatile long sum = 0;
    for (std::size_t i = 0; i < content->view().size() && !content->cut_short(); i += 4096)
        sum = sum + content->view()[i];
    QVERIFY2(resident_kib() - before < 16 * 1024, qPrintable(QString::number(resident_kib() - before)));
    QVERIFY(content->cut_short());
    QVERIFY_EXCEPTION_THROWN(content->check_whole(), OsError);
}

// The guard against bus errors serves one mapped file: a second taking it
// would leave the first's missing pages to end the program.
void tst_FileIo::second_mapped_file_is_refused_while_one_lives()
{
    InputMemory memory;
    QTemporaryDir dir;
    const std::string first = dir.path().toStdString() + "/first.txt";
    write_bytes(first, QByteArray(4 << 20, 'a'));
    write_bytes(dir.path().toStdString() + "/second.txt", QByteArray(4 << 20, 'b'));
    const std::optional<FileContent> content = read_in(memory, dir, "first.txt");
    QVERIFY(content);
    QVERIFY_EXCEPTION_THROWN(read_in(memory, dir, "second.txt"), std::logic_error);
    QCOMPARE(truncate(first.c_str(), 4096), 0);
    volatile long sum = 0;
    for (const char c : content->view())
        sum = sum + c;
    QVERIFY(content->cut_short());
}

namespace {

// Reads the mapped file in.txt of dir whole after it was cut to a page;
// whether it was found cut short.
bool read_cut_short(const QTemporaryDir &dir)
{
    InputMemory memory;
    const std::string path = dir.path().toStdString() + "/in.txt";
    write_bytes(path, QByteArray(4 << 20, 'a'));
    const std::optional<FileContent> content = read_in(memory, dir, "in.txt");
    if (!content || truncate(path.c_str(), 4096) != 0)
        return false;
    volatile long sum = 0;
    for (const char c : content->view())
        sum = sum + c;
    return content->cut_short();
}

} // namespace

void tst_FileIo::bus_errors_in_a_child_data()
{
    QTest::addColumn<QString>("between");    // what happens between two files cut short while read
    QTest::addColumn<QString>("steps");      // the steps passed: the first file read, what came between, the second
    QTest::addColumn<int>("ending_signal");  // 0 where the child ends well

    // Another process's kill -BUS is no fault of a mapped file.
    QTest::newRow("sent by another process") << "kill" << "1" << SIGBUS;
    // Something else in the program set its own action for bus errors.
    QTest::newRow("action reset") << "reset" << "1-2" << 0;
}

// In a child process, as the default action of SIGBUS ends it, which tells
// through a pipe how far it came.
void tst_FileIo::bus_errors_in_a_child()
{
    QFETCH(QString, between);
    QFETCH(QString, steps);
    QFETCH(int, ending_signal);
    QTemporaryDir dir;
    int pipe_ends[2];
    QCOMPARE(pipe(pipe_ends), 0);
    const pid_t child = fork();
    if (child == 0) {
        // As in a program of its own, without the test's handler of fatal signals.
        signal(SIGBUS, SIG_DFL);
        if (read_cut_short(dir) && ::write(pipe_ends[1], "1", 1) == 1) {
            if (between == "kill")
                kill(getpid(), SIGBUS);
            else
                signal(SIGBUS, SIG_DFL);
            if (::write(pipe_ends[1], "-", 1) == 1 && read_cut_short(dir) && ::write(pipe_ends[1], "2", 1) == 1)
                _exit(0);
        }
        _exit(1);
    }
    ::close(pipe_ends[1]);
    QString seen;
    char step;
    while (::read(pipe_ends[0], &step, 1) == 1)
        seen += QLatin1Char(step);
    ::close(pipe_ends[0]);
    int status = 0;
    QCOMPARE(waitpid(child, &status, 0), child);
    QCOMPARE(seen, steps);
    QCOMPARE(WIFSIGNALED(status) ? WTERMSIG(status) : 0, ending_signal);
    if (!ending_signal)
        QCOMPARE(WEXITSTATUS(status), 0);
}

void tst_FileIo::cgroup_counts_only_what_cannot_be_reclaimed_data()
{
    QTest::addColumn<QString>("membership");   // as /proc/self/cgroup lists it
    QTest::addColumn<QStringList>("files");    // "path=content", below the cgroup file systems' root
    QTest::addColumn<qulonglong>("left");

    // 400 MiB, of which 415 MB are used and 405 MB of that are the cache of a
    // big file read once.
    const QString limit = "419430400";
    const qulonglong left = 419430400 - 10000000;
    // clang-format off
    QTest::newRow("version 2, limited above") << "0::/app/run\n"
        << QStringList{"app/memory.max=" + limit, "app/memory.current=415000000",
                       "app/memory.stat=anon 10000000\nfile 405000000\nactive_file 0\ninactive_file 405000000\n",
                       "app/run/memory.max=max", "app/run/memory.current=415000000",
                       "app/run/memory.stat=anon 10000000\ninactive_file 405000000\n"}
        << left;
    // Version 1's inactive_file is the cgroup's own; the cache is its child's.
    QTest::newRow("version 1, cache in a child") << "4:memory:/app\n0::/\n"
        << QStringList{"memory/app/memory.limit_in_bytes=" + limit, "memory/app/memory.usage_in_bytes=415000000",
                       "memory/app/memory.stat=cache 405000000\ninactive_file 0\ntotal_inactive_file 405000000\n"}
        << left;
    QTest::newRow("version 1, co-mounted") << "3:cpu,memory:/app\n"
        << QStringList{"memory/app/memory.limit_in_bytes=" + limit, "memory/app/memory.usage_in_bytes=415000000",
                       "memory/app/memory.stat=total_inactive_file 405000000\n"}
        << left;
    // The counts are read one after another, and the cache may have grown meanwhile.
    QTest::newRow("more cache than use") << "0::/app\n"
        << QStringList{"app/memory.max=" + limit, "app/memory.current=1000", "app/memory.stat=inactive_file 2000\n"}
        << qulonglong(419430400);
    QTest::newRow("no counts of cache") << "0::/app\n"
        << QStringList{"app/memory.max=" + limit, "app/memory.current=415000000"}
        << qulonglong(419430400 - 415000000);
    // clang-format on
}

// A cgroup's use counts the page cache of big files read or written, which
// the kernel gives back before it would refuse memory: only the rest is used.
void tst_FileIo::cgroup_counts_only_what_cannot_be_reclaimed()
{
    QFETCH(QString, membership);
    QFETCH(QStringList, files);
    QFETCH(qulonglong, left);

    QTemporaryDir root;
    for (const QString &file : files) {
        const QString path = root.path() + "/" + file.section('=', 0, 0);
        QVERIFY(QDir().mkpath(path.section('/', 0, -2)));
        write_bytes(path.toStdString(), file.section('=', 1).toUtf8());
    }
    std::istringstream lines(membership.toStdString());
    const std::optional<std::uint64_t> found = cgroup_memory_left(lines, root.path().toStdString());
    QVERIFY(found);
    QCOMPARE(qulonglong(*found), left);
}

QTEST_APPLESS_MAIN(tst_FileIo)
#include "tst_fileio.moc"
