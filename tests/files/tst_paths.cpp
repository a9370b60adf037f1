/*
 * Tests absolute_normal_path, which turns a path into an absolute one with no empty, "." or ".."
 * components. A table of absolute paths and their expected forms drives one test, and another
 * checks that relative paths are first joined to the working directory.
 */
#include "files/paths.h"

#include <QDir>
#include <QTest>

class tst_Paths : public QObject
{
    Q_OBJECT

private slots:
    void absolute_normal_path_data();
    void absolute_normal_path();
    void relative_paths_join_the_working_directory();
};

void tst_Paths::absolute_normal_path_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("expected");

    QTest::newRow("plain") << "/home/u/a.txt" << "/home/u/a.txt";
    QTest::newRow("root") << "/" << "/";
    QTest::newRow("doubled-inside") << "/home//u///a.txt" << "/home/u/a.txt";
    // Exactly two leading slashes stay as they are, while three or more fold into one, as the next
    // row shows.
    QTest::newRow("two-leading-kept") << "//server/a.txt" << "//server/a.txt";
    QTest::newRow("three-leading") << "///home/a.txt" << "/home/a.txt";
    QTest::newRow("dot") << "/home/./u/." << "/home/u";
    QTest::newRow("dotdot") << "/home/u/../v/a.txt" << "/home/v/a.txt";
    // A ".." at the root stays at the root rather than failing.
    QTest::newRow("dotdot-under-root") << "/../../etc/x" << "/etc/x";
    QTest::newRow("two-slashes-alone") << "//" << "//";
    // A ".." above a leading "//" stops there, just as it does at "/".
    QTest::newRow("dotdot-past-two-slashes") << "//a/../.." << "//";
    QTest::newRow("trailing-slash") << "/home/u/dir/" << "/home/u/dir";
    QTest::newRow("dots-in-names") << "/a/..b/.c/...d" << "/a/..b/.c/...d";
}

void tst_Paths::absolute_normal_path()
{
    QFETCH(QString, path);
    QFETCH(QString, expected);
    QCOMPARE(QString::fromStdString(::absolute_normal_path(path.toStdString())), expected);
}

void tst_Paths::relative_paths_join_the_working_directory()
{
    // The expectation is built from the current directory, so the test holds wherever it runs.
    const std::string cwd = QDir::currentPath().toStdString();
    QCOMPARE(::absolute_normal_path("a/../b.txt"), cwd + "/b.txt");
    QCOMPARE(::absolute_normal_path("."), cwd);
}

QTEST_APPLESS_MAIN(tst_Paths)
#include "tst_paths.moc"
