/*
 * Tests the converter window through the keyboard and Qt's accessibility interfaces. Each test
 * builds its own window; those that use focus or layout show it and wait for it first. Files are
 * dropped in with the testutil helpers, and the tests then read back roles, names, descriptions,
 * caret positions and line boundaries. Dropped paths point into a temporary folder but are never
 * created, because only the listing and the log lines a drop adds are examined.
 */
#include "converterapp.h"
#include "testutil.h"

#include <QAccessible>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>
#include <QTextLayout>

using namespace testutil;

// The window without a mouse and through a screen reader: the keyboard and
// what the accessibility interfaces tell.
class tst_Accessibility : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void screen_readers_tell_the_areas_apart_data();
    void screen_readers_tell_the_areas_apart();
    void return_presses_the_focused_button();
    void keyboard_moves_a_caret_through_the_read_only_areas_data();
    void keyboard_moves_a_caret_through_the_read_only_areas();
    void screen_readers_read_a_wrapped_log_line_whole();

private:
    // Made once with the test object, so every test function shares the same folder; init only
    // checks that it could be created.
    QTemporaryDir dir;
};

void tst_Accessibility::init()
{
    QVERIFY(dir.isValid());
}

void tst_Accessibility::screen_readers_tell_the_areas_apart_data()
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

void tst_Accessibility::screen_readers_tell_the_areas_apart()
{
    QFETCH(QString, object);
    QFETCH(int, role);
    QFETCH(QString, name);
    QFETCH(QString, description);

    ConverterApp window;
    // An empty name picks the window; otherwise the child is found by object name, and the QVERIFY
    // below catches a missing accessibility interface.
    QWidget *widget = object.isEmpty() ? &window : window.findChild<QWidget *>(object);
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(widget);
    QVERIFY(accessible);
    QCOMPARE(int(accessible->role()), role);
    QCOMPARE(accessible->text(QAccessible::Name), name);
    QCOMPARE(accessible->text(QAccessible::Description), description);
}

void tst_Accessibility::return_presses_the_focused_button()
{
    ConverterApp window;
    window.show();
    // Key clicks reach the button only once the window is active.
    QVERIFY(QTest::qWaitForWindowActive(&window));
    auto *button = window.findChild<QPushButton *>("convert_button");
    button->setFocus();
    // In a window with nothing dropped, pressing the button brings up the same box as an empty
    // list, so its title proves Return pressed the button.
    const BoxSeen seen = close_boxes_during([button] { QTest::keyClick(button, Qt::Key_Return); });
    QCOMPARE(seen.title, QString("情報"));
}

void tst_Accessibility::keyboard_moves_a_caret_through_the_read_only_areas_data()
{
    QTest::addColumn<QString>("area");
    QTest::newRow("paths_box") << "paths_box";
    QTest::newRow("log_box") << "log_box";
}

void tst_Accessibility::keyboard_moves_a_caret_through_the_read_only_areas()
{
    QFETCH(QString, area);
    QList<QUrl> urls;
    // Forty drops, each adding one block to both areas, make a list taller than the view, so
    // PageDown has to move past more than a few lines.
    for (int i = 0; i < 40; ++i)
        urls << QUrl::fromLocalFile(dir.path() + QString("/file%1.txt").arg(i));
    ConverterApp window;
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    drop_urls(&window, urls);
    auto *text = window.findChild<QTextEdit *>(area);
    text->setFocus();
    QAccessibleTextInterface *accessible = QAccessible::queryAccessibleInterface(text)->textInterface();
    QVERIFY(accessible);

    QTest::keyClick(text, Qt::Key_Home, Qt::ControlModifier);
    QCOMPARE(text->textCursor().blockNumber(), 0);
    QTest::keyClick(text, Qt::Key_Down);
    QTest::keyClick(text, Qt::Key_Down);
    QCOMPARE(text->textCursor().blockNumber(), 2);
    // Two Down presses from the top keep column 0, so the caret the screen reader sees must sit at
    // the start of block 2.
    QCOMPARE(accessible->cursorPosition(), text->document()->findBlockByNumber(2).position());
    QTest::keyClick(text, Qt::Key_PageDown);
    QVERIFY(text->textCursor().blockNumber() > 4);
    QTest::keyClick(text, Qt::Key_Up);
    QTest::keyClick(text, Qt::Key_End, Qt::ControlModifier);
    QCOMPARE(text->textCursor().blockNumber(), urls.size() - 1);
    // The area is read-only, so the typed x must not appear at the end of any line or of the text.
    QTest::keyClick(text, Qt::Key_X);
    QVERIFY(text->isReadOnly());
    QCOMPARE(text->document()->blockCount(), urls.size());
    QVERIFY(!text->toPlainText().contains("x\n") && !text->toPlainText().endsWith('x'));
}

// The log wraps a long line on screen; a screen reader reads it whole, as one line.
void tst_Accessibility::screen_readers_read_a_wrapped_log_line_whole()
{
    // The base phrase is repeated six times, giving a name long enough to wrap in the log.
    const QString longer = dir.path() + "/" + QString("quarterly report for the board ").repeated(6) + ".txt";
    const QString other = dir.path() + "/b.txt";
    ConverterApp window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // The long line is dropped between two short ones, making it block 1 with a line on each side
    // for the before and after queries.
    drop_urls(&window, {QUrl::fromLocalFile(other), QUrl::fromLocalFile(longer), QUrl::fromLocalFile(other)});
    auto *log = window.findChild<QTextEdit *>("log_box");
    // The log must really wrap the line; otherwise the boundary checks below would pass without
    // testing anything.
    QVERIFY(log->document()->findBlockByNumber(1).layout()->lineCount() > 1);

    QAccessibleTextInterface *accessible = QAccessible::queryAccessibleInterface(log)->textInterface();
    const QString first = "ドロップ: " + other + "\n";
    const QString line = "ドロップ: " + longer + "\n";
    int start = -1, end = -1;
    // The third line starts at first.size() + line.size(), so 10 characters before that still
    // falls inside the long line.
    const int inside = first.size() + line.size() - 10;   // on the wrapped line's last part
    QCOMPARE(accessible->textAtOffset(inside, QAccessible::LineBoundary, &start, &end), line);
    QCOMPARE(start, first.size());
    QCOMPARE(end, first.size() + line.size());
    start = end = -1;
    // The last block has no trailing newline, so the line after comes back without one.
    QCOMPARE(accessible->textAfterOffset(inside, QAccessible::LineBoundary, &start, &end), "ドロップ: " + other);
    start = end = -1;
    QCOMPARE(accessible->textBeforeOffset(inside, QAccessible::LineBoundary, &start, &end), first);
    // The total is the three lines' lengths minus the single newline missing after the last line.
    QCOMPARE(accessible->characterCount(), first.size() + line.size() + first.size() - 1);
}

QTEST_MAIN(tst_Accessibility)
#include "tst_accessibility.moc"
