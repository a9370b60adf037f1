#include "converterapp.h"
#include "files/oserror.h"
#include "testutil.h"

#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <functional>
#include <thread>

using namespace testutil;

class tst_Conversion : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void empty_list_asks_for_files();
    void converts_files_to_utf8_data();
    void converts_files_to_utf8();
    void labels_do_not_depend_on_the_files_before();
    void skips_what_is_not_a_file();
    void says_which_names_the_file_manager_could_not_pass_on();
    void errors_are_logged_and_the_run_goes_on_data();
    void errors_are_logged_and_the_run_goes_on();
    void converting_again_numbers_the_copies();
    void names_are_converted_exactly_as_dropped_data();
    void names_are_converted_exactly_as_dropped();
    void never_writes_through_a_link();
    void copy_goes_beside_the_file_read_when_its_folder_is_swapped();
    void next_file_is_read_where_its_folder_path_leads_now_data();
    void next_file_is_read_where_its_folder_path_leads_now();
    void copies_go_beside_their_files_in_more_folders_than_are_kept_open();
    void full_disk_leaves_no_copy();
    void copy_is_no_more_readable_than_its_input_data();
    void copy_is_no_more_readable_than_its_input();
    void copy_of_someone_elses_file_is_the_users_to_read_and_write_data();
    void copy_of_someone_elses_file_is_the_users_to_read_and_write();
    void name_with_a_nul_byte_converts_no_other_file();
    void convert_file_names_its_copy_or_ends_with_the_failure();

private:
    std::string path(const std::string &name) const { return base + "/" + name; }
    QString shown(const std::string &name) const { return QString::fromStdString(path(name)); }
    BoxSeen run(ConverterApp &window) const;

    QTemporaryDir *dir = nullptr;
    std::string base;
};

void tst_Conversion::init()
{
    dir = new QTemporaryDir;
    QVERIFY(dir->isValid());
    base = dir->path().toStdString();
    // Tests that drop privileges still need to reach the folder.
    chmod(base.c_str(), 0777);
}

void tst_Conversion::cleanup()
{
    chmod(base.c_str(), 0777);
    // QTemporaryDir cannot remove names that are not UTF-8; the file system's own bytes can.
    std::filesystem::remove_all(base);
    delete dir;
    QVERIFY(!exists(base));
}

BoxSeen tst_Conversion::run(ConverterApp &window) const
{
    return close_boxes_during([&] { window.convert_dropped_files(); });
}

static const QString done_title = "完了";
static const QString done_text = "変換処理が完了しました。ログを確認してください。";

void tst_Conversion::empty_list_asks_for_files()
{
    ConverterApp window;
    const BoxSeen box = close_boxes_during([&] { window.convert_dropped_files(); });
    QCOMPARE(box.title, QString("情報"));
    QCOMPARE(box.text, QString("変換するファイルがありません。ファイルをドロップしてください。"));
    QCOMPARE(box.buttons, 1);
    QCOMPARE(plain_text(window, "log_box"), QString());
}

void tst_Conversion::converts_files_to_utf8_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QByteArray>("output");

    QTest::newRow("empty") << QByteArray() << "utf-8" << QByteArray();
    QTest::newRow("utf8-copied") << QByteArray("hello, 世界\n") << "UTF-8" << QByteArray("hello, 世界\n");
    QTest::newRow("utf8-bom-dropped") << QByteArray("\xEF\xBB\xBFhello, 世界\r\n") << "UTF-8" << QByteArray("hello, 世界\r\n");
    QTest::newRow("shift_jis-crlf") << QByteArray("\x82\xb1\x82\xf1\x82\xc9\x82\xbf\x82\xcd\x81\x41\x90\xa2\x8a\x45\x81\x42\r\n"
                                                  "\x93\xfa\x96\x7b\x8c\xea\x82\xcc\x83\x65\x83\x4c\x83\x58\x83\x67\x82\xc5\x82\xb7\x81\x42\r\n",
                                                  44)
                                    << "SHIFT_JIS" << QByteArray("こんにちは、世界。\r\n日本語のテキストです。\r\n");
    QTest::newRow("utf16le-bom") << QByteArray("\xFF\xFE"
                                               "a\0\r\0\n\0\x42\x30",
                                               10)
                                 << "UTF-16" << QByteArray("a\r\nあ");
}

void tst_Conversion::converts_files_to_utf8()
{
    QFETCH(QByteArray, input);
    QFETCH(QString, label);
    QFETCH(QByteArray, output);

    write_bytes(path("in.txt"), input);
    ConverterApp window;
    drop_urls(&window, {file_url(path("in.txt"))});
    const BoxSeen box = run(window);

    QCOMPARE(box.title, done_title);
    QCOMPARE(box.text, done_text);
    QCOMPARE(read_bytes(path("変換後-in.txt")), output);
    QCOMPARE(read_bytes(path("in.txt")), input);
    QCOMPARE(plain_text(window, "log_box").section('\n', 1),
             QString("変換: %1 (%2) -> %3").arg(shown("in.txt"), label, shown("変換後-in.txt")));
}

// The detector is reused from file to file; each file must get the label it
// gets on its own, whatever came before it.
void tst_Conversion::labels_do_not_depend_on_the_files_before()
{
    const QList<QPair<QByteArray, QString>> samples = {
        {QByteArray("\x93\xfa\x96\x7b\x8c\xea\x82\xcc\x83\x65\x83\x4c\x83\x58\x83\x67\x82\xc5\x82\xb7\x81\x42"), "SHIFT_JIS"},
        {QByteArray("\xc6\xfc\xcb\xdc\xb8\xec\xa4\xce\xa5\xc6\xa5\xad\xa5\xb9\xa5\xc8\xa4\xc7\xa4\xb9\xa1\xa3"), "EUC-JP"},
        {QByteArray("\xFF\xFE"
                    "a\0b\0",
                    6),
         "UTF-16"},
        {QByteArray("plain text\n"), "ASCII"},
        {QByteArray("日本語のテキストです。"), "UTF-8"},
        {QByteArray(), "utf-8"},
    };
    ConverterApp window;
    for (const bool backwards : {false, true}) {
        for (int i = 0; i < samples.size(); ++i) {
            const auto &[input, label] = samples[backwards ? samples.size() - 1 - i : i];
            QCOMPARE(window.detect_encoding(std::string_view(input.constData(), size_t(input.size()))), label);
        }
    }
}

void tst_Conversion::skips_what_is_not_a_file()
{
    QVERIFY(QDir(dir->path()).mkdir("sub"));
    write_bytes(path("gone.txt"), "x");
    ConverterApp window;
    drop_urls(&window, {file_url(path("sub")), file_url(path("gone.txt"))});
    unlink(path("gone.txt").c_str());

    QCOMPARE(run(window).title, done_title);
    QCOMPARE(plain_text(window, "log_box").section('\n', 2),
             "スキップ（存在しないかファイルでない）: " + shown("sub")
                 + "\nスキップ（存在しないかファイルでない）: " + shown("gone.txt"));
}

// Dolphin gives U+FFFD for each byte of a name that is not UTF-8: where more
// than one file of the folder reads so, or none, the skip line tells why.
void tst_Conversion::says_which_names_the_file_manager_could_not_pass_on()
{
    write_bytes(path("\x93\xFA\x95\xF1.txt"), "x");   // 日報 in Shift_JIS
    write_bytes(path("\x93\xFA.txt"), "x");             // 日
    write_bytes(path("\x95\xF1.txt"), "x");             // 報
    write_bytes(path("\xEF\xBF\xBD.txt"), "x");         // U+FFFD itself, in UTF-8
    ConverterApp window;
    drop_urls(&window, {file_url(path("\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD.txt")),
                        file_url(path("\xEF\xBF\xBD\xEF\xBF\xBD.txt")), file_url(path("\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD.txt")),
                        file_url(path("\xEF\xBF\xBD.txt"))});
    run(window);

    const QStringList log = plain_text(window, "log_box").split('\n');
    QCOMPARE(log.mid(0, 4), (QStringList{"ドロップ: " + shown("\\[Shift_JIS]日報.txt"), "ドロップ: " + shown("��.txt"),
                                         "ドロップ: " + shown("���.txt"), "ドロップ: " + shown("�.txt")}));
    QVERIFY(log.value(4).startsWith("変換: " + shown("\\[Shift_JIS]日報.txt") + " ("));
    QCOMPARE(log.value(5), "スキップ（ファイルマネージャーが名前を渡せませんでした）: " + shown("��.txt"));
    QCOMPARE(log.value(6), "スキップ（ファイルマネージャーが名前を渡せませんでした）: " + shown("���.txt"));
    QVERIFY(log.value(7).startsWith("変換: " + shown("�.txt") + " ("));
    QCOMPARE(read_bytes(path("変換後-\x93\xFA\x95\xF1.txt")), QByteArray("x"));
}

void tst_Conversion::errors_are_logged_and_the_run_goes_on_data()
{
    QTest::addColumn<QString>("problem");
    QTest::addColumn<QString>("error");   // %1 is the folder of the inputs

    QTest::newRow("unreadable-input") << "unreadable" << "[Errno 13] Permission denied: '%1/bad/in.txt'";
    QTest::newRow("unwritable-directory") << "read-only-dir" << "[Errno 13] Permission denied: '%1/bad/変換後-in.txt'";
    QTest::newRow("name-too-long") << "long-name" << "[Errno 36] File name too long: '%1/bad/変換後-%2'";
    // ulimit -f: the copy passes the limit, which would otherwise end the run with SIGXFSZ.
    QTest::newRow("file-size-limit") << "file-size-limit" << "[Errno 27] File too large";
}

void tst_Conversion::errors_are_logged_and_the_run_goes_on()
{
    QFETCH(QString, problem);
    QFETCH(QString, error);

    QVERIFY(QDir(dir->path()).mkdir("bad"));
    const std::string long_name(250, 'n');
    const std::string bad = problem == "long-name" ? path("bad/" + long_name) : path("bad/in.txt");
    write_bytes(bad, problem == "file-size-limit" ? QByteArray(1500000, 'a') : QByteArray("text"));
    write_bytes(path("good.txt"), "text");
    if (problem == "unreadable")
        chmod(bad.c_str(), 0);
    if (problem == "read-only-dir")
        chmod(path("bad").c_str(), 0555);
    if (problem == "long-name" || problem == "file-size-limit")
        chmod(path("bad").c_str(), 0777);   // only the name or the size is at fault

    ConverterApp window;
    drop_urls(&window, {file_url(bad), file_url(path("good.txt"))});
    BoxSeen box;
    struct rlimit file_size;
    getrlimit(RLIMIT_FSIZE, &file_size);
    {
        UnprivilegedScope nobody;
        if (problem == "file-size-limit") {
            const struct rlimit limit = {1000000, file_size.rlim_max};
            setrlimit(RLIMIT_FSIZE, &limit);
        }
        box = run(window);
        setrlimit(RLIMIT_FSIZE, &file_size);
    }

    QCOMPARE(box.title, done_title);
    const QStringList log = plain_text(window, "log_box").split('\n');
    QCOMPARE(log.size(), 4);
    QCOMPARE(log[2], "エラー: " + QString::fromStdString(bad) + " -> "
                         + error.arg(dir->path(), QString::fromStdString(long_name)));
    QVERIFY(log[3].startsWith("変換: " + shown("good.txt")));
    QCOMPARE(read_bytes(path("変換後-good.txt")), QByteArray("text"));
    QVERIFY(!exists(path("bad/変換後-in.txt")));
}

void tst_Conversion::converting_again_numbers_the_copies()
{
    write_bytes(path("memo.txt"), "memo");
    ConverterApp window;
    drop_urls(&window, {file_url(path("memo.txt"))});
    for (int i = 0; i < 3; ++i)
        run(window);

    const QStringList log = plain_text(window, "log_box").split('\n');
    QCOMPARE(log.size(), 4);
    QVERIFY(log[1].endsWith("-> " + shown("変換後-memo.txt")));
    QVERIFY(log[2].endsWith("-> " + shown("変換後-memo(1).txt")));
    QVERIFY(log[3].endsWith("-> " + shown("変換後-memo(2).txt")));
    QCOMPARE(read_bytes(path("変換後-memo(2).txt")), QByteArray("memo"));
    QCOMPARE(plain_text(window, "paths_box"), shown("memo.txt"));
}

void tst_Conversion::names_are_converted_exactly_as_dropped_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QByteArray>("decoy");    // a file the name could be mistaken for, or empty
    QTest::addColumn<QString>("shown");

    QTest::newRow("trailing-space") << QByteArray("a.txt ") << QByteArray("a.txt") << "a.txt ";
    QTest::newRow("line-break") << QByteArray("x\nb.txt") << QByteArray("b.txt") << "x\\nb.txt";
    QTest::newRow("line-separator") << QByteArray("x\xE2\x80\xA8"
                                                  "c.txt")
                                    << QByteArray("c.txt") << "x\\u2028c.txt";
    QTest::newRow("shift_jis-name") << QByteArray("\x83\x81\x83\x82.txt") << QByteArray() << "\\[Shift_JIS]メモ.txt";
    QTest::newRow("euc-jp-name") << QByteArray("\xA5\xE1\xA5\xE2.txt") << QByteArray() << "\\[EUC-JP]メモ.txt";
    QTest::newRow("latin-1-name") << QByteArray("\xE9t\xE9.txt") << QByteArray() << "\\xE9t\\xE9.txt";
}

void tst_Conversion::names_are_converted_exactly_as_dropped()
{
    QFETCH(QByteArray, name);
    QFETCH(QByteArray, decoy);
    QFETCH(QString, shown);

    write_bytes(path(name.toStdString()), "the file");
    if (!decoy.isEmpty())
        write_bytes(path(decoy.toStdString()), "the decoy");
    ConverterApp window;
    drop_urls(&window, {file_url(path(name.toStdString()))});
    run(window);

    QCOMPARE(plain_text(window, "paths_box"), dir->path() + "/" + shown);
    QCOMPARE(read_bytes(path("変換後-" + name.toStdString())), QByteArray("the file"));
    if (!decoy.isEmpty())
        QVERIFY(!exists(path("変換後-" + decoy.toStdString())));
}

void tst_Conversion::never_writes_through_a_link()
{
    write_bytes(path("memo.txt"), "memo");
    QVERIFY(symlink(path("victim").c_str(), path("変換後-memo.txt").c_str()) == 0);
    ConverterApp window;
    drop_urls(&window, {file_url(path("memo.txt"))});
    run(window);

    QVERIFY(!exists(path("victim")));
    QCOMPARE(read_bytes(path("変換後-memo(1).txt")), QByteArray("memo"));
    QVERIFY(plain_text(window, "log_box").endsWith("-> " + shown("変換後-memo(1).txt")));
}

// Someone who owns the folder waits until the file has been read, moves the
// folder away and puts a link to another folder in its place: the copy goes
// into the folder that held the file, not where the link points.
void tst_Conversion::copy_goes_beside_the_file_read_when_its_folder_is_swapped()
{
    QVERIFY(QDir(dir->path()).mkdir("folder"));
    QVERIFY(QDir(dir->path()).mkdir("target"));
    // Big enough that detecting and decoding it outlasts the swap by far.
    const QByteArray line("\x93\xfa\x96\x7b\x8c\xea\x82\xcc\x83\x65\x83\x4c\x83\x58\x83\x67\x82\xc5\x82\xb7\x81\x42\r\n");
    write_bytes(path("folder/x.txt"), line.repeated(400000));
    const int watch = inotify_init1(IN_CLOEXEC);
    QVERIFY(inotify_add_watch(watch, path("folder/x.txt").c_str(), IN_ACCESS | IN_CLOSE_NOWRITE) >= 0);
    std::thread swapper([&] {
        char event[sizeof(inotify_event) + 256];
        if (read(watch, event, sizeof event) > 0) {
            if (rename(path("folder").c_str(), path("moved").c_str()) == 0)
                QCOMPARE(symlink(path("target").c_str(), path("folder").c_str()), 0);
        }
    });
    ConverterApp window;
    drop_urls(&window, {file_url(path("folder/x.txt"))});
    run(window);
    swapper.join();
    close(watch);

    QVERIFY(!exists(path("target/変換後-x.txt")));
    QCOMPARE(read_bytes(path("moved/変換後-x.txt")).size(), QByteArray("日本語のテキストです。\r\n").size() * 400000);
    QVERIFY(plain_text(window, "log_box").endsWith("-> " + shown("folder/変換後-x.txt")));
}

namespace {

// Holds a write lease on the file at path, which the run waits out when it
// opens the file, and once asked to let go calls swap, then lets go. Gives
// false where the file system has no leases.
bool swap_when_opened(const std::string &path, const std::function<void()> &swap, std::thread &holder)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0 || fcntl(fd, F_SETLEASE, F_WRLCK) != 0)
        return false;
    holder = std::thread([fd, swap] {
        // Asked to let go, the lease is the read lease it is to become.
        for (int waited = 0; fcntl(fd, F_GETLEASE) == F_WRLCK && waited < 30000; ++waited)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        swap();
        fcntl(fd, F_SETLEASE, F_UNLCK);
        ::close(fd);
    });
    return true;
}

} // namespace

void tst_Conversion::next_file_is_read_where_its_folder_path_leads_now_data()
{
    QTest::addColumn<QString>("replacement");   // what is put at the folder's path once the first file is opened
    QTest::addColumn<QString>("second_from");   // the folder the second file is read from and copied into

    QTest::newRow("another folder") << "folder" << "folder";
    QTest::newRow("a link to another folder") << "link" << "target";
}

// The run keeps the folder of one file open for the next of that folder: the
// folder moved away while the first is converted serves the next no more.
void tst_Conversion::next_file_is_read_where_its_folder_path_leads_now()
{
    QFETCH(QString, replacement);
    QFETCH(QString, second_from);
    QVERIFY(QDir(dir->path()).mkdir("folder"));
    QVERIFY(QDir(dir->path()).mkdir("target"));
    write_bytes(path("folder/a.txt"), "first");
    write_bytes(path("folder/b.txt"), "moved");
    write_bytes(path("target/b.txt"), "put in its place");
    ConverterApp window;
    drop_urls(&window, {file_url(path("folder/a.txt")), file_url(path("folder/b.txt"))});
    // The lease holder hears of the lease's break, which needs no signal.
    const auto tell_of_breaks = signal(SIGIO, SIG_IGN);
    std::thread holder;
    const auto swap_folder = [&] {
        if (rename(path("folder").c_str(), path("moved").c_str()) != 0)
            return;
        if (replacement == "folder")
            QCOMPARE(rename(path("target").c_str(), path("folder").c_str()), 0);
        else
            QCOMPARE(symlink(path("target").c_str(), path("folder").c_str()), 0);
    };
    const bool leased = swap_when_opened(path("folder/a.txt"), swap_folder, holder);
    if (leased) {
        run(window);
        holder.join();
    }
    signal(SIGIO, tell_of_breaks);
    if (!leased)
        QSKIP("the file system has no leases");

    QCOMPARE(read_bytes(path("moved/変換後-a.txt")), QByteArray("first"));
    QVERIFY(!exists(path("moved/変換後-b.txt")));
    QCOMPARE(read_bytes(path(second_from.toStdString() + "/変換後-b.txt")), QByteArray("put in its place"));
    QVERIFY(plain_text(window, "log_box").endsWith("-> " + shown("folder/変換後-b.txt")));
}

// Files of many folders in turn, more folders than the run keeps open at once.
void tst_Conversion::copies_go_beside_their_files_in_more_folders_than_are_kept_open()
{
    QList<QUrl> urls;
    for (const std::string file : {"a", "b"}) {
        for (int i = 0; i < 20; ++i) {
            const std::string folder = "f" + std::to_string(i);
            QDir(dir->path()).mkdir(QString::fromStdString(folder));
            write_bytes(path(folder + "/" + file + ".txt"), QByteArray::fromStdString(folder + file));
            urls << file_url(path(folder + "/" + file + ".txt"));
        }
    }
    ConverterApp window;
    drop_urls(&window, urls);
    run(window);

    for (const std::string file : {"a", "b"}) {
        for (int i = 0; i < 20; ++i) {
            const std::string folder = "f" + std::to_string(i);
            QCOMPARE(read_bytes(path(folder + "/変換後-" + file + ".txt")), QByteArray::fromStdString(folder + file));
        }
    }
}

// A copy cut short by a full disk would look complete to whoever opens it later.
void tst_Conversion::full_disk_leaves_no_copy()
{
    const std::string disk = path("disk");
    QVERIFY(QDir(dir->path()).mkdir("disk"));
    if (mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=1m") != 0)
        QSKIP("mounting a small file system needs root");
    const std::string input = disk + "/big.txt";
    write_bytes(input, QByteArray(600 * 1024, 'a'));
    ConverterApp window;
    drop_urls(&window, {file_url(input)});
    run(window);
    const QStringList log = plain_text(window, "log_box").split('\n');
    const QStringList left = QDir(QString::fromStdString(disk)).entryList(QDir::NoDotAndDotDot | QDir::AllEntries);
    umount2(disk.c_str(), MNT_DETACH);

    QCOMPARE(log.value(1), "エラー: " + QString::fromStdString(input) + " -> [Errno 28] No space left on device");
    QCOMPARE(left, QStringList{"big.txt"});
}

// The copy lets nobody in whom the input shuts out: by its permission bits,
// its owner, its group, its ACL, or the folder's default ACL. Modes are with umask 022.
void tst_Conversion::copy_is_no_more_readable_than_its_input_data()
{
    QTest::addColumn<int>("input_mode");
    QTest::addColumn<int>("input_owner");        // -1: the converting user
    QTest::addColumn<int>("input_group");        // -1: the converting user's own
    QTest::addColumn<QByteArray>("input_acl");   // empty: none
    QTest::addColumn<QByteArray>("folder_acl");  // the folder's default ACL; empty: none
    QTest::addColumn<int>("output_mode");
    // Who may read neither file: "nobody" in nobody's group, "nobody-in-group-N"
    // in group N alone (0 is the converting user's), or "" for no one.
    QTest::addColumn<QString>("outsider");

    // user::rw- user:nobody:rw- group::r-- mask::rw- other::---, as setfacl -d writes it
    const QByteArray nobody_may_write("\x02\0\0\0"
                                      "\x01\0\x06\0\xff\xff\xff\xff"
                                      "\x02\0\x06\0\xfe\xff\0\0"
                                      "\x04\0\x04\0\xff\xff\xff\xff"
                                      "\x10\0\x06\0\xff\xff\xff\xff"
                                      "\x20\0\0\0\xff\xff\xff\xff",
                                      44);
    // user::rw- group::--- group:6:r-- mask::r-- other::---: the mode reads 0640,
    // yet the owning group may not read.
    const QByteArray owning_group_shut_out("\x02\0\0\0"
                                           "\x01\0\x06\0\xff\xff\xff\xff"
                                           "\x04\0\0\0\xff\xff\xff\xff"
                                           "\x08\0\x04\0\x06\0\0\0"
                                           "\x10\0\x04\0\xff\xff\xff\xff"
                                           "\x20\0\0\0\xff\xff\xff\xff",
                                           44);
    // user::rw- group::r-- group:6:--- mask::r-- other::r--: the mode reads 0644.
    const QByteArray group_6_shut_out("\x02\0\0\0"
                                      "\x01\0\x06\0\xff\xff\xff\xff"
                                      "\x04\0\x04\0\xff\xff\xff\xff"
                                      "\x08\0\0\0\x06\0\0\0"
                                      "\x10\0\x04\0\xff\xff\xff\xff"
                                      "\x20\0\x04\0\xff\xff\xff\xff",
                                      44);
    // user::rw- group::r-- mask::--- other::r--: the mode reads 0604; the mask
    // takes from the owning group what its entry grants.
    const QByteArray mask_shuts_the_group_out("\x02\0\0\0"
                                              "\x01\0\x06\0\xff\xff\xff\xff"
                                              "\x04\0\x04\0\xff\xff\xff\xff"
                                              "\x10\0\0\0\xff\xff\xff\xff"
                                              "\x20\0\x04\0\xff\xff\xff\xff",
                                              36);

    // user::rw- user:nobody:rw- group::r-- mask::rw- other::r--: the mode reads 0664.
    const QByteArray nobody_may_also_write("\x02\0\0\0"
                                           "\x01\0\x06\0\xff\xff\xff\xff"
                                           "\x02\0\x06\0\xfe\xff\0\0"
                                           "\x04\0\x04\0\xff\xff\xff\xff"
                                           "\x10\0\x06\0\xff\xff\xff\xff"
                                           "\x20\0\x04\0\xff\xff\xff\xff",
                                           44);

    QTest::newRow("ordinary") << 0644 << -1 << -1 << QByteArray() << QByteArray() << 0644 << "";
    QTest::newRow("private") << 0600 << -1 << -1 << QByteArray() << QByteArray() << 0600 << "";
    QTest::newRow("executable") << 0755 << -1 << -1 << QByteArray() << QByteArray() << 0644 << "";
    QTest::newRow("group-writable") << 0664 << -1 << -1 << QByteArray() << QByteArray() << 0644 << "";
    QTest::newRow("folder's default ACL lets nobody in") << 0640 << -1 << -1 << QByteArray() << nobody_may_write << 0640
                                                         << "nobody";
    // The copy is made in the converting user's own group, not in the input's.
    QTest::newRow("input of another group") << 0640 << -1 << 6 << QByteArray() << QByteArray() << 0600
                                            << "nobody-in-group-0";
    QTest::newRow("owning group shut out by an ACL") << 0640 << -1 << 0 << owning_group_shut_out << QByteArray() << 0600
                                                     << "nobody-in-group-0";
    // Its group, or its owner, may not read what everyone else may: on the
    // copy they would be among everyone else.
    // The copy's owner, who makes it, reads and writes it whatever the input's owner bits.
    QTest::newRow("group below others") << 0404 << -1 << 6 << QByteArray() << QByteArray() << 0600
                                        << "nobody-in-group-6";
    QTest::newRow("owner below others") << 0044 << 65534 << -1 << QByteArray() << QByteArray() << 0600 << "nobody";
    QTest::newRow("named user shut out by an ACL") << 0644 << -1 << -1 << nobody_shut_out << QByteArray() << 0600
                                                   << "nobody";
    QTest::newRow("named group shut out by an ACL") << 0644 << -1 << -1 << group_6_shut_out << QByteArray() << 0600
                                                    << "nobody-in-group-6";
    // An ACL that shuts nobody out leaves the copy as readable as the input.
    QTest::newRow("ACL letting one more user in") << 0664 << -1 << -1 << nobody_may_also_write << QByteArray() << 0644
                                                  << "";
    QTest::newRow("owning group shut out by the mask") << 0604 << -1 << 6 << mask_shuts_the_group_out << QByteArray()
                                                       << 0600 << "nobody-in-group-6";
}

void tst_Conversion::copy_is_no_more_readable_than_its_input()
{
    QFETCH(int, input_mode);
    QFETCH(int, input_owner);
    QFETCH(int, input_group);
    QFETCH(QByteArray, input_acl);
    QFETCH(QByteArray, folder_acl);
    QFETCH(int, output_mode);
    QFETCH(QString, outsider);

    if ((input_owner >= 0 || input_group >= 0) && (geteuid() != 0 || getegid() != 0))
        QSKIP("needs root to give the input another owner or group");
    write_bytes(path("in.txt"), "private");
    // -1 leaves the owner or the group as it is.
    if (input_owner >= 0 || input_group >= 0)
        QCOMPARE(chown(path("in.txt").c_str(), uid_t(input_owner), gid_t(input_group)), 0);
    QCOMPARE(chmod(path("in.txt").c_str(), mode_t(input_mode)), 0);
    if (!input_acl.isEmpty()
        && setxattr(path("in.txt").c_str(), "system.posix_acl_access", input_acl.constData(), size_t(input_acl.size()), 0) != 0)
        QSKIP("the temporary folder's file system keeps no ACLs");
    if (!folder_acl.isEmpty()
        && setxattr(base.c_str(), "system.posix_acl_default", folder_acl.constData(), size_t(folder_acl.size()), 0) != 0)
        QSKIP("the temporary folder's file system keeps no ACLs");
    const mode_t old_umask = umask(022);
    ConverterApp window;
    drop_urls(&window, {file_url(path("in.txt"))});
    run(window);
    umask(old_umask);

    QCOMPARE(read_bytes(path("変換後-in.txt")), QByteArray("private"));
    struct stat st;
    QCOMPARE(stat(path("変換後-in.txt").c_str(), &st), 0);
    QCOMPARE(int(st.st_mode & 07777), output_mode);
    if (outsider.isEmpty())
        return;
    if (geteuid() != 0)
        QSKIP("needs root to read as someone else");
    const gid_t group = outsider == "nobody" ? 65534 : gid_t(outsider.section('-', -1).toInt());
    // 1: the outsider reads the input, 2: the copy.
    QCOMPARE(readable_as_nobody(group, path("in.txt"), path("変換後-in.txt")), 0);
}

// Someone else's file that the user reads as anyone, or as a user its ACL
// names, while its owner may not: her copy is hers to open, and nobody else's.
void tst_Conversion::copy_of_someone_elses_file_is_the_users_to_read_and_write_data()
{
    QTest::addColumn<int>("input_mode");
    QTest::addColumn<QByteArray>("input_acl");   // empty: none

    // user::--- user:nobody:r-- group::--- mask::r-- other::---
    const QByteArray nobody_alone_may_read("\x02\0\0\0"
                                           "\x01\0\0\0\xff\xff\xff\xff"
                                           "\x02\0\x04\0\xfe\xff\0\0"
                                           "\x04\0\0\0\xff\xff\xff\xff"
                                           "\x10\0\x04\0\xff\xff\xff\xff"
                                           "\x20\0\0\0\xff\xff\xff\xff",
                                           44);

    QTest::newRow("read as anyone") << 0044 << QByteArray();
    QTest::newRow("read as a user the ACL names") << 0000 << nobody_alone_may_read;
}

void tst_Conversion::copy_of_someone_elses_file_is_the_users_to_read_and_write()
{
    QFETCH(int, input_mode);
    QFETCH(QByteArray, input_acl);

    if (geteuid() != 0)
        QSKIP("needs root to give the input another owner and convert as nobody");
    write_bytes(path("in.txt"), "theirs");
    // The user daemon's, of group daemon, neither of which nobody is in.
    QCOMPARE(chown(path("in.txt").c_str(), 1, 1), 0);
    QCOMPARE(chmod(path("in.txt").c_str(), mode_t(input_mode)), 0);
    if (!input_acl.isEmpty()
        && setxattr(path("in.txt").c_str(), "system.posix_acl_access", input_acl.constData(), size_t(input_acl.size()), 0) != 0)
        QSKIP("the temporary folder's file system keeps no ACLs");
    ConverterApp window;
    drop_urls(&window, {file_url(path("in.txt"))});
    QByteArray read;
    int write_fd;
    {
        const UnprivilegedScope as_nobody;
        run(window);
        read = read_bytes(path("変換後-in.txt"));
        write_fd = ::open(path("変換後-in.txt").c_str(), O_WRONLY);
        if (write_fd >= 0)
            ::close(write_fd);
    }

    QVERIFY(plain_text(window, "log_box").endsWith("-> " + shown("変換後-in.txt")));
    QCOMPARE(read, QByteArray("theirs"));
    QVERIFY(write_fd >= 0);
    struct stat st;
    QCOMPARE(stat(path("変換後-in.txt").c_str(), &st), 0);
    QCOMPARE(int(st.st_uid), 65534);
    QCOMPARE(int(st.st_mode & 07777), 0600);
}

void tst_Conversion::name_with_a_nul_byte_converts_no_other_file()
{
    // No file name holds a NUL byte, but a drag source may still send one escaped;
    // the system calls would stop at it and reach the file "x".
    write_bytes(path("x"), "other file");
    ConverterApp window;
    drop_urls(&window, {QUrl(QString::fromStdString("file://" + path("x%00y.txt")))});
    run(window);

    QVERIFY(!exists(path("変換後-x")));
    QVERIFY(!plain_text(window, "log_box").contains("変換: "));
}

// One file on its own: converted and named as in a run, logged as in a run,
// and a failure ends it instead of a line.
void tst_Conversion::convert_file_names_its_copy_or_ends_with_the_failure()
{
    write_bytes(path("memo.txt"), "memo");
    write_bytes(path("変換後-memo.txt"), "earlier");
    ConverterApp window;
    window.convert_file(path("memo.txt"));
    QCOMPARE(plain_text(window, "log_box"),
             "変換: " + shown("memo.txt") + " (ASCII) -> " + shown("変換後-memo(1).txt"));
    QCOMPARE(read_bytes(path("変換後-memo(1).txt")), QByteArray("memo"));

    const std::string too_long = path(std::string(300, 'a'));
    try {
        window.convert_file(too_long);
        QFAIL("a name too long for any file converted");
    } catch (const OsError &e) {
        QCOMPARE(e.error_number(), ENAMETOOLONG);
        QCOMPARE(e.path(), too_long);
    }
    QCOMPARE(plain_text(window, "log_box").count('\n'), 0);
}

QTEST_MAIN(tst_Conversion)
#include "tst_conversion.moc"
