#include "converterapp.h"
#include "testutil.h"

#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextLayout>

#include <climits>
#include <memory>

using namespace testutil;

// The window as built, and the list and the log as they show names and lines.
class tst_ListAndLog : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void builds_the_window_as_designed();
    void log_shows_markup_as_text();
    void log_view_follows_the_end_unless_scrolled_away_data();
    void log_view_follows_the_end_unless_scrolled_away();
    void text_areas_keep_no_undo_history();
    void text_area_menus_are_in_japanese_data();
    void text_area_menus_are_in_japanese();
    void shown_names_survive_later_drops_data();
    void shown_names_survive_later_drops();
    void each_name_is_one_line_data();
    void each_name_is_one_line();
    void a_long_name_keeps_to_one_line_in_the_list();
    void a_name_with_no_break_for_pages_stays_on_one_log_line();

private:
    QTemporaryDir dir;
};

void tst_ListAndLog::init()
{
    QVERIFY(dir.isValid());
}

void tst_ListAndLog::builds_the_window_as_designed()
{
    ConverterApp window;
    QCOMPARE(window.windowTitle(), QString("ペルノラ"));
    QCOMPARE(window.minimumSize(), QSize(500, 350));
    QCOMPARE(window.maximumSize(), QSize(500, 350));
    QVERIFY(window.acceptDrops());

    QLayout *layout = window.layout();
    QVERIFY(qobject_cast<QVBoxLayout *>(layout));
    QCOMPARE(layout->count(), 4);
    auto *label = qobject_cast<QLabel *>(layout->itemAt(0)->widget());
    auto *paths = qobject_cast<QTextEdit *>(layout->itemAt(1)->widget());
    auto *button = qobject_cast<QPushButton *>(layout->itemAt(2)->widget());
    auto *log = qobject_cast<QTextEdit *>(layout->itemAt(3)->widget());
    QVERIFY(label && paths && button && log);
    QCOMPARE(label->text(), QString("ファイルをウィンドウにドロップしてください"));
    QCOMPARE(button->text(), QString("UTF-8に変換して保存"));
    QCOMPARE(paths->objectName(), QString("paths_box"));
    QCOMPARE(log->objectName(), QString("log_box"));
    QVERIFY(paths->isReadOnly());
    QVERIFY(log->isReadOnly());

    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.resize(800, 600);
    QCOMPARE(window.size(), QSize(500, 350));
}

void tst_ListAndLog::log_shows_markup_as_text()
{
    ConverterApp window;
    window.log("<b>bold</b> &amp;");
    QCOMPARE(plain_text(window, "log_box"), QString("<b>bold</b> &amp;"));
}

void tst_ListAndLog::log_view_follows_the_end_unless_scrolled_away_data()
{
    QTest::addColumn<int>("dropped");
    QTest::addColumn<bool>("scrolled_up");
    QTest::newRow("at-end") << 20 << false;
    QTest::newRow("scrolled-up") << 20 << true;
    // So many lines replace the whole text, which is then laid out bit by bit.
    QTest::newRow("many-at-end") << 1500 << false;
    QTest::newRow("many-scrolled-up") << 1500 << true;
}

// A drop adds its lines in one go; the log must read as if each had been
// appended, and the view end where appending would leave it.
void tst_ListAndLog::log_view_follows_the_end_unless_scrolled_away()
{
    QFETCH(int, dropped);
    QFETCH(bool, scrolled_up);
    ConverterApp window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QScrollBar *scroll = window.findChild<QTextEdit *>("log_box")->verticalScrollBar();
    QList<QUrl> urls;
    QStringList expected;
    for (int i = 0; i < 20 + dropped; ++i) {
        urls << QUrl::fromLocalFile(dir.path() + QString("/file%1.txt").arg(i));
        expected << "ドロップ: " + urls.last().toLocalFile();
    }
    drop_urls(&window, urls.mid(0, 20));
    QVERIFY(scroll->maximum() > 0);
    if (scrolled_up)
        scroll->setValue(0);
    drop_urls(&window, urls.mid(20));
    QCOMPARE(plain_text(window, "log_box"), expected.join('\n'));
    QCOMPARE(window.findChild<QTextEdit *>("log_box")->document()->blockCount(), expected.size());
    if (scrolled_up)
        QCOMPARE(scroll->value(), 0);
    else
        QTRY_VERIFY(scroll->maximum() > 100 && scroll->value() == scroll->maximum());
}

void tst_ListAndLog::text_areas_keep_no_undo_history()
{
    ConverterApp window;
    drop_urls(&window, {QUrl::fromLocalFile(QString::fromStdString(new_file(dir, "a.txt")))});
    for (const char *name : {"paths_box", "log_box"}) {
        const QTextEdit *area = window.findChild<QTextEdit *>(name);
        QVERIFY(!area->isUndoRedoEnabled());
        QCOMPARE(area->document()->availableUndoSteps(), 0);
    }
}

void tst_ListAndLog::text_area_menus_are_in_japanese_data()
{
    QTest::addColumn<QString>("area");
    QTest::newRow("list") << "paths_box";
    QTest::newRow("log") << "log_box";
}

// The tests run under C.UTF-8: Qt's words must be Japanese whatever the locale.
void tst_ListAndLog::text_area_menus_are_in_japanese()
{
    QFETCH(QString, area);
    ConverterApp window;
    const std::unique_ptr<QMenu> menu(window.findChild<QTextEdit *>(area)->createStandardContextMenu());
    QStringList words;
    for (const QAction *action : menu->actions()) {
        if (!action->isSeparator())
            words << action->text().section(QLatin1Char('\t'), 0, 0);
    }
    QCOMPARE(words, QStringList({"コピー(&C)", "すべてを選択"}));
}

void tst_ListAndLog::shown_names_survive_later_drops_data()
{
    QTest::addColumn<int>("later");   // files dropped at once after the first two drops
    QTest::newRow("one-more") << 1;
    // So many log lines at once replace the log's whole text.
    QTest::newRow("batch-past-1000") << 1200;
}

void tst_ListAndLog::shown_names_survive_later_drops()
{
    QFETCH(int, later);
    const QString nbsp = dir.path() + "/a\u00A0b.txt";
    QList<QUrl> more;
    QStringList listed{nbsp, dir.path() + "/c.txt"};
    for (int i = 0; i < later; ++i) {
        more << QUrl::fromLocalFile(dir.path() + QString("/more%1.txt").arg(i));
        listed << more.last().toLocalFile();
    }

    ConverterApp window;
    drop_urls(&window, {QUrl::fromLocalFile(listed[0])});
    drop_urls(&window, {QUrl::fromLocalFile(listed[1])});
    drop_urls(&window, more);

    QCOMPARE(raw_text(window, "paths_box"), listed.join('\n'));
    QCOMPARE(raw_text(window, "log_box").section('\n', 0, 0), "ドロップ: " + nbsp);
    QCOMPARE(block_count(window, "log_box"), listed.size());
}

void tst_ListAndLog::each_name_is_one_line_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QString>("shown");

    QTest::newRow("frame-start") << QByteArray("x\xEF\xB7\x90y.txt") << "x\\uFDD0y.txt";
    QTest::newRow("frame-end") << QByteArray("x\xEF\xB7\x91y.txt") << "x\\uFDD1y.txt";
    QTest::newRow("object-replacement") << QByteArray("x\xEF\xBF\xBCy.txt") << "x\\uFFFCy.txt";
    QTest::newRow("line-separator") << QByteArray("x\xE2\x80\xA8y.txt") << "x\\u2028y.txt";
    QTest::newRow("paragraph-separator") << QByteArray("x\xE2\x80\xA9y.txt") << "x\\u2029y.txt";
    QTest::newRow("cr-lf") << QByteArray("x\r\ny.txt") << "x\\r\\ny.txt";
    QTest::newRow("shift_jis") << QByteArray("\x95\xF1\x8D\x90\x8F\x91.txt") << "\\[Shift_JIS]報告書.txt";
    QTest::newRow("latin-1") << QByteArray("r\xE9sum\xE9.txt") << "r\\xE9sum\\xE9.txt";
}

// The document breaks lines at more characters than the line breaks proper;
// none of them may split a name, in the list or in the log.
void tst_ListAndLog::each_name_is_one_line()
{
    QFETCH(QByteArray, name);
    QFETCH(QString, shown);

    ConverterApp window;
    drop_urls(&window, {file_url(dir.path().toStdString() + "/" + name.toStdString())});
    QCOMPARE(raw_text(window, "paths_box"), dir.path() + "/" + shown);
    QCOMPARE(raw_text(window, "log_box"), "ドロップ: " + dir.path() + "/" + shown);
    QCOMPARE(block_count(window, "paths_box"), 1);
    QCOMPARE(block_count(window, "log_box"), 1);
}

// The window is narrow: a path that wraps would show its tail as a line of
// its own, and a tail such as "/tmp/evil.txt" reads like another listed file.
// The log may wrap: each of its lines starts with a word of its own.
void tst_ListAndLog::a_long_name_keeps_to_one_line_in_the_list()
{
    ConverterApp window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    drop_urls(&window, {file_url(new_file(dir, "quarterly report for the board meeting of the directors in May.txt"))});
    const QTextDocument *document = window.findChild<QTextEdit *>(QStringLiteral("paths_box"))->document();
    document->size();   // lays the text out
    QCOMPARE(document->firstBlock().layout()->lineCount(), 1);
}

// Wrapping a run without a break opportunity costs the square of its length;
// a run no path can give is laid out on one line instead, and the log's other
// lines still wrap.
void tst_ListAndLog::a_name_with_no_break_for_pages_stays_on_one_log_line()
{
    // The longest path that can be opened: a folder part of PATH_MAX - 1 bytes and a name of NAME_MAX.
    const QString longest_real = folder_of_length(dir.path(), PATH_MAX - 1) + '/' + QString(NAME_MAX, 'x');
    const QString overlong = "/tmp/" + QString(4 * PATH_MAX + 1, 'y');
    const QString words = dir.path() + "/" + QString("quarterly report for the board ").repeated(6) + ".txt";
    ConverterApp window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    drop_urls(&window, {QUrl::fromLocalFile(words), QUrl::fromLocalFile(longest_real)});
    // No path that is listed holds such a run; any other line may.
    window.log("ドロップ: " + overlong);
    drop_urls(&window, {QUrl::fromLocalFile(words)});
    const QTextDocument *log = window.findChild<QTextEdit *>("log_box")->document();
    QCOMPARE(raw_text(window, "log_box"), "ドロップ: " + words + "\nドロップ: " + longest_real + "\nドロップ: " + overlong
                                              + "\nドロップ: " + words);
    log->size();   // lays the text out
    QVERIFY(log->findBlockByNumber(0).layout()->lineCount() > 1);
    QVERIFY(log->findBlockByNumber(1).layout()->lineCount() > 1);
    QCOMPARE(log->findBlockByNumber(2).layout()->lineCount(), 1);
    QVERIFY(log->findBlockByNumber(3).layout()->lineCount() > 1);

    // A batch big enough to replace the whole text keeps it so.
    QList<QUrl> more;
    for (int i = 0; i < 1200; ++i)
        more << QUrl::fromLocalFile(dir.path() + QString("/more%1.txt").arg(i));
    drop_urls(&window, more);
    QCOMPARE(log->blockCount(), 4 + more.size());
    log->size();
    QCOMPARE(log->findBlockByNumber(2).layout()->lineCount(), 1);
}

QTEST_MAIN(tst_ListAndLog)
#include "tst_listandlog.moc"
