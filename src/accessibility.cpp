#include "accessibility.h"
#include "atspibridge.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

namespace {

// A read-only text area as a text whose lines are the lines it holds: the
// toolkit's own interface gives the line as the area wraps it on screen, so a
// screen reader would read a long log line as several. Offsets are positions
// in the document, whose blocks are the lines.
class TextAreaAccessible : public QAccessibleWidget, public QAccessibleTextInterface
{
public:
    explicit TextAreaAccessible(QTextEdit *area)
        : QAccessibleWidget(area, QAccessible::EditableText) {}

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface *>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.readOnly = true;
        state.multiLine = true;
        state.selectableText = true;
        return state;
    }

    using QAccessibleWidget::text;

    // The default line boundaries of the text interface are its lines, split at "\n".
    QString text(int start, int end) const override
    {
        QTextCursor cursor = cursor_at(start);
        cursor.setPosition(qBound(0, end, characterCount()), QTextCursor::KeepAnchor);
        return cursor.selectedText().replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    }

    int characterCount() const override { return document()->characterCount() - 1; }
    int cursorPosition() const override { return area()->textCursor().position(); }
    void setCursorPosition(int position) override { area()->setTextCursor(cursor_at(position)); }

    void selection(int index, int *start, int *end) const override
    {
        const QTextCursor cursor = area()->textCursor();
        const bool selected = index == 0 && cursor.hasSelection();
        *start = selected ? cursor.selectionStart() : 0;
        *end = selected ? cursor.selectionEnd() : 0;
    }

    int selectionCount() const override { return area()->textCursor().hasSelection() ? 1 : 0; }
    void addSelection(int start, int end) override { setSelection(0, start, end); }
    void removeSelection(int) override { setCursorPosition(cursorPosition()); }

    void setSelection(int, int start, int end) override
    {
        QTextCursor cursor = cursor_at(start);
        cursor.setPosition(qBound(0, end, characterCount()), QTextCursor::KeepAnchor);
        area()->setTextCursor(cursor);
    }

    QRect characterRect(int offset) const override
    {
        const QTextCursor cursor = cursor_at(offset);
        QRect rect = area()->cursorRect(cursor);
        const QString character = text(offset, offset + 1);
        rect.setWidth(area()->fontMetrics().horizontalAdvance(character));
        return rect.translated(area()->viewport()->mapToGlobal(QPoint(0, 0)));
    }

    int offsetAtPoint(const QPoint &point) const override
    {
        return area()->cursorForPosition(area()->viewport()->mapFromGlobal(point)).position();
    }

    void scrollToSubstring(int start, int) override
    {
        setCursorPosition(start);
        area()->ensureCursorVisible();
    }

    QString attributes(int, int *start, int *end) const override
    {
        *start = 0;
        *end = characterCount();
        return {};
    }

private:
    QTextEdit *area() const { return static_cast<QTextEdit *>(widget()); }
    QTextDocument *document() const { return area()->document(); }

    QTextCursor cursor_at(int offset) const
    {
        QTextCursor cursor(document());
        cursor.setPosition(qBound(0, offset, characterCount()));
        return cursor;
    }
};

// Qt exposes a plain top-level widget as a client area, which AT-SPI calls a
// "filler"; a screen reader should meet the program's window as a window.
// Dialogs and the other toolkit windows have roles of their own.
bool is_plain_window(const QString &class_name, QObject *object)
{
    const QMetaObject *type = object->metaObject();
    return object->isWidgetType() && static_cast<QWidget *>(object)->isWindow()
           && class_name == QLatin1String(type->className()) && type->superClass() == &QWidget::staticMetaObject;
}

QAccessibleInterface *accessible_for(const QString &class_name, QObject *object)
{
    if (is_plain_window(class_name, object))
        return new QAccessibleWidget(static_cast<QWidget *>(object), QAccessible::Window);
    // Every text area of the program is read-only; the interface is made
    // before the area is told so.
    if (class_name == QLatin1String("QTextEdit") && object->isWidgetType())
        return new TextAreaAccessible(static_cast<QTextEdit *>(object));
    return nullptr;
}

} // namespace

void install_accessibility()
{
    // Qt keeps every factory it is given, so the first window installs it for
    // all. Process-wide state: windows are made on the one thread.
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    QAccessible::installFactory(accessible_for);
    answer_atspi_in_window_coordinates();
}
