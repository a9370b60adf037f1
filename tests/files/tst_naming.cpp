/*
 * Tests unique_output_path, which gives a path in a folder for a converted file: the name takes
 * the 変換後- prefix and, where that name is taken, a number in parentheses before the last dot. Each
 * data row makes files, directories or symbolic links that take names, then compares the whole
 * returned path. Two more tests cover the root folder and a folder that cannot be opened.
 */
#include "files/naming.h"
#include "filetestutil.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

class tst_Naming : public QObject
{
    Q_OBJECT

private slots:
    void unique_output_path_data();
    void unique_output_path();
    void root_directory_gets_no_doubled_slash();
    void folder_that_cannot_be_examined_counts_as_free();
};

void tst_Naming::unique_output_path_data()
{
    QTest::addColumn<QString>("filename");
    QTest::addColumn<QStringList>("taken");    // names that exist beforehand; a trailing "/" makes a directory
    QTest::addColumn<QString>("expected");

    QTest::newRow("free") << "memo.txt" << QStringList{} << "変換後-memo.txt";
    QTest::newRow("taken-once") << "memo.txt" << QStringList{"変換後-memo.txt"} << "変換後-memo(1).txt";
    QTest::newRow("taken-twice") << "memo.txt" << QStringList{"変換後-memo.txt", "変換後-memo(1).txt"} << "変換後-memo(2).txt";
    // The lowest free number is taken, not one past the highest: (1) fills the gap below an
    // existing (2).
    QTest::newRow("gap-filled") << "memo.txt" << QStringList{"変換後-memo.txt", "変換後-memo(2).txt"} << "変換後-memo(1).txt";
    // Only the last dot splits off the extension, so archive.tar.gz becomes archive.tar(1).gz.
    QTest::newRow("last-dot") << "archive.tar.gz" << QStringList{"変換後-archive.tar.gz"} << "変換後-archive.tar(1).gz";
    QTest::newRow("no-dot") << "README" << QStringList{"変換後-README"} << "変換後-README(1)";
    // A leading dot counts as the extension's dot, so the number lands right after the prefix.
    QTest::newRow("leading-dot") << ".profile" << QStringList{"変換後-.profile"} << "変換後-(1).profile";
    QTest::newRow("trailing-dot") << "notes." << QStringList{"変換後-notes."} << "変換後-notes(1).";
    QTest::newRow("prefixed-input") << "変換後-memo.txt" << QStringList{"変換後-変換後-memo.txt"} << "変換後-変換後-memo(1).txt";
    QTest::newRow("directory-takes-name") << "memo.txt" << QStringList{"変換後-memo.txt/"} << "変換後-memo(1).txt";
    QTest::newRow("link-to-existing-takes-name") << "memo.txt" << QStringList{"target", "変換後-memo.txt>target"} << "変換後-memo(1).txt";
    // A link takes the name only where it leads to something; one to a missing target leaves the
    // name free.
    QTest::newRow("dangling-link-counts-free") << "memo.txt" << QStringList{"変換後-memo.txt>missing"} << "変換後-memo.txt";
    // Ten taken names show that numbering runs past one digit.
    QTest::newRow("many-taken") << "a" << QStringList{"変換後-a", "変換後-a(1)", "変換後-a(2)", "変換後-a(3)", "変換後-a(4)", "変換後-a(5)", "変換後-a(6)", "変換後-a(7)", "変換後-a(8)", "変換後-a(9)"}
                                << "変換後-a(10)";
}

void tst_Naming::unique_output_path()
{
    QFETCH(QString, filename);
    QFETCH(QStringList, taken);
    QFETCH(QString, expected);

    QTemporaryDir dir;
    const std::string directory = dir.path().toStdString();
    for (const QString &name : taken) {
        // An entry written "name>target" makes a symbolic link named by the part before '>',
        // pointing at the part after it.
        const std::string path = directory + "/" + name.section('>', 0, 0).toStdString();
        if (name.contains('>'))
            QVERIFY(symlink(name.section('>', 1).toStdString().c_str(), path.c_str()) == 0);
        else if (name.endsWith('/'))
            QVERIFY(QDir().mkdir(QString::fromStdString(path)));
        else
            testutil::write_bytes(path, "x");
    }

    QCOMPARE(QString::fromStdString(::unique_output_path(directory, filename.toStdString())),
             dir.path() + "/" + expected);
}

void tst_Naming::root_directory_gets_no_doubled_slash()
{
    // The root path already ends in a slash, so the name is joined without adding another.
    QCOMPARE(QString::fromStdString(::unique_output_path("/", "no-such-file-here")),
             QString("/変換後-no-such-file-here"));
}

// A folder whose name is too long for any to have it cannot be opened, and
// the first name counts as free there; creating it then fails in the run.
void tst_Naming::folder_that_cannot_be_examined_counts_as_free()
{
    const std::string folder = "/tmp/" + std::string(300, 'd');
    QCOMPARE(QString::fromStdString(::unique_output_path(folder, "memo.txt")),
             QString::fromStdString(folder) + "/変換後-memo.txt");
}

QTEST_APPLESS_MAIN(tst_Naming)
#include "tst_naming.moc"
