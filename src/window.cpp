#include "converterapp.h"
#include "accessibility.h"
#include "droppedpaths.h"
#include "pathtext.h"

#include <QClipboard>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QScrollBar>
#include <QShortcut>
#include <QTextBlock>
#include <QTextBlockFormat>
#include <QTextBoundaryFinder>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QVBoxLayout>

#include <algorithm>
#include <climits>
#include <utility>

// A read-only text area still claims drops and then refuses them; it must let
// them through to the window instead. It keeps no undo history either: that
// would hold every line ever added. The keyboard moves a caret through it, so
// that a screen reader can step through its lines.
static void make_display_only(QTextEdit *area)
{
    area->setReadOnly(true);
    area->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    area->setUndoRedoEnabled(false);
    area->setAcceptDrops(false);
    area->viewport()->setAcceptDrops(false);
}

// Adds lines below the text of area by setting its whole text anew, which the
// text area then lays out a piece at a time while the window stays live;
// appended lines would all be laid out at once before it can repaint. The text
// is read back raw: toPlainText() would turn every U+00A0 into a space.
static void set_text_with_lines_added(QTextEdit *area, const QString &lines)
{
    const QTextDocument *document = area->document();
    area->setPlainText(document->isEmpty() ? lines : document->toRawText() + QLatin1Char('\n') + lines);
}

// From this many lines on, a batch replaces the log's whole text.
constexpr int whole_text_batch = 1000;

ConverterApp::ConverterApp(QWidget *parent)
    : QWidget(parent)
{
    setWindowTitle(QStringLiteral("ペルノラ"));
    setFixedSize(500, 350);
    setAcceptDrops(true);
    install_accessibility();
    setAccessibleDescription(QStringLiteral("ドロップしたテキストファイルを UTF-8 に変換したコピーとして保存します"));

    auto *layout = new QVBoxLayout;

    info_label = new QLabel(QStringLiteral("ファイルをウィンドウにドロップしてください"));
    info_label->setObjectName(QStringLiteral("info_label"));
    layout->addWidget(info_label);

    paths_box = new QTextEdit;
    paths_box->setObjectName(QStringLiteral("paths_box"));
    make_display_only(paths_box);
    // A long path wrapped would show its tail as a line of its own, which reads
    // like another file; each visible line of the list is one whole path.
    paths_box->setLineWrapMode(QTextEdit::NoWrap);
    paths_box->setAccessibleName(QStringLiteral("ファイル一覧"));
    paths_box->setAccessibleDescription(QStringLiteral("ドロップしたファイルの一覧です。1 行に 1 つのファイルが表示されます。"));
    layout->addWidget(paths_box);

    convert_button = new QPushButton(QStringLiteral("UTF-8に変換して保存"));
    convert_button->setObjectName(QStringLiteral("convert_button"));
    convert_button->setAccessibleDescription(
        QStringLiteral("一覧のファイルをすべて UTF-8 に変換し、元のファイルと同じフォルダーに「変換後-」で始まる名前のコピーとして保存します。元のファイルは変わりません。"));
    // Return presses the focused button, as Space does.
    convert_button->setAutoDefault(true);
    connect(convert_button, &QPushButton::clicked, this, &ConverterApp::convert_dropped_files);
    layout->addWidget(convert_button);

    log_box = new QTextEdit;
    log_box->setObjectName(QStringLiteral("log_box"));
    make_display_only(log_box);
    log_box->setAccessibleName(QStringLiteral("ログ"));
    log_box->setAccessibleDescription(QStringLiteral("ドロップと変換の記録です。1 件ごとに 1 行が加わります。"));
    connect(log_box->verticalScrollBar(), &QScrollBar::valueChanged, this, &ConverterApp::log_scrolled);
    connect(log_box->verticalScrollBar(), &QScrollBar::rangeChanged, this, &ConverterApp::log_range_changed);
    layout->addWidget(log_box);

    setLayout(layout);

    // Ctrl+V (and the desktop's other paste keys) takes the files a file
    // manager copied, as a drop would: the keyboard's way to add them.
    for (const QKeySequence &keys : QKeySequence::keyBindings(QKeySequence::Paste))
        connect(new QShortcut(keys, this), &QShortcut::activated, this, &ConverterApp::paste_files);
}

void ConverterApp::log(const QString &msg)
{
    if (gathering_log)
        gathered_log << msg;
    else
        append_to_log({msg});
}

ConverterApp::LogBatch::LogBatch(ConverterApp &window) : window(window)
{
    window.gathering_log = true;
}

ConverterApp::LogBatch::~LogBatch()
{
    window.gathering_log = false;
    window.append_to_log(std::exchange(window.gathered_log, {}));
}

// The log wraps its lines at word boundaries, and lays a run without a break
// opportunity out again for every screen line it fills before it breaks it
// anywhere: a time that grows with the square of the run's length, minutes
// for a name of a megabyte, which any drag source can offer. A line holding a
// run longer than a shown path can give (four characters for each byte of the
// longest path) names no file; it stays on one line, which is laid out once.
constexpr int longest_wrapped_run = 4 * PATH_MAX;

static bool has_longer_unbreakable_run(const QString &line)
{
    if (line.size() <= longest_wrapped_run)
        return false;
    QTextBoundaryFinder breaks(QTextBoundaryFinder::Line, line);
    for (int previous = 0, at = breaks.toNextBoundary(); at != -1; previous = at, at = breaks.toNextBoundary()) {
        if (at - previous > longest_wrapped_run)
            return true;
    }
    return false;
}

// Adds lines as blocks at the end of document, those with an overlong
// unbroken run marked to stay unwrapped. Runs of ordinary lines go in at once.
static void insert_lines(QTextDocument *document, const QStringList &lines)
{
    QTextCursor cursor(document);
    cursor.movePosition(QTextCursor::End);
    QTextBlockFormat wrapped = cursor.blockFormat();
    wrapped.setNonBreakableLines(false);
    QTextBlockFormat unwrapped = wrapped;
    unwrapped.setNonBreakableLines(true);
    bool first = document->isEmpty();
    for (int start = 0; start < lines.size();) {
        const bool long_run = has_longer_unbreakable_run(lines[start]);
        int end = start + 1;
        while (!long_run && end < lines.size() && !has_longer_unbreakable_run(lines[end]))
            ++end;
        if (first)
            cursor.setBlockFormat(long_run ? unwrapped : wrapped);
        else
            cursor.insertBlock(long_run ? unwrapped : wrapped);
        cursor.insertText(lines.mid(start, end - start).join(QLatin1Char('\n')));
        first = false;
        start = end;
    }
}

static bool holds_unwrapped_line(const QTextDocument *document)
{
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        if (block.blockFormat().nonBreakableLines())
            return true;
    }
    return false;
}

void ConverterApp::append_to_log(const QStringList &lines)
{
    if (lines.isEmpty())
        return;
    // QTextEdit::append() would take a name such as "<b>x</b>.txt" for markup,
    // so the lines go in as plain text, one paragraph each.
    // Setting the whole text anew would drop the marks of lines kept unwrapped.
    if (lines.size() >= whole_text_batch && log_follows_end
        && std::none_of(lines.begin(), lines.end(), has_longer_unbreakable_run)
        && !holds_unwrapped_line(log_box->document())) {
        set_text_with_lines_added(log_box, lines.join(QLatin1Char('\n')));
        // Setting the text scrolled the view to the top; it belongs at the end.
        log_follows_end = true;
        log_range_changed(0, log_box->verticalScrollBar()->maximum());
        return;
    }
    insert_lines(log_box->document(), lines);
}

// As append() does, the view stays at the end of the log if it was there,
// also while the text area lays out a long text piece by piece.
void ConverterApp::log_scrolled(int value)
{
    log_follows_end = value == log_box->verticalScrollBar()->maximum();
}

void ConverterApp::log_range_changed(int, int maximum)
{
    if (log_follows_end)
        log_box->verticalScrollBar()->setValue(maximum);
}

void ConverterApp::dragEnterEvent(QDragEnterEvent *event)
{
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

// The entries of a list of URLs, one a line from first_line on, as bytes.
// QMimeData::urls() splits a list so too, but parses every entry as a URL
// first, which costs in proportion to its length; a drag source may offer megabytes.
static QList<QByteArray> url_list_entries(QByteArray list, int first_line = 0)
{
    // Qt 3 ends the list with a NUL byte.
    if (list.endsWith('\0'))
        list.chop(1);
    QList<QByteArray> entries;
    QList<QByteArray> lines = list.split('\n');
    for (int i = first_line; i < lines.size(); ++i) {
        QByteArray entry = std::move(lines[i]).trimmed();
        if (!entry.isEmpty())
            entries << entry;
    }
    return entries;
}

void ConverterApp::dropEvent(QDropEvent *event)
{
    add_files(url_list_entries(event->mimeData()->data(QStringLiteral("text/uri-list"))));
    // The drop is left unaccepted: the source must not think its files were moved or copied.
}

// GNOME's file managers put copied files on the clipboard as "copy" or "cut"
// and then one URL a line; most others as a URL list.
static QList<QByteArray> copied_files(const QMimeData *copied)
{
    if (copied == nullptr)
        return {};
    if (copied->hasUrls())
        return url_list_entries(copied->data(QStringLiteral("text/uri-list")));
    // The first line says whether the files were copied or cut, which is all the same here.
    return url_list_entries(copied->data(QStringLiteral("x-special/gnome-copied-files")), 1);
}

void ConverterApp::paste_files()
{
    add_files(copied_files(QGuiApplication::clipboard()->mimeData()));
}

void ConverterApp::add_files(const QList<QByteArray> &entries)
{
    std::vector<std::string> dropped;
    QStringList lines;
    ReplacedNames replaced;
    for (const QByteArray &entry : entries) {
        const DroppedPath local = dropped_path(entry);
        if (local.too_long) {
            lines << QStringLiteral("スキップ（名前が長すぎます）: ") + display_path(local.path)
                         + (local.cut ? QStringLiteral("…") : QString());
            continue;
        }
        if (local.path.empty())
            continue;
        const std::string path = absolute_normal_path(local.path);
        if (path.empty())
            continue;
        dropped.push_back(replaced.found(path));
        lines << QStringLiteral("ドロップ: ") + display_path(dropped.back());
    }

    add_dropped_paths(dropped);
    const LogBatch batch(*this);
    for (const QString &line : lines)
        log(line);
}

void ConverterApp::add_dropped_paths(const std::vector<std::string> &dropped)
{
    // Only paths listed before this drop count as already listed, so a path
    // dropped twice at once is listed twice.
    std::vector<std::string> added;
    for (const std::string &path : dropped) {
        if (listed.count(path) == 0)
            added.push_back(path);
    }
    if (added.empty())
        return;

    QStringList lines;
    for (const std::string &path : added) {
        lines << display_path(path);
        paths.push_back(path);
    }
    listed.insert(added.begin(), added.end());
    set_text_with_lines_added(paths_box, lines.join(QLatin1Char('\n')));
}
