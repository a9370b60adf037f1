#ifndef PERNORA_LOGVIEW_H
#define PERNORA_LOGVIEW_H

#include <QObject>
#include <QStringList>

class QTextEdit;

// The log as the window shows it: each line a paragraph added at the end of a
// read-only text area, whose view stays at the end while it was there. Lines
// added while a Batch lives reach the area in one edit, which for many lines
// sets its whole text anew.
class LogView : public QObject
{
    Q_OBJECT

public:
    // text_area is the text area the window made for the log.
    explicit LogView(QTextEdit *text_area);

    void add(const QString &line);

    // While one of these lives, lines gather and reach the log in one edit.
    class Batch
    {
    public:
        explicit Batch(LogView &log_view);
        ~Batch();
        Batch(const Batch &) = delete;
        Batch &operator=(const Batch &) = delete;

    private:
        LogView &view;
    };

private:
    void append(const QStringList &lines);
    void scrolled(int value);
    void range_changed(int minimum, int maximum);

    QTextEdit *area;
    bool gathering = false;
    QStringList gathered;
    bool follows_end = true;   // the view shows the last line, and keeps doing so
};

// Adds lines below the text of area by setting its whole text anew, which the
// text area then lays out a piece at a time while the window stays live;
// appended lines would all be laid out at once before it can repaint. The log
// and the path list both grow so.
void set_text_with_lines_added(QTextEdit *area, const QString &lines);

#endif
