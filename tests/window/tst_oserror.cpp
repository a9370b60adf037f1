/*
 * Checks that shown_error renders an OsError as "[Errno N] reason", with the reason in the
 * language of the C library's current locale and, when the error carries a path, followed by ":
 * 'path'". Each data row sets the process-wide locale with setlocale before it builds the error,
 * and cleanup puts C.UTF-8 back after every row.
 */
#include "files/oserror.h"
#include "resultlines.h"

#include <QTest>

#include <cerrno>
#include <clocale>

class tst_OsError : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void reason_is_in_the_users_language_data();
    void reason_is_in_the_users_language();
};

void tst_OsError::cleanup()
{
    // Runs after each row, a failing one too, so a Japanese locale set by one row never carries
    // into the next row or test.
    setlocale(LC_ALL, "C.UTF-8");
}

void tst_OsError::reason_is_in_the_users_language_data()
{
    QTest::addColumn<QByteArray>("locale");
    QTest::addColumn<int>("error_number");
    QTest::addColumn<QByteArray>("path");   // empty for an error that concerns no file
    QTest::addColumn<QString>("expected");

    QTest::newRow("c-name-too-long") << QByteArray("C.UTF-8") << ENAMETOOLONG << QByteArray("/tmp/a.txt")
                                     << "[Errno 36] File name too long: '/tmp/a.txt'";
    QTest::newRow("ja-name-too-long") << QByteArray("ja_JP.UTF-8") << ENAMETOOLONG << QByteArray("/tmp/a.txt")
                                      << "[Errno 36] ファイル名が長すぎます: '/tmp/a.txt'";
    QTest::newRow("ja-permission") << QByteArray("ja_JP.UTF-8") << EACCES << QByteArray("/tmp/書類")
                                   << "[Errno 13] 許可がありません: '/tmp/書類'";
    QTest::newRow("ja-disk-full") << QByteArray("ja_JP.UTF-8") << ENOSPC << QByteArray()
                                  << "[Errno 28] デバイスに空き領域がありません";
    QTest::newRow("ja-out-of-memory") << QByteArray("ja_JP.UTF-8") << ENOMEM << QByteArray()
                                      << "[Errno 12] メモリを確保できません";
    // The plain C locale gives the English reason, as C.UTF-8 does in the first row.
    QTest::newRow("c-out-of-memory") << QByteArray("C") << ENOMEM << QByteArray()
                                     << "[Errno 12] Cannot allocate memory";
}

void tst_OsError::reason_is_in_the_users_language()
{
    QFETCH(QByteArray, locale);
    QFETCH(int, error_number);
    QFETCH(QByteArray, path);
    QFETCH(QString, expected);

    // `make test-deps` generates ja_JP.UTF-8 where it is missing.
    QVERIFY2(setlocale(LC_ALL, locale.constData()), "locale " + locale + " is not installed");
    // An empty path picks the one-argument constructor, whose text ends at the reason with no
    // quoted name, as the disk-full row expects.
    const OsError error = path.isEmpty() ? OsError(error_number) : OsError(error_number, path.toStdString());
    QCOMPARE(shown_error(error), expected);
}

QTEST_APPLESS_MAIN(tst_OsError)
#include "tst_oserror.moc"
