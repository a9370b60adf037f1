/*
 * Drives a ConverterApp window through drops, pastes, key presses and accessibility queries, then
 * checks what its two read-only text areas, paths_box and log_box, hold. A drop or paste of local
 * file URLs adds each path as one line of the list and a "ドロップ: " line to the log. Web links and
 * other hosts' files are left out without a log line, while paths too long to open or spelling no
 * place get a "スキップ" log line instead. Names that could break a line or are not UTF-8 are shown
 * escaped. All tests share the one QTemporaryDir member, which file() fills with one-byte files;
 * paths that need not exist are built from dir.path() directly.
 */
#include "converterapp.h"
#include "testutil.h"

#include <QAccessible>
#include <QClipboard>
#include <QDragEnterEvent>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QTextEdit>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <memory>

#include <sys/stat.h>
#include <unistd.h>

using namespace testutil;

namespace {

// The text as the document holds it, blocks joined by "\n": toPlainText()
// would itself turn U+00A0 into a space and frame marks into line breaks.
QString raw_text(const ConverterApp &window, const char *name)
{
    const QTextDocument *document = window.findChild<QTextEdit *>(QLatin1String(name))->document();
    // Only block ends are mapped; any other special character stays as stored, which lets the
    // escape rows see exactly what each block holds.
    return document->toRawText().replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
}

int block_count(const ConverterApp &window, const char *name)
{
    // Each listed path or log entry is meant to be one block, so this count is the number of
    // entries.
    return window.findChild<QTextEdit *>(QLatin1String(name))->document()->blockCount();
}

// Pastes the text/uri-list list into window with Ctrl+V, or drops it there;
// false where the window never became active.
bool add_uri_list(ConverterApp &window, const QByteArray &list, bool pasted)
{
    // A drop needs no shown window; a paste does, because the key is delivered to the focus
    // widget, which exists only once the window is active.
    if (!pasted) {
        drop_uri_list(&window, list);
        return true;
    }
    // The clipboard takes ownership of mime, so it is not deleted here.
    auto *mime = new QMimeData;
    mime->setData("text/uri-list", list);
    QGuiApplication::clipboard()->setMimeData(mime);
    window.show();
    if (!QTest::qWaitForWindowActive(&window))
        return false;
    // The key goes to whichever child holds focus, so the window must catch the paste coming from
    // its children.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_V, Qt::ControlModifier);
    return true;
}

// A folder part of length bytes in folder, of components of 'f' as long as they can be.
QString folder_of_length(const QString &folder, int length)
{
    QString path = folder;
    // Each step adds '/' and at most NAME_MAX 'f's without passing length: from "/tmp" (4 bytes)
    // towards 4095 with NAME_MAX 255, fifteen full components reach 4 + 15 × 256 = 3844, then '/'
    // and 250 'f's end at exactly 4095.
    while (path.size() < length)
        path += '/' + QString(std::min(NAME_MAX, length - path.size() - 1), 'f');
    return path;
}

} // namespace

class tst_Window : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void builds_the_window_as_designed();
    void drag_enter_accepts_only_urls_data();
    void drag_enter_accepts_only_urls();
    void drops_list_local_files_only_data();
    void drops_list_local_files_only();
    void drops_accumulate_and_repeat_in_the_log();
    void drops_over_the_text_areas_reach_the_window();
    void links_stay_unresolved();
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
    void paths_too_long_to_open_are_refused_data();
    void paths_too_long_to_open_are_refused();
    void urls_that_spell_no_place_are_refused_data();
    void urls_that_spell_no_place_are_refused();
    void names_the_file_manager_replaced_are_found_data();
    void names_the_file_manager_replaced_are_found();
    void screen_readers_tell_the_areas_apart_data();
    void screen_readers_tell_the_areas_apart();
    void pasted_files_are_taken_as_dropped_data();
    void pasted_files_are_taken_as_dropped();
    void paste_reaches_the_window_from_every_widget_data();
    void paste_reaches_the_window_from_every_widget();
    void return_presses_the_focused_button();
    void keyboard_moves_a_caret_through_the_read_only_areas_data();
    void keyboard_moves_a_caret_through_the_read_only_areas();
    void screen_readers_read_a_wrapped_log_line_whole();

private:
    std::string file(const char *name);

    // QtTest creates the test object once, so this folder and the files file() writes into it last
    // through every test.
    QTemporaryDir dir;
};

void tst_Window::init()
{
    // init runs before each test; with no folder every path below would be meaningless.
    QVERIFY(dir.isValid());
}

std::string tst_Window::file(const char *name)
{
    const std::string path = dir.path().toStdString() + "/" + name;
    // One byte makes the path an existing regular file; calling this again for the same name
    // rewrites it.
    write_bytes(path, "x");
    return path;
}

void tst_Window::builds_the_window_as_designed()
{
    ConverterApp window;
    QCOMPARE(window.windowTitle(), QString("ペルノラ"));
    // Equal minimum and maximum sizes fix the window's size, which the resize below must not
    // change.
    QCOMPARE(window.minimumSize(), QSize(500, 350));
    QCOMPARE(window.maximumSize(), QSize(500, 350));
    QVERIFY(window.acceptDrops());

    QLayout *layout = window.layout();
    QVERIFY(qobject_cast<QVBoxLayout *>(layout));
    // Four items from top to bottom: label, list, button and log, checked by index.
    QCOMPARE(layout->count(), 4);
    auto *label = qobject_cast<QLabel *>(layout->itemAt(0)->widget());
    auto *paths = qobject_cast<QTextEdit *>(layout->itemAt(1)->widget());
    auto *button = qobject_cast<QPushButton *>(layout->itemAt(2)->widget());
    auto *log = qobject_cast<QTextEdit *>(layout->itemAt(3)->widget());
    QVERIFY(label && paths && button && log);
    QCOMPARE(label->text(), QString("ファイルをウィンドウにドロップしてください"));
    QCOMPARE(button->text(), QString("UTF-8に変換して保存"));
    // Every other test finds the areas by these object names.
    QCOMPARE(paths->objectName(), QString("paths_box"));
    QCOMPARE(log->objectName(), QString("log_box"));
    QVERIFY(paths->isReadOnly());
    QVERIFY(log->isReadOnly());

    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.resize(800, 600);
    QCOMPARE(window.size(), QSize(500, 350));
}

void tst_Window::drag_enter_accepts_only_urls_data()
{
    QTest::addColumn<bool>("urls");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("file-url") << true << true;
    QTest::newRow("plain-text") << false << false;
}

void tst_Window::drag_enter_accepts_only_urls()
{
    QFETCH(bool, urls);
    QFETCH(bool, accepted);

    ConverterApp window;
    QMimeData mime;
    if (urls)
        mime.setUrls({QUrl("file:///tmp/a.txt")});
    else
        mime.setText("/tmp/a.txt");
    QDragEnterEvent event(QPoint(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    // The event starts out ignored, so isAccepted() reports only what the window's handler
    // decided; the two rows differ only in the MIME content.
    event.ignore();
    QApplication::sendEvent(&window, &event);
    QCOMPARE(event.isAccepted(), accepted);
}

void tst_Window::drops_list_local_files_only_data()
{
    QTest::addColumn<QStringList>("dropped");   // local names, or full web links
    QTest::addColumn<QStringList>("listed");

    QTest::newRow("one") << QStringList{"a.txt"} << QStringList{"a.txt"};
    QTest::newRow("mixed-with-web") << QStringList{"a.txt", "https://example.com/b.txt", "c.txt"}
                                    << QStringList{"a.txt", "c.txt"};
    QTest::newRow("web-only") << QStringList{"https://example.com/b.txt", "ftp://example.com/c"} << QStringList{};
    QTest::newRow("twice-in-one-drop") << QStringList{"a.txt", "a.txt"} << QStringList{"a.txt", "a.txt"};
    QTest::newRow("directory") << QStringList{"sub"} << QStringList{"sub"};
}

void tst_Window::drops_list_local_files_only()
{
    QFETCH(QStringList, dropped);
    QFETCH(QStringList, listed);

    // sub exists so that the directory row shows a folder is listed like a file rather than
    // filtered out.
    QDir(dir.path()).mkdir("sub");
    const QString base = dir.path() + "/";
    QList<QUrl> urls;
    for (const QString &name : dropped)
        urls << (name.contains("://") ? QUrl(name) : QUrl::fromLocalFile(base + name));

    ConverterApp window;
    QVERIFY(!drop_urls(&window, urls));

    QStringList lines, logged;
    for (const QString &name : listed) {
        lines << base + name;
        logged << "ドロップ: " + base + name;
    }
    // A name dropped twice in one drop is listed and logged twice, and web links leave no line in
    // either area.
    QCOMPARE(plain_text(window, "paths_box"), lines.join('\n'));
    QCOMPARE(plain_text(window, "log_box"), logged.join('\n'));
}

void tst_Window::drops_accumulate_and_repeat_in_the_log()
{
    const QString a = QString::fromStdString(file("a.txt"));
    const QString b = QString::fromStdString(file("b.txt"));

    ConverterApp window;
    drop_urls(&window, {QUrl::fromLocalFile(a)});
    drop_urls(&window, {QUrl::fromLocalFile(b), QUrl::fromLocalFile(a)});
    // a is not listed a second time, though the log repeats it: two list lines against three log
    // lines.
    QCOMPARE(plain_text(window, "paths_box"), a + "\n" + b);
    QCOMPARE(plain_text(window, "log_box"),
             "ドロップ: " + a + "\nドロップ: " + b + "\nドロップ: " + a);
}

void tst_Window::drops_over_the_text_areas_reach_the_window()
{
    const QString a = QString::fromStdString(file("a.txt"));
    const QString b = QString::fromStdString(file("b.txt"));

    ConverterApp window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Each drop is aimed at a text area's viewport instead of the window, and both paths must
    // still be listed, in order.
    drop_urls(window.findChild<QTextEdit *>("paths_box")->viewport(), {QUrl::fromLocalFile(a)});
    drop_urls(window.findChild<QTextEdit *>("log_box")->viewport(), {QUrl::fromLocalFile(b)});
    QCOMPARE(plain_text(window, "paths_box"), a + "\n" + b);
}

void tst_Window::links_stay_unresolved()
{
    const std::string target = file("target.txt");
    const std::string link = dir.path().toStdString() + "/link.txt";
    QVERIFY(symlink(target.c_str(), link.c_str()) == 0);

    ConverterApp window;
    drop_urls(&window, {QUrl::fromLocalFile(QString::fromStdString(link))});
    // The listed path is the link's own, not that of its target.
    QCOMPARE(plain_text(window, "paths_box"), QString::fromStdString(link));
}

void tst_Window::log_shows_markup_as_text()
{
    ConverterApp window;
    window.log("<b>bold</b> &amp;");
    // The tags and the entity must come out literally, so log() must not pass its text through a
    // rich-text parser.
    QCOMPARE(plain_text(window, "log_box"), QString("<b>bold</b> &amp;"));
}

void tst_Window::log_view_follows_the_end_unless_scrolled_away_data()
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
void tst_Window::log_view_follows_the_end_unless_scrolled_away()
{
    QFETCH(int, dropped);
    QFETCH(bool, scrolled_up);
    ConverterApp window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QScrollBar *scroll = window.findChild<QTextEdit *>("log_box")->verticalScrollBar();
    QList<QUrl> urls;
    QStringList expected;
    // 20 + dropped URLs: the first 20 give the log a scroll range, and the rest form the drop
    // under test.
    for (int i = 0; i < 20 + dropped; ++i) {
        urls << QUrl::fromLocalFile(dir.path() + QString("/file%1.txt").arg(i));
        expected << "ドロップ: " + urls.last().toLocalFile();
    }
    drop_urls(&window, urls.mid(0, 20));
    // Without a scroll range, the scrolled_up rows could not tell following the end from staying
    // put.
    QVERIFY(scroll->maximum() > 0);
    if (scrolled_up)
        scroll->setValue(0);
    drop_urls(&window, urls.mid(20));
    QCOMPARE(plain_text(window, "log_box"), expected.join('\n'));
    // One block per entry shows that no line was split or merged, even when the whole text is
    // replaced.
    QCOMPARE(window.findChild<QTextEdit *>("log_box")->document()->blockCount(), expected.size());
    if (scrolled_up)
        QCOMPARE(scroll->value(), 0);
    else
        QTRY_VERIFY(scroll->maximum() > 100 && scroll->value() == scroll->maximum());
}

void tst_Window::text_areas_keep_no_undo_history()
{
    ConverterApp window;
    drop_urls(&window, {QUrl::fromLocalFile(QString::fromStdString(file("a.txt")))});
    for (const char *name : {"paths_box", "log_box"}) {
        const QTextEdit *area = window.findChild<QTextEdit *>(name);
        QVERIFY(!area->isUndoRedoEnabled());
        // Checked after a drop has written text, so the program's own appends must leave no undo
        // steps behind.
        QCOMPARE(area->document()->availableUndoSteps(), 0);
    }
}

void tst_Window::text_area_menus_are_in_japanese_data()
{
    QTest::addColumn<QString>("area");
    QTest::newRow("list") << "paths_box";
    QTest::newRow("log") << "log_box";
}

// The tests run under C.UTF-8: Qt's words must be Japanese whatever the locale.
void tst_Window::text_area_menus_are_in_japanese()
{
    QFETCH(QString, area);
    ConverterApp window;
    // createStandardContextMenu hands the caller the menu, hence the unique_ptr.
    const std::unique_ptr<QMenu> menu(window.findChild<QTextEdit *>(area)->createStandardContextMenu());
    QStringList words;
    for (const QAction *action : menu->actions()) {
        if (!action->isSeparator())
            words << action->text().section(QLatin1Char('\t'), 0, 0);
    }
    // The read-only areas offer just these two entries, in this order.
    QCOMPARE(words, QStringList({"コピー(&C)", "すべてを選択"}));
}

void tst_Window::shown_names_survive_later_drops_data()
{
    QTest::addColumn<int>("later");   // files dropped at once after the first two drops
    QTest::newRow("one-more") << 1;
    // So many log lines at once replace the log's whole text.
    QTest::newRow("batch-past-1000") << 1200;
}

void tst_Window::shown_names_survive_later_drops()
{
    QFETCH(int, later);
    // A no-break space in the name must stay U+00A0 in the stored text, which is why raw_text is
    // used instead of toPlainText.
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
    // The later batch must not rewrite the earlier lines; with 1200 files the log is replaced
    // whole and must still begin with the name as dropped.
    drop_urls(&window, more);

    QCOMPARE(raw_text(window, "paths_box"), listed.join('\n'));
    QCOMPARE(raw_text(window, "log_box").section('\n', 0, 0), "ドロップ: " + nbsp);
    // 2 + later blocks: 3 for the one-more row and 1202 for the batch row.
    QCOMPARE(block_count(window, "log_box"), listed.size());
}

void tst_Window::each_name_is_one_line_data()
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
void tst_Window::each_name_is_one_line()
{
    QFETCH(QByteArray, name);
    QFETCH(QString, shown);

    ConverterApp window;
    // The URL is built from the raw bytes, so the name reaches the window as the file system would
    // hold it, not as valid UTF-8.
    drop_urls(&window, {file_url(dir.path().toStdString() + "/" + name.toStdString())});
    QCOMPARE(raw_text(window, "paths_box"), dir.path() + "/" + shown);
    QCOMPARE(raw_text(window, "log_box"), "ドロップ: " + dir.path() + "/" + shown);
    // A single block in each area shows that no character of the name ended a block.
    QCOMPARE(block_count(window, "paths_box"), 1);
    QCOMPARE(block_count(window, "log_box"), 1);
}

// The window is narrow: a path that wraps would show its tail as a line of
// its own, and a tail such as "/tmp/evil.txt" reads like another listed file.
// The log may wrap: each of its lines starts with a word of its own.
void tst_Window::a_long_name_keeps_to_one_line_in_the_list()
{
    ConverterApp window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // The name holds spaces, so ordinary wrapping would break it between words.
    drop_urls(&window, {file_url(file("quarterly report for the board meeting of the directors in May.txt"))});
    const QTextDocument *document = window.findChild<QTextEdit *>(QStringLiteral("paths_box"))->document();
    document->size();   // lays the text out
    // The list's only block must have been laid out as one line.
    QCOMPARE(document->firstBlock().layout()->lineCount(), 1);
}

// Wrapping a run without a break opportunity costs the square of its length;
// a run no path can give is laid out on one line instead, and the log's other
// lines still wrap.
void tst_Window::a_name_with_no_break_for_pages_stays_on_one_log_line()
{
    // The longest path that can be opened: a folder part of PATH_MAX - 1 bytes and a name of NAME_MAX.
    const QString longest_real = folder_of_length(dir.path(), PATH_MAX - 1) + '/' + QString(NAME_MAX, 'x');
    // 4 × PATH_MAX + 1 'y's with no space or slash after "/tmp/": longer than anything a drop
    // could list, and with no break opportunity.
    const QString overlong = "/tmp/" + QString(4 * PATH_MAX + 1, 'y');
    // Spaces every few letters let this line wrap normally.
    const QString words = dir.path() + "/" + QString("quarterly report for the board ").repeated(6) + ".txt";
    ConverterApp window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // longest_real's slashes give break points, so even the longest path that can be opened still
    // wraps.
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
    // Block 2 is the overlong run and stays one line, while its neighbours wrap.
    QCOMPARE(log->findBlockByNumber(2).layout()->lineCount(), 1);
    QVERIFY(log->findBlockByNumber(3).layout()->lineCount() > 1);

    // A batch big enough to replace the whole text keeps it so.
    QList<QUrl> more;
    for (int i = 0; i < 1200; ++i)
        more << QUrl::fromLocalFile(dir.path() + QString("/more%1.txt").arg(i));
    drop_urls(&window, more);
    // 4 + 1200 = 1204 blocks: one log line for each dropped file.
    QCOMPARE(log->blockCount(), 4 + more.size());
    log->size();
    // After the whole text is replaced, the overlong line is still kept from wrapping.
    QCOMPARE(log->findBlockByNumber(2).layout()->lineCount(), 1);
}

void tst_Window::paths_too_long_to_open_are_refused_data()
{
    QTest::addColumn<QByteArray>("list");       // the text/uri-list
    QTest::addColumn<bool>("pasted");           // or dropped
    QTest::addColumn<QStringList>("listed");
    QTest::addColumn<QStringList>("logged");

    // The rows pin down the rule: a folder part of at most PATH_MAX - 1 bytes and names of at most
    // NAME_MAX bytes each are accepted, and one byte more of either is refused.
    const QString longest_folder = folder_of_length("/tmp", PATH_MAX - 1);
    const QString too_long_folder = folder_of_length("/tmp", PATH_MAX);
    const QString name(NAME_MAX, 'n');
    const QString too_long_name(NAME_MAX + 1, 'n');
    // Each %E6%97%A5 escapes three bytes, so 85 of them make 255 bytes; the limit counts decoded
    // bytes, not the 765 characters of escaped text.
    const QByteArray day_85 = QByteArray("%E6%97%A5").repeated(85);   // 日, NAME_MAX bytes
    QTest::newRow("longest that can be opened")
        << QUrl::fromLocalFile(longest_folder + '/' + name).toEncoded() + "\r\n" << false
        << QStringList{longest_folder + '/' + name} << QStringList{"ドロップ: " + longest_folder + '/' + name};
    QTest::newRow("name longer than NAME_MAX")
        << "file:///tmp/" + too_long_name.toLatin1() + "/a.txt\r\n" << false << QStringList{}
        << QStringList{"スキップ（名前が長すぎます）: /tmp/" + too_long_name + "/a.txt"};
    QTest::newRow("escaped name of NAME_MAX bytes")
        << "file:///tmp/" + day_85 + "\r\n" << false << QStringList{"/tmp/" + QString("日").repeated(85)}
        << QStringList{"ドロップ: /tmp/" + QString("日").repeated(85)};
    QTest::newRow("escaped name longer than NAME_MAX")
        << "file:///tmp/" + day_85 + "%E6%97%A5\r\n" << false << QStringList{}
        << QStringList{"スキップ（名前が長すぎます）: /tmp/" + QString("日").repeated(86)};
    // Shown by its first 1,024 bytes.
    QTest::newRow("folder part of PATH_MAX bytes")
        << QUrl::fromLocalFile(too_long_folder + "/a.txt").toEncoded() << false << QStringList{}
        << QStringList{"スキップ（名前が長すぎます）: " + too_long_folder.left(1024) + "…"};
    // Refused paths are shown cut to their first 1,024 bytes plus an ellipsis: "/tmp/" takes 5,
    // which leaves 1019 'x's.
    QTest::newRow("4 MiB") << "file:///tmp/" + QByteArray(4 << 20, 'x') << false << QStringList{}
                           << QStringList{"スキップ（名前が長すぎます）: /tmp/" + QString(1019, 'x') + "…"};
    // "/tmp/" and 1018 'x's make 1023 bytes; the next character takes three bytes and would pass
    // 1024, so the cut falls before it and not inside it.
    QTest::newRow("cut before a character") << "file:///tmp/" + QByteArray(1018, 'x') + "%E6%97%A5" << false
                                            << QStringList{}
                                            << QStringList{"スキップ（名前が長すぎます）: /tmp/" + QString(1018, 'x') + "…"};
    QTest::newRow("between others")
        << "file:///tmp/a.txt\r\nfile://localhost/tmp/" + too_long_name.toLatin1() + "\r\nfile:///tmp/b.txt\r\n" << false
        << QStringList{"/tmp/a.txt", "/tmp/b.txt"}
        << QStringList{"ドロップ: /tmp/a.txt", "スキップ（名前が長すぎます）: /tmp/" + too_long_name, "ドロップ: /tmp/b.txt"};
    // Web links and other hosts' files leave no log line at all, even at 4 MiB.
    QTest::newRow("web link") << "https://example.com/" + QByteArray(4 << 20, 'x') << false << QStringList{}
                              << QStringList{};
    QTest::newRow("another host's") << "file://server/" + too_long_name.toLatin1() << false << QStringList{}
                                    << QStringList{};
    // The same refusal holds when the list arrives by Ctrl+V.
    QTest::newRow("pasted") << "file:///tmp/" + too_long_name.toLatin1() + "\r\n" << true << QStringList{}
                            << QStringList{"スキップ（名前が長すぎます）: /tmp/" + too_long_name};
}

// No file can have such a path, and parsing and showing megabytes of one
// would take seconds: it is refused, with one line, before it is listed.
void tst_Window::paths_too_long_to_open_are_refused()
{
    QFETCH(QByteArray, list);
    QFETCH(bool, pasted);
    QFETCH(QStringList, listed);
    QFETCH(QStringList, logged);

    ConverterApp window;
    QVERIFY(add_uri_list(window, list, pasted));
    QCOMPARE(raw_text(window, "paths_box"), listed.join('\n'));
    QCOMPARE(raw_text(window, "log_box"), logged.join('\n'));
}

void tst_Window::urls_that_spell_no_place_are_refused_data()
{
    QTest::addColumn<QByteArray>("list");   // the text/uri-list
    QTest::addColumn<QStringList>("listed");
    QTest::addColumn<QStringList>("logged");

    // Refused entries are logged by the URL text as given, since they spell no path to show.
    const QString refused = "スキップ（ファイルの場所として読めません）: ";
    // Resolved, it would be a file of the folder the program was started in.
    QTest::newRow("relative") << QByteArray("file:tmp/a/p.txt") << QStringList{} << QStringList{refused + "file:tmp/a/p.txt"};
    // No name holds a "/": decoded, it would name another file.
    QTest::newRow("slash-inside-a-name") << QByteArray("file:///tmp/d/x2%2Fy") << QStringList{}
                                         << QStringList{refused + "file:///tmp/d/x2%2Fy"};
    // The escaped slash is caught in either letter case.
    QTest::newRow("slash-in-small-letters") << QByteArray("file:///tmp/d/x2%2fy") << QStringList{}
                                            << QStringList{refused + "file:///tmp/d/x2%2fy"};
    // A refused entry does not keep the entry before it from being listed.
    QTest::newRow("beside-a-place") << QByteArray("file:///tmp/ok.txt\r\nfile:p.txt\r\n") << QStringList{"/tmp/ok.txt"}
                                    << QStringList{"ドロップ: /tmp/ok.txt", refused + "file:p.txt"};
    // %25 decodes to a literal '%', so the name becomes a%2Fb, which holds no slash and is
    // accepted.
    QTest::newRow("percent-spelt-as-itself") << QByteArray("file:///tmp/a%252Fb") << QStringList{"/tmp/a%2Fb"}
                                             << QStringList{"ドロップ: /tmp/a%2Fb"};
}

void tst_Window::urls_that_spell_no_place_are_refused()
{
    QFETCH(QByteArray, list);
    QFETCH(QStringList, listed);
    QFETCH(QStringList, logged);

    ConverterApp window;
    drop_uri_list(&window, list);
    QCOMPARE(raw_text(window, "paths_box"), listed.join('\n'));
    QCOMPARE(raw_text(window, "log_box"), logged.join('\n'));
}

void tst_Window::names_the_file_manager_replaced_are_found_data()
{
    QTest::addColumn<QByteArrayList>("files");   // made in the test folder
    QTest::addColumn<QByteArray>("dropped");     // the escaped path in the test folder, as the file manager gives it
    QTest::addColumn<bool>("pasted");            // or dropped
    QTest::addColumn<QString>("listed");         // in the test folder

    // Each %EF%BF%BD is one escaped U+FFFD, and each byte of a name that is not UTF-8 arrives as
    // one of them.
    const QByteArray replaced = "%EF%BF%BD";
    // 日報 and 報 in Shift_JIS
    QTest::newRow("one reads so") << QByteArrayList{"\x93\xFA\x95\xF1.txt", "x.txt"} << replaced.repeated(4) + ".txt"
                                  << false << "\\[Shift_JIS]日報.txt";
    QTest::newRow("pasted") << QByteArrayList{"\x93\xFA\x95\xF1.txt"} << replaced.repeated(4) + ".txt" << true
                            << "\\[Shift_JIS]日報.txt";
    QTest::newRow("its folder too") << QByteArrayList{"\x93\xFA\x95\xF1/\x95\xF1.txt"}
                                    << replaced.repeated(4) + "/" + replaced.repeated(2) + ".txt" << false
                                    << "\\[Shift_JIS]日報/\\[Shift_JIS]報.txt";
    // Each byte that is not UTF-8 is one U+FFFD.
    QTest::newRow("latin-1") << QByteArrayList{"r\xE9sum\xE9.txt"} << "r" + replaced + "sum" + replaced + ".txt" << false
                             << "r\\xE9sum\\xE9.txt";
    // Where the count of replaced bytes matches no file, or more than one file, the path is listed
    // with U+FFFD as given.
    QTest::newRow("a byte too few") << QByteArrayList{"\x93\xFA\x95.txt"} << replaced.repeated(4) + ".txt" << false
                                    << "����.txt";
    QTest::newRow("several read so") << QByteArrayList{"\x93\xFA.txt", "\x95\xF1.txt"} << replaced.repeated(2) + ".txt"
                                     << false << "��.txt";
    QTest::newRow("none reads so") << QByteArrayList{} << replaced + ".txt" << false << "�.txt";
    // A file really named with U+FFFD sits beside one that would match by replacement; the listed
    // path keeps U+FFFD as given.
    QTest::newRow("the name itself holds U+FFFD") << QByteArrayList{"\xEF\xBF\xBD.txt", "\x93.txt"} << replaced + ".txt"
                                                  << false << "�.txt";
}

// KDE's Dolphin gives U+FFFD for each byte of a name that is not UTF-8, in
// every format it offers; the one file of the folder whose name reads so is
// the one dropped.
void tst_Window::names_the_file_manager_replaced_are_found()
{
    QFETCH(QByteArrayList, files);
    QFETCH(QByteArray, dropped);
    QFETCH(bool, pasted);
    QFETCH(QString, listed);

    QTemporaryDir folder;
    const std::string base = folder.path().toStdString();
    // QTemporaryDir cannot remove names that are not UTF-8; the file system's own bytes can.
    const std::unique_ptr<const std::string, void (*)(const std::string *)> removed(
        &base, [](const std::string *path) { std::filesystem::remove_all(*path); });
    for (const QByteArray &file : files) {
        // The part before the first '/' is made as a folder first, so that the file can be written
        // inside it.
        if (file.contains('/'))
            QCOMPARE(mkdir((base + "/" + file.left(file.indexOf('/')).toStdString()).c_str(), 0755), 0);
        write_bytes(base + "/" + file.toStdString(), "x");
    }
    // The folder's URL is escaped by Qt and the dropped part is appended as given, so the list
    // carries the replacement escapes unchanged.
    const QByteArray list = QUrl::fromLocalFile(folder.path()).toEncoded() + "/" + dropped + "\r\n";
    ConverterApp window;
    QVERIFY(add_uri_list(window, list, pasted));
    QCOMPARE(raw_text(window, "paths_box"), folder.path() + "/" + listed);
    QCOMPARE(raw_text(window, "log_box"), "ドロップ: " + folder.path() + "/" + listed);
}

void tst_Window::screen_readers_tell_the_areas_apart_data()
{
    QTest::addColumn<QString>("object");   // empty for the window itself
    QTest::addColumn<int>("role");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("description");
    QTest::newRow("window") << QString() << int(QAccessible::Window) << "ペルノラ"
                            << "ドロップしたテキストファイルを UTF-8 に変換したコピーとして保存します";
    QTest::newRow("paths_box") << "paths_box" << int(QAccessible::EditableText) << "ファイル一覧"
                               << "ドロップしたファイルの一覧です。1 行に 1 つのファイルが表示されます。";
    QTest::newRow("convert_button") << "convert_button" << int(QAccessible::Button) << "UTF-8に変換して保存"
                                    << "一覧のファイルをすべて UTF-8 に変換し、元のファイルと同じフォルダーに「変換後-」で始まる"
                                       "名前のコピーとして保存します。元のファイルは変わりません。";
    QTest::newRow("log_box") << "log_box" << int(QAccessible::EditableText) << "ログ"
                             << "ドロップと変換の記録です。1 件ごとに 1 行が加わります。";
}

void tst_Window::screen_readers_tell_the_areas_apart()
{
    QFETCH(QString, object);
    QFETCH(int, role);
    QFETCH(QString, name);
    QFETCH(QString, description);

    ConverterApp window;
    QWidget *widget = object.isEmpty() ? &window : window.findChild<QWidget *>(object);
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(widget);
    QVERIFY(accessible);
    // Both text areas share the EditableText role, so only their names and descriptions tell them
    // apart.
    QCOMPARE(int(accessible->role()), role);
    QCOMPARE(accessible->text(QAccessible::Name), name);
    QCOMPARE(accessible->text(QAccessible::Description), description);
}

void tst_Window::pasted_files_are_taken_as_dropped_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QByteArray>("copied");   // "{dir}" stands for the test folder's URL
    QTest::addColumn<QStringList>("listed");

    QTest::newRow("uri-list") << "text/uri-list" << QByteArray("{dir}/a.txt\r\n{dir}/sub\r\n") << QStringList{"a.txt", "sub"};
    QTest::newRow("uri-list-with-web-and-other-host")
        << "text/uri-list" << QByteArray("https://example.com/b.txt\r\nfile://server/c.txt\r\n{dir}/a.txt\r\n")
        << QStringList{"a.txt"};
    // The payload starts with copy or cut, then one URL per line; a file named twice stays twice.
    QTest::newRow("gnome-copy") << "x-special/gnome-copied-files" << QByteArray("copy\n{dir}/a.txt\n{dir}/a.txt")
                                << QStringList{"a.txt", "a.txt"};
    // cut is handled like copy here, and the escaped name is matched and shown as it would be for
    // a drop.
    QTest::newRow("gnome-cut-shift_jis-name") << "x-special/gnome-copied-files"
                                              << QByteArray("cut\n{dir}/%95%F1.txt\n") << QStringList{"\\[Shift_JIS]報.txt"};
    // Without its first line, the list's first file is not lost.
    QTest::newRow("gnome-without-copy-or-cut") << "x-special/gnome-copied-files" << QByteArray("{dir}/a.txt\n{dir}/b.txt")
                                               << QStringList{"a.txt", "b.txt"};
    // Plain text that happens to hold a file URL is not taken as a file.
    QTest::newRow("plain-text") << "text/plain" << QByteArray("{dir}/a.txt") << QStringList{};
}

// What a file manager's Ctrl+C leaves on the clipboard, pasted with Ctrl+V,
// lists and logs the same as the same files dropped.
void tst_Window::pasted_files_are_taken_as_dropped()
{
    QFETCH(QString, format);
    QFETCH(QByteArray, copied);
    QFETCH(QStringList, listed);

    auto *mime = new QMimeData;
    mime->setData(format, copied.replace("{dir}", QUrl::fromLocalFile(dir.path()).toEncoded()));
    QGuiApplication::clipboard()->setMimeData(mime);

    ConverterApp window;
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_V, Qt::ControlModifier);

    QStringList lines, logged;
    for (const QString &name : listed) {
        lines << dir.path() + "/" + name;
        logged << "ドロップ: " + dir.path() + "/" + name;
    }
    QCOMPARE(plain_text(window, "paths_box"), lines.join('\n'));
    QCOMPARE(plain_text(window, "log_box"), logged.join('\n'));
}

void tst_Window::paste_reaches_the_window_from_every_widget_data()
{
    QTest::addColumn<QString>("focused");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    // Every focusable child is tried with both the Ctrl+V and Shift+Insert paste keys.
    for (const char *name : {"paths_box", "convert_button", "log_box"}) {
        QTest::addRow("%s-ctrl-v", name) << name << int(Qt::Key_V) << int(Qt::ControlModifier);
        QTest::addRow("%s-shift-insert", name) << name << int(Qt::Key_Insert) << int(Qt::ShiftModifier);
    }
}

void tst_Window::paste_reaches_the_window_from_every_widget()
{
    QFETCH(QString, focused);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    const QString a = QString::fromStdString(file("a.txt"));
    auto *mime = new QMimeData;
    mime->setUrls({QUrl::fromLocalFile(a)});
    QGuiApplication::clipboard()->setMimeData(mime);

    ConverterApp window;
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QWidget *widget = window.findChild<QWidget *>(focused);
    // Focus is moved to the named child so that the key reaches that child first.
    widget->setFocus();
    QTest::keyClick(widget, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(plain_text(window, "paths_box"), a);
    QCOMPARE(plain_text(window, "log_box"), "ドロップ: " + a);
}

void tst_Window::return_presses_the_focused_button()
{
    ConverterApp window;
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    auto *button = window.findChild<QPushButton *>("convert_button");
    button->setFocus();
    // With nothing listed, pressing Return on the focused button must bring up a box titled 情報.
    const BoxSeen seen = close_boxes_during([button] { QTest::keyClick(button, Qt::Key_Return); });
    QCOMPARE(seen.title, QString("情報"));
}

void tst_Window::keyboard_moves_a_caret_through_the_read_only_areas_data()
{
    QTest::addColumn<QString>("area");
    QTest::newRow("paths_box") << "paths_box";
    QTest::newRow("log_box") << "log_box";
}

void tst_Window::keyboard_moves_a_caret_through_the_read_only_areas()
{
    QFETCH(QString, area);
    QList<QUrl> urls;
    // 40 lines are more than fit in either area, so PageDown moves by a page rather than to the
    // end.
    for (int i = 0; i < 40; ++i)
        urls << QUrl::fromLocalFile(dir.path() + QString("/file%1.txt").arg(i));
    ConverterApp window;
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    drop_urls(&window, urls);
    auto *text = window.findChild<QTextEdit *>(area);
    text->setFocus();
    QAccessibleTextInterface *accessible = QAccessible::queryAccessibleInterface(text)->textInterface();
    // The accessible text interface must follow the caret; this is checked below against the start
    // of block 2.
    QVERIFY(accessible);

    QTest::keyClick(text, Qt::Key_Home, Qt::ControlModifier);
    QCOMPARE(text->textCursor().blockNumber(), 0);
    QTest::keyClick(text, Qt::Key_Down);
    QTest::keyClick(text, Qt::Key_Down);
    QCOMPARE(text->textCursor().blockNumber(), 2);
    QCOMPARE(accessible->cursorPosition(), text->document()->findBlockByNumber(2).position());
    QTest::keyClick(text, Qt::Key_PageDown);
    // Ctrl+Home and two Downs reach block 2; PageDown must go past block 4, showing that a page
    // spans several lines.
    QVERIFY(text->textCursor().blockNumber() > 4);
    QTest::keyClick(text, Qt::Key_Up);
    QTest::keyClick(text, Qt::Key_End, Qt::ControlModifier);
    QCOMPARE(text->textCursor().blockNumber(), urls.size() - 1);
    // Typing must leave the read-only area as it was: same block count, and no line gains an 'x'.
    QTest::keyClick(text, Qt::Key_X);
    QVERIFY(text->isReadOnly());
    QCOMPARE(text->document()->blockCount(), urls.size());
    QVERIFY(!text->toPlainText().contains("x\n") && !text->toPlainText().endsWith('x'));
}

// The log wraps a long line on screen; a screen reader reads it whole, as one line.
void tst_Window::screen_readers_read_a_wrapped_log_line_whole()
{
    const QString longer = dir.path() + "/" + QString("quarterly report for the board ").repeated(6) + ".txt";
    const QString other = dir.path() + "/b.txt";
    ConverterApp window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    drop_urls(&window, {QUrl::fromLocalFile(other), QUrl::fromLocalFile(longer), QUrl::fromLocalFile(other)});
    auto *log = window.findChild<QTextEdit *>("log_box");
    // The long line must really wrap on screen, or the line checks below would prove nothing.
    QVERIFY(log->document()->findBlockByNumber(1).layout()->lineCount() > 1);

    QAccessibleTextInterface *accessible = QAccessible::queryAccessibleInterface(log)->textInterface();
    const QString first = "ドロップ: " + other + "\n";
    const QString line = "ドロップ: " + longer + "\n";
    int start = -1, end = -1;
    // Offsets count from the start of the text: past first, which includes its '\n', and 10 short
    // of the long line's end.
    const int inside = first.size() + line.size() - 10;   // on the wrapped line's last part
    // LineBoundary gives the whole block with its '\n', not the screen line: start at
    // first.size(), end at first.size() + line.size().
    QCOMPARE(accessible->textAtOffset(inside, QAccessible::LineBoundary, &start, &end), line);
    QCOMPARE(start, first.size());
    QCOMPARE(end, first.size() + line.size());
    start = end = -1;
    // The next line is the last entry, which has no '\n' because the text ends there.
    QCOMPARE(accessible->textAfterOffset(inside, QAccessible::LineBoundary, &start, &end), "ドロップ: " + other);
    start = end = -1;
    QCOMPARE(accessible->textBeforeOffset(inside, QAccessible::LineBoundary, &start, &end), first);
    // Three lines, the last without its '\n': first.size() + line.size() + first.size() - 1.
    QCOMPARE(accessible->characterCount(), first.size() + line.size() + first.size() - 1);
}

QTEST_MAIN(tst_Window)
#include "tst_window.moc"
