#ifndef PERNORA_TESTUTIL_H
#define PERNORA_TESTUTIL_H

#include "converterapp.h"

#include <QApplication>
#include <QDropEvent>
#include <QLayout>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QTextEdit>
#include <QTimer>
#include <QUrl>

#include <fcntl.h>
#include <unistd.h>

#include <string>

namespace testutil {

inline void write_bytes(const std::string &path, const QByteArray &bytes)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0 || ::write(fd, bytes.constData(), size_t(bytes.size())) != bytes.size())
        qFatal("cannot write test file %s", path.c_str());
    ::close(fd);
}

// Empty when there is no such file. Paths are bytes, whatever the locale.
inline QByteArray read_bytes(const std::string &path)
{
    QByteArray bytes;
    const int fd = ::open(path.c_str(), O_RDONLY);
    if (fd < 0)
        return bytes;
    char buffer[4096];
    ssize_t n;
    while ((n = ::read(fd, buffer, sizeof buffer)) > 0)
        bytes.append(buffer, int(n));
    ::close(fd);
    return bytes;
}

inline bool exists(const std::string &path)
{
    return ::access(path.c_str(), F_OK) == 0;
}

inline QUrl file_url(const std::string &path)
{
    return QUrl(QStringLiteral("file://") + QString::fromLatin1(QByteArray(path.c_str()).toPercentEncoding("/")));
}

// Drops urls at the centre of target the way the window system's drag does:
// the drag enters the innermost widget there that accepts drops, and the drop
// follows if the enter was accepted. Returns whether the drop was accepted.
inline bool drop_urls(QWidget *target, const QList<QUrl> &urls)
{
    QWidget *window = target->window();
    window->layout()->activate();
    const QPoint at = target->mapTo(window, target->rect().center());
    QWidget *receiver = window->childAt(at);
    while (receiver && receiver != window && !receiver->acceptDrops())
        receiver = receiver->parentWidget();
    if (!receiver)
        receiver = window;

    QMimeData mime;
    mime.setUrls(urls);
    const QPoint local = receiver->mapFrom(window, at);
    QDragEnterEvent enter(local, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(receiver, &enter);
    if (!enter.isAccepted())
        return false;
    QDropEvent drop(local, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(receiver, &drop);
    return drop.isAccepted();
}

inline QString plain_text(const ConverterApp &window, const char *name)
{
    return window.findChild<QTextEdit *>(QLatin1String(name))->toPlainText();
}

struct BoxSeen
{
    QString title;
    QString text;
    int buttons = 0;
};

// Runs action and closes, with its OK button, each message box that opens
// meanwhile; returns what the last one said.
template <class Action>
BoxSeen close_boxes_during(Action action)
{
    BoxSeen seen;
    QTimer timer;
    timer.setInterval(5);
    QObject::connect(&timer, &QTimer::timeout, [&seen] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return;
        seen = {box->windowTitle(), box->text(), int(box->buttons().size())};
        box->button(QMessageBox::Ok)->click();
    });
    timer.start();
    action();
    return seen;
}

// Root reads and writes anything, so tests of refused access run as nobody,
// in nobody's group.
class UnprivilegedScope
{
public:
    UnprivilegedScope() : was_root(geteuid() == 0)
    {
        if (was_root && (setegid(65534) != 0 || seteuid(65534) != 0))
            qFatal("cannot drop privileges");
    }
    ~UnprivilegedScope()
    {
        if (was_root && (seteuid(0) != 0 || setegid(0) != 0))
            qFatal("cannot regain privileges");
    }

private:
    bool was_root;
};

} // namespace testutil

#endif
