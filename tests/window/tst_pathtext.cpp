#include "droppedpaths.h"
#include "pathtext.h"

#include <QTest>
#include <QUrl>

#include <unistd.h>

namespace {

QString this_machine()
{
    char name[256] = {};
    gethostname(name, sizeof name - 1);
    return QString::fromLocal8Bit(name);
}

} // namespace

class tst_PathText : public QObject
{
    Q_OBJECT

private slots:
    void local_path_bytes_data();
    void local_path_bytes();
    void display_keeps_one_path_on_one_line_data();
    void display_keeps_one_path_on_one_line();
    void display_reads_japanese_names_data();
    void display_reads_japanese_names();
};

void tst_PathText::local_path_bytes_data()
{
    QTest::addColumn<QUrl>("url");
    QTest::addColumn<QByteArray>("expected"); // empty means not a local file

    QTest::newRow("utf8") << QUrl("file:///tmp/%E3%83%A1%E3%83%A2.txt") << QByteArray("/tmp/\xE3\x83\xA1\xE3\x83\xA2.txt");
    QTest::newRow("shift_jis-name") << QUrl("file:///tmp/%83%81%83%82.txt") << QByteArray("/tmp/\x83\x81\x83\x82.txt");
    QTest::newRow("space-and-percent") << QUrl("file:///tmp/a%20b%25.txt") << QByteArray("/tmp/a b%.txt");
    QTest::newRow("newline") << QUrl("file:///tmp/a%0Ab") << QByteArray("/tmp/a\nb");
    QTest::newRow("localhost") << QUrl("file://localhost/tmp/a.txt") << QByteArray("/tmp/a.txt");
    QTest::newRow("localhost-capitals") << QUrl("file://LocalHost/tmp/a.txt") << QByteArray("/tmp/a.txt");
    QTest::newRow("this-machine") << QUrl("file://" + this_machine() + "/tmp/%83%81.txt") << QByteArray("/tmp/\x83\x81.txt");
    // Another machine's file is not here, and not the local "/share/a" either.
    QTest::newRow("other-host") << QUrl("file://server/share/a") << QByteArray();
    QTest::newRow("other-host-named-like-localhost") << QUrl("file://localhost.example.com/tmp/a") << QByteArray();
    QTest::newRow("web") << QUrl("https://example.com/a.txt") << QByteArray();
    QTest::newRow("empty") << QUrl() << QByteArray();
}

void tst_PathText::local_path_bytes()
{
    QFETCH(QUrl, url);
    QFETCH(QByteArray, expected);
    QCOMPARE(QByteArray::fromStdString(::local_path_bytes(url)), expected);
}

void tst_PathText::display_keeps_one_path_on_one_line_data()
{
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<QString>("expected");

    QTest::newRow("plain") << QByteArray("/tmp/メモ.txt") << QString("/tmp/メモ.txt");
    QTest::newRow("lf-cr-tab") << QByteArray("/tmp/a\nb\rc\td") << QString("/tmp/a\\nb\\rc\\td");
    QTest::newRow("vt-ff-fs-del") << QByteArray("/tmp/\x0B\x0C\x1C\x1D\x1E\x7F") << QString("/tmp/\\x0B\\x0C\\x1C\\x1D\\x1E\\x7F");
    QTest::newRow("nel-ls-ps") << QByteArray("/tmp/\xC2\x85\xE2\x80\xA8\xE2\x80\xA9") << QString("/tmp/\\u0085\\u2028\\u2029");
    QTest::newRow("frame-marks-object") << QByteArray("/tmp/x\xEF\xB7\x90y\xEF\xB7\x91\xEF\xBF\xBC")
                                        << QString("/tmp/x\\uFDD0y\\uFDD1\\uFFFC");
    QTest::newRow("bom-zwsp-bidi-override") << QByteArray("/tmp/\xEF\xBB\xBF"
                                                          "a\xE2\x80\x8B\xE2\x80\xAEtxt.exe")
                                            << QString("/tmp/\\uFEFFa\\u200B\\u202Etxt.exe");
    QTest::newRow("unassigned-astral") << QByteArray("/tmp/\xF1\x8D\x90\x8F") << QString("/tmp/\\U0004D40F");
    QTest::newRow("kept-as-they-are") << QByteArray("/tmp/a\xC2\xA0\xE3\x80\x80\xEF\xBF\xBD\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9 ")
                                      << QString("/tmp/a\u00A0\u3000\uFFFD\U0001F468\u200D\U0001F469 ");
    QTest::newRow("backslash-doubled") << QByteArray("/tmp/a\\b\\x95\\n") << QString("/tmp/a\\\\b\\\\x95\\\\n");
    // A name that is not UTF-8 and reads as no Japanese text shows every byte
    // above ASCII, also those that happen to form UTF-8 (C2 85 here); other
    // components stay text.
    QTest::newRow("latin-1-name") << QByteArray("/tmp/書類/r\xE9sum\xE9\xC2\x85\\.txt")
                                  << QString("/tmp/書類/r\\xE9sum\\xE9\\xC2\\x85\\\\.txt");
    QTest::newRow("c1-bytes-in-a-name-not-utf8") << QByteArray("/tmp/\xC2\x85\xFF\n") << QString("/tmp/\\xC2\\x85\\xFF\\n");
    QTest::newRow("encoded-surrogate") << QByteArray("/tmp/\xED\xA0\x80") << QString("/tmp/\\xED\\xA0\\x80");
    QTest::newRow("root") << QByteArray("/") << QString("/");
}

void tst_PathText::display_reads_japanese_names_data()
{
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<QString>("expected");

    // 報告書.txt as Shift_JIS, as EUC-JP and as UTF-8: three names, three looks.
    QTest::newRow("shift_jis") << QByteArray("/tmp/\x95\xF1\x8D\x90\x8F\x91.txt") << QString("/tmp/\\[Shift_JIS]報告書.txt");
    QTest::newRow("euc-jp") << QByteArray("/tmp/\xCA\xF3\xB9\xF0\xBD\xF1.txt") << QString("/tmp/\\[EUC-JP]報告書.txt");
    QTest::newRow("utf-8") << QByteArray("/tmp/報告書.txt") << QString("/tmp/報告書.txt");
    QTest::newRow("utf-8-spelling-the-mark") << QByteArray("/tmp/\\[Shift_JIS]報告書.txt")
                                             << QString("/tmp/\\\\[Shift_JIS]報告書.txt");
    QTest::newRow("kana-in-a-folder") << QByteArray("/tmp/\x83\x81\x83\x82/a.txt") << QString("/tmp/\\[Shift_JIS]メモ/a.txt");
    // 表示 ends its first character in 0x5C, the byte of a backslash.
    QTest::newRow("trail-byte-of-a-backslash") << QByteArray("/tmp/\x95\x5C\x8E\xA6\x82\xB7\x82\xE9.txt")
                                               << QString("/tmp/\\[Shift_JIS]表示する.txt");
    QTest::newRow("copy-of-shift_jis") << QByteArray("/tmp/変換後-\x95\xF1\x8D\x90\x8F\x91(1).txt")
                                       << QString("/tmp/変換後-\\[Shift_JIS]報告書(1).txt");
    QTest::newRow("copy-of-euc-jp") << QByteArray("/tmp/変換後-\xCA\xF3\xB9\xF0\xBD\xF1.txt")
                                    << QString("/tmp/変換後-\\[EUC-JP]報告書.txt");
    QTest::newRow("control-character-inside") << QByteArray("/tmp/\x83\x81\x83\x82\t\x1B.txt")
                                              << QString("/tmp/\\[Shift_JIS]メモ\\t\\x1B.txt");
    // Code page 932 holds ∵ in JIS row 2 (81 E6) and in IBM's block (FA 5B),
    // and 髙 in IBM's block (FB FC) and in NEC's copy of it (EE E0): a
    // character in the code it is not written back in is followed by its bytes.
    QTest::newRow("mark-with-two-codes") << QByteArray("/tmp/\x83\x81\x83\x82\xFA\x5B.txt")
                                         << QString("/tmp/\\[Shift_JIS]メモ∵\\{FA5B}.txt");
    QTest::newRow("nec-takahashi") << QByteArray("/tmp/\x87\x40\xEE\xE0\x8B\xB4.txt")
                                   << QString("/tmp/\\[Shift_JIS]①髙\\{EEE0}橋.txt");
    QTest::newRow("ibm-takahashi") << QByteArray("/tmp/\x87\x40\xFB\xFC\x8B\xB4.txt")
                                   << QString("/tmp/\\[Shift_JIS]①髙橋.txt");
    QTest::newRow("copy-of-nec-takahashi") << QByteArray("/tmp/変換後-\x87\x40\xEE\xE0\x8B\xB4.txt")
                                           << QString("/tmp/変換後-\\[Shift_JIS]①髙\\{EEE0}橋.txt");
    // Neither Shift_JIS nor EUC-JP: only the bytes after the copy's prefix show as escapes.
    QTest::newRow("copy-of-latin-1") << QByteArray("/tmp/変換後-r\xE9sum\xE9.txt")
                                     << QString("/tmp/変換後-r\\xE9sum\\xE9.txt");
    // 取引先 in UTF-8 before 一覧.csv in Shift_JIS, as a copy of it.
    QTest::newRow("utf-8-start-shift_jis-rest") << QByteArray("/tmp/変換後-取引先_\x88\xEA\x97\x97.csv")
                                                << QString("/tmp/変換後-取引先_\\[Shift_JIS]一覧.csv");
}

void tst_PathText::display_reads_japanese_names()
{
    QFETCH(QByteArray, path);
    QFETCH(QString, expected);
    QCOMPARE(display_path(path.toStdString()), expected);
}

void tst_PathText::display_keeps_one_path_on_one_line()
{
    QFETCH(QByteArray, path);
    QFETCH(QString, expected);
    QCOMPARE(display_path(path.toStdString()), expected);
}

QTEST_APPLESS_MAIN(tst_PathText)
#include "tst_pathtext.moc"
