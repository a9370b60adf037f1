#include "atspibridge.h"

#include <QAccessible>
#include <QAccessibleInterface>
#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusVirtualObject>
#include <QVersionNumber>

namespace {

// An object's place on the screen as AT-SPI sends it.
struct Extents
{
    int x, y, width, height;
};

} // namespace

Q_DECLARE_METATYPE(Extents)

namespace {

QDBusArgument &operator<<(QDBusArgument &argument, const Extents &extents)
{
    argument.beginStructure();
    argument << extents.x << extents.y << extents.width << extents.height;
    argument.endStructure();
    return argument;
}

const QDBusArgument &operator>>(const QDBusArgument &argument, Extents &extents)
{
    argument.beginStructure();
    argument >> extents.x >> extents.y >> extents.width >> extents.height;
    argument.endStructure();
    return argument;
}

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
    explicit WindowCoordinates(QDBusVirtualObject *qt_bridge)
        : QDBusVirtualObject(qt_bridge), bridge(qt_bridge) {}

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
        const int coord_type_at = member == QLatin1String("Contains")                                               ? 2
                                  : member == QLatin1String("GetExtents") || member == QLatin1String("GetPosition") ? 0
                                                                                                                    : -1;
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

// The bridge's private place and its fault are those of Qt 5.15, the Qt of
// Debian 12 and 13; another Qt may serve elsewhere, or place objects right.
bool bridge_is_known()
{
    const QVersionNumber qt = QVersionNumber::fromString(QLatin1String(qVersion()));
    return qt.majorVersion() == 5 && qt.minorVersion() == 15;
}

} // namespace

void answer_atspi_in_window_coordinates()
{
    if (!bridge_is_known())
        return;
    // Qt keeps the observer it is given for the life of the program.
    // Process-wide state: installed once, on the one thread.
    static BridgeWatch watch;
    QAccessible::installActivationObserver(&watch);
    if (QAccessible::isActive())
        watch.accessibilityActiveChanged(true);
}
