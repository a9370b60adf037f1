#include "logview.h"

#include <QScrollBar>
#include <QTextBlock>
#include <QTextBlockFormat>
#include <QTextBoundaryFinder>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

#include <algorithm>
#include <climits>
#include <utility>

namespace {

// From this many lines on, a batch replaces the log's whole text.
constexpr int whole_text_batch = 1000;

// The log wraps its lines at word boundaries, and lays a run without a break
// opportunity out again for every screen line it fills before it breaks it
// anywhere: a time that grows with the square of the run's length, minutes
// for a name of a megabyte, which any drag source can offer. A line holding a
// run longer than a shown path can give (four characters for each byte of the
// longest path) names no file; it stays on one line, which is laid out once.
constexpr int longest_wrapped_run = 4 * PATH_MAX;

bool has_longer_unbreakable_run(const QString &line)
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
void insert_lines(QTextDocument *document, const QStringList &lines)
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

bool holds_unwrapped_line(const QTextDocument *document)
{
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        if (block.blockFormat().nonBreakableLines())
            return true;
    }
    return false;
}

} // namespace

LogView::LogView(QTextEdit *text_area)
    : area(text_area)
{
    connect(text_area->verticalScrollBar(), &QScrollBar::valueChanged, this, &LogView::scrolled);
    connect(text_area->verticalScrollBar(), &QScrollBar::rangeChanged, this, &LogView::range_changed);
}

void LogView::add(const QString &line)
{
    if (gathering)
        gathered << line;
    else
        append({line});
}

LogView::Batch::Batch(LogView &log_view)
    : view(log_view)
{
    log_view.gathering = true;
}

LogView::Batch::~Batch()
{
    view.gathering = false;
    view.append(std::exchange(view.gathered, {}));
}

void LogView::append(const QStringList &lines)
{
    if (lines.isEmpty())
        return;
    // QTextEdit::append() would take a name such as "<b>x</b>.txt" for markup,
    // so the lines go in as plain text, one paragraph each.
    // Setting the whole text anew would drop the marks of lines kept unwrapped.
    if (lines.size() >= whole_text_batch && follows_end
        && std::none_of(lines.begin(), lines.end(), has_longer_unbreakable_run)
        && !holds_unwrapped_line(area->document())) {
        set_text_with_lines_added(area, lines.join(QLatin1Char('\n')));
        // Setting the text scrolled the view to the top; it belongs at the end.
        follows_end = true;
        range_changed(0, area->verticalScrollBar()->maximum());
        return;
    }
    insert_lines(area->document(), lines);
}

// As append() does, the view stays at the end of the log if it was there,
// also while the text area lays out a long text piece by piece.
void LogView::scrolled(int value)
{
    follows_end = value == area->verticalScrollBar()->maximum();
}

void LogView::range_changed(int, int maximum)
{
    if (follows_end)
        area->verticalScrollBar()->setValue(maximum);
}

// The text is read back raw: toPlainText() would turn every U+00A0 into a space.
void set_text_with_lines_added(QTextEdit *area, const QString &lines)
{
    const QTextDocument *document = area->document();
    area->setPlainText(document->isEmpty() ? lines : document->toRawText() + QLatin1Char('\n') + lines);
}
