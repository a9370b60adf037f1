/*
 * Exercises read_file and OutputFile on real files in a fresh QTemporaryDir per test. read_file
 * has to return a regular file's bytes, embedded NUL included, along with its mode. It must return
 * nothing when a FIFO, a link to /dev/zero or a directory is found at the path. A named OutputFile
 * takes its path at once and, if left unfinished, removes it only while the file there is still
 * its own; an unnamed one has no name until link_as gives it a free one.
 */
#include "fileio.h"
#include "testutil.h"

#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

using namespace testutil;

class tst_FileIo : public QObject
{
    Q_OBJECT

private slots:
    void reads_a_regular_file_whole();
    void gives_nothing_for_what_is_put_in_a_files_place_data();
    void gives_nothing_for_what_is_put_in_a_files_place();
    void unfinished_named_copy_is_removed();
    void unfinished_copy_spares_a_file_put_under_its_name();
    void unnamed_copy_appears_only_when_linked();
};

void tst_FileIo::reads_a_regular_file_whole()
{
    QTemporaryDir dir;
    const std::string path = dir.path().toStdString() + "/in.txt";
    write_bytes(path, QByteArray("a\0b", 3));
    // chmod sets a known mode whatever the umask, so mode() can be compared with 0640.
    chmod(path.c_str(), 0640);
    const std::optional<FileContent> content = read_file(path);
    QVERIFY(content);
    QCOMPARE(content->view(), std::string_view("a\0b", 3));
    QCOMPARE(int(content->mode()), 0640);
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
    QFETCH(QString, kind);
    QTemporaryDir dir;
    const std::string path = dir.path().toStdString() + "/in.txt";
    if (kind == "fifo")
        QCOMPARE(mkfifo(path.c_str(), 0644), 0);
    else if (kind == "link-to-dev-zero")
        QCOMPARE(symlink("/dev/zero", path.c_str()), 0);
    else
        QCOMPARE(mkdir(path.c_str(), 0755), 0);
    QVERIFY(!read_file(path));
}

void tst_FileIo::unfinished_named_copy_is_removed()
{
    QTemporaryDir dir;
    const std::string path = dir.path().toStdString() + "/out.txt";
    {
        std::optional<OutputFile> copy = OutputFile::create_named(path, 0644);
        QVERIFY(copy);
        copy->write("partial", 7);
        QVERIFY(exists(path));
        // A second create_named on a path that is still held fails rather than taking the file
        // over.
        QVERIFY(!OutputFile::create_named(path, 0644));
    }
    QVERIFY(!exists(path));
}

void tst_FileIo::unfinished_copy_spares_a_file_put_under_its_name()
{
    QTemporaryDir dir;
    const std::string path = dir.path().toStdString() + "/out.txt";
    const std::string other = dir.path().toStdString() + "/other.txt";
    write_bytes(other, "someone else's");
    {
        std::optional<OutputFile> copy = OutputFile::create_named(path, 0644);
        QVERIFY(copy);
        // Another file is moved onto the path before the copy goes out of scope; cleanup must
        // leave that file in place.
        QCOMPARE(rename(other.c_str(), path.c_str()), 0);
    }
    QCOMPARE(read_bytes(path), QByteArray("someone else's"));
}

void tst_FileIo::unnamed_copy_appears_only_when_linked()
{
    QTemporaryDir dir;
    const std::string path = dir.path().toStdString() + "/out.txt";
    std::optional<OutputFile> copy = OutputFile::create_unnamed(dir.path().toStdString(), 0644, path);
    // create_unnamed gives nothing where the file system cannot make unnamed files, so the test
    // skips rather than fails.
    if (!copy)
        QSKIP("the temporary folder's file system has no unnamed files");
    copy->write("text", 4);
    // Written but not yet linked, the copy has no directory entry, so the folder lists nothing.
    QCOMPARE(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList());
    write_bytes(path, "taken");
    // link_as will not replace a taken name and leaves that file as it was; a free name then
    // succeeds.
    QVERIFY(!copy->link_as(path));
    QCOMPARE(read_bytes(path), QByteArray("taken"));
    QVERIFY(copy->link_as(path + ".2"));
    copy->close();
    QCOMPARE(read_bytes(path + ".2"), QByteArray("text"));
}

QTEST_APPLESS_MAIN(tst_FileIo)
#include "tst_fileio.moc"
