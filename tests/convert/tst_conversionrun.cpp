#include "convert/conversionrun.h"
#include "filetestutil.h"

#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <memory>
#include <vector>

using namespace testutil;

class tst_ConversionRun : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void copy_keeps_what_the_owner_took_back_while_it_was_read_data();
    void copy_keeps_what_the_owner_took_back_while_it_was_read();

private:
    std::string path(const std::string &name) const { return base + "/" + name; }

    std::unique_ptr<QTemporaryDir> dir;
    std::string base;
};

void tst_ConversionRun::init()
{
    dir = std::make_unique<QTemporaryDir>();
    QVERIFY(dir->isValid());
    base = dir->path().toStdString();
    // Nobody, as whom the files are read, still needs to reach the folder.
    chmod(base.c_str(), 0755);
}

void tst_ConversionRun::cleanup()
{
    dir.reset();
}

// The owner shuts someone out once the converter has read the whole file,
// before the copy is named: the copy shuts them out too. What the owner lets
// more people do meanwhile is not for the copy, made when they could not.
void tst_ConversionRun::copy_keeps_what_the_owner_took_back_while_it_was_read_data()
{
    QTest::addColumn<int>("size");            // past 1 MiB the file is mapped, and read as it is decoded
    QTest::addColumn<int>("input_mode");
    QTest::addColumn<int>("later_mode");      // -1: left as it is
    QTest::addColumn<QByteArray>("later_acl");   // empty: none
    QTest::addColumn<int>("output_mode");
    QTest::addColumn<bool>("nobody_shut_out_of_both");

    QTest::newRow("others shut out, read into memory") << 7 << 0644 << 0600 << QByteArray() << 0600 << true;
    QTest::newRow("others shut out, mapped") << (2 << 20) << 0644 << 0600 << QByteArray() << 0600 << true;
    QTest::newRow("a user shut out by an ACL, mapped") << (2 << 20) << 0644 << -1 << nobody_shut_out << 0600 << true;
    QTest::newRow("others let in, mapped") << (2 << 20) << 0600 << 0644 << QByteArray() << 0600 << false;
}

void tst_ConversionRun::copy_keeps_what_the_owner_took_back_while_it_was_read()
{
    QFETCH(int, size);
    QFETCH(int, input_mode);
    QFETCH(int, later_mode);
    QFETCH(QByteArray, later_acl);
    QFETCH(int, output_mode);
    QFETCH(bool, nobody_shut_out_of_both);

    if (!later_acl.isEmpty() && geteuid() == 65534)
        QSKIP("the ACL names nobody, who converts here and keeps what it grants");
    write_bytes(path("in.txt"), QByteArray(size, 'a'));
    QCOMPARE(chmod(path("in.txt").c_str(), mode_t(input_mode)), 0);
    bool changed = false;
    const auto change = [&](const std::string &read) {
        QCOMPARE(read, path("in.txt"));
        changed = (later_mode < 0 || chmod(read.c_str(), mode_t(later_mode)) == 0)
                  && (later_acl.isEmpty()
                      || setxattr(read.c_str(), "system.posix_acl_access", later_acl.constData(),
                                  size_t(later_acl.size()), 0)
                             == 0);
    };
    std::vector<FileResult> results;
    const mode_t old_umask = umask(022);
    ConversionRun run([&](const FileResult &result) { results.push_back(result); }, change);
    run.convert(path("in.txt"));
    run.finish();
    umask(old_umask);
    if (!changed && !later_acl.isEmpty())
        QSKIP("the temporary folder's file system keeps no ACLs");

    QVERIFY(changed);
    QCOMPARE(results.size(), std::size_t(1));
    QCOMPARE(int(results[0].outcome), int(FileResult::Outcome::converted));
    QCOMPARE(results[0].copy_path, path("変換後-in.txt"));
    struct stat st;
    QCOMPARE(stat(path("変換後-in.txt").c_str(), &st), 0);
    QCOMPARE(int(st.st_mode & 07777), output_mode);
    if (!nobody_shut_out_of_both)
        return;
    if (geteuid() != 0)
        QSKIP("needs root to read as someone else");
    // 1: nobody reads the input, 2: the copy.
    QCOMPARE(readable_as_nobody(65534, path("in.txt"), path("変換後-in.txt")), 0);
}

QTEST_APPLESS_MAIN(tst_ConversionRun)
#include "tst_conversionrun.moc"
