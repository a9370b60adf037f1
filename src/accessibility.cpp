#include "accessibility.h"
#include "converterapp.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusVirtualObject>
#include <QWindow>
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
    explicit TextAreaAccessible(QTextEdit *area) : QAccessibleWidget(area, QAccessible::EditableText) {}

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
// "filler"; a screen reader should meet this one as the program's window.
QAccessibleInterface *accessible_for(const QString &class_name, QObject *object)
{
    if (class_name == QLatin1String(ConverterApp::staticMetaObject.className()) && object->isWidgetType())
        return new QAccessibleWidget(static_cast<QWidget *>(object), QAccessible::Window);
    // Every text area of the program is read-only; the interface is made
    // before the area is told so.
    if (class_name == QLatin1String("QTextEdit") && object->isWidgetType())
        return new TextAreaAccessible(static_cast<QTextEdit *>(object));
    return nullptr;
}

// An object's place on the screen as AT-SPI sends it.
struct Extents
{
    int x, y, width, height;
};

} // namespace

Q_DECLARE_METATYPE(Extents)

static QDBusArgument &operator<<(QDBusArgument &argument, const Extents &extents)
{
    argument.beginStructure();
    argument << extents.x << extents.y << extents.width << extents.height;
    argument.endStructure();
    return argument;
}

static const QDBusArgument &operator>>(const QDBusArgument &argument, Extents &extents)
{
    argument.beginStructure();
    argument >> extents.x >> extents.y >> extents.width >> extents.height;
    argument.endStructure();
    return argument;
}

namespace {

// Where Qt 5's AT-SPI bridge serves every object of the program, on the
// connection it names "a11y".
const QString bridge_path = QStringLiteral("/org/a11y/atspi/accessible");
const QString object_path_prefix = bridge_path + QLatin1Char('/');
const QString bridge_connection = QStringLiteral("a11y");
constexpr uint coord_type_window = 1;   // ATSPI_COORD_TYPE_WINDOW

// Answers the position requests in window coordinates, and hands every other
// request to Qt's own bridge. The bridge shifts an object's left edge by the
// window's x, which stretches its width, and takes the top from the shifted
// left edge: the button of a window at (1, 417) came out at (11, -406) sized
// 479x1020. Magnifiers and Orca's mouse review use these positions, and on
// Wayland they are the only ones there are.
class WindowCoordinates : public QDBusVirtualObject
{
public:
    explicit WindowCoordinates(QDBusVirtualObject *bridge) : QDBusVirtualObject(bridge), bridge(bridge) {}

    QString introspect(const QString &path) const override { return bridge->introspect(path); }

    bool handleMessage(const QDBusMessage &message, const QDBusConnection &connection) override
    {
        QAccessibleInterface *object = asks_in_window_coordinates(message) ? object_at(message.path()) : nullptr;
        if (object == nullptr)
            return bridge->handleMessage(message, connection);
        const QRect rect = within_window(object);
        const QList<QVariant> arguments = message.arguments();
        if (message.member() == QLatin1String("GetExtents"))
            connection.send(message.createReply(QVariant::fromValue(Extents{rect.x(), rect.y(), rect.width(), rect.height()})));
        else if (message.member() == QLatin1String("GetPosition"))
            connection.send(message.createReply(QList<QVariant>{rect.x(), rect.y()}));
        else
            connection.send(message.createReply(rect.contains(arguments.at(0).toInt(), arguments.at(1).toInt())));
        return true;
    }

private:
    static bool asks_in_window_coordinates(const QDBusMessage &message)
    {
        if (message.interface() != QLatin1String("org.a11y.atspi.Component"))
            return false;
        const QString member = message.member();
        const int coord_type_at = member == QLatin1String("Contains") ? 2
            : member == QLatin1String("GetExtents") || member == QLatin1String("GetPosition") ? 0 : -1;
        return coord_type_at >= 0 && message.arguments().size() > coord_type_at
            && message.arguments().at(coord_type_at).toUInt() == coord_type_window;
    }

    static QAccessibleInterface *object_at(const QString &path)
    {
        bool number = false;
        const QAccessible::Id id = path.mid(object_path_prefix.size()).toUInt(&number);
        return path.startsWith(object_path_prefix) && number ? QAccessible::accessibleInterface(id) : nullptr;
    }

    // The window is the nearest of the object and its ancestors that is one.
    static QRect within_window(QAccessibleInterface *object)
    {
        QAccessibleInterface *window = object;
        while (window && window->role() != QAccessible::Window && window->role() != QAccessible::Dialog)
            window = window->parent();
        const QRect rect = object->rect();
        return window ? rect.translated(-window->rect().topLeft()) : rect;
    }

    QDBusVirtualObject *bridge;
};

// Puts WindowCoordinates in front of Qt's bridge once the bridge serves its
// objects, which it starts to do when a screen reader turns it on.
void answer_window_coordinates()
{
    QDBusConnection connection(bridge_connection);
    auto *bridge = qobject_cast<QDBusVirtualObject *>(connection.objectRegisteredAt(bridge_path));
    if (bridge == nullptr || dynamic_cast<WindowCoordinates *>(bridge) != nullptr)
        return;
    qDBusRegisterMetaType<Extents>();
    connection.unregisterObject(bridge_path);
    connection.registerVirtualObject(bridge_path, new WindowCoordinates(bridge), QDBusConnection::SubPath);
}

class BridgeWatch : public QAccessible::ActivationObserver
{
public:
    // The bridge registers its objects right after it says it is active.
    void accessibilityActiveChanged(bool active) override
    {
        if (active)
            QMetaObject::invokeMethod(QCoreApplication::instance(), answer_window_coordinates, Qt::QueuedConnection);
    }
};

} // namespace

void install_accessibility()
{
    // Qt keeps every factory and observer it is given, so the first window installs them for all.
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    QAccessible::installFactory(accessible_for);
    static BridgeWatch watch;
    QAccessible::installActivationObserver(&watch);
    if (QAccessible::isActive())
        watch.accessibilityActiveChanged(true);
}
