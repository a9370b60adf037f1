#ifndef PERNORA_TESTUTIL_H
#define PERNORA_TESTUTIL_H

// What the tests and the benchmark share to drive the window: drops, message boxes.

#include "converterapp.h"
#include "filetestutil.h"

#include <QApplication>
#include <QClipboard>
#include <QDropEvent>
#include <QLayout>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <climits>
#include <string>

namespace testutil {

inline QUrl file_url(const std::string &path)
{
    return QUrl(QStringLiteral("file://") + QString::fromLatin1(QByteArray(path.c_str()).toPercentEncoding("/")));
}

// Drops mime at the centre of target the way the window system's drag does:
// the drag enters the innermost widget there that accepts drops, and the drop
// follows if the enter was accepted. Returns whether the drop was accepted.
inline bool drop_mime(QWidget *target, const QMimeData &mime)
{
    QWidget *window = target->window();
    window->layout()->activate();
    const QPoint at = target->mapTo(window, target->rect().center());
    QWidget *receiver = window->childAt(at);
    while (receiver && receiver != window && !receiver->acceptDrops())
        receiver = receiver->parentWidget();
    if (!receiver)
        receiver = window;

    const QPoint local = receiver->mapFrom(window, at);
    QDragEnterEvent enter(local, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(receiver, &enter);
    if (!enter.isAccepted())
        return false;
    QDropEvent drop(local, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(receiver, &drop);
    return drop.isAccepted();
}

inline bool drop_urls(QWidget *target, const QList<QUrl> &urls)
{
    QMimeData mime;
    mime.setUrls(urls);
    return drop_mime(target, mime);
}

// What another program's drag offers: the bytes of one format, handed over
// when asked for, as the platform's drop data hand them over. (QMimeData's
// own setData() would parse a URL list into URLs at once.)
class OfferedData : public QMimeData
{
public:
    OfferedData(const QString &offered_format, const QByteArray &offered_bytes)
        : format(offered_format), bytes(offered_bytes) {}
    QStringList formats() const override { return {format}; }
    bool hasFormat(const QString &asked) const override { return asked == format; }

protected:
    QVariant retrieveData(const QString &asked, QVariant::Type) const override
    {
        return asked == format ? QVariant(bytes) : QVariant();
    }

private:
    QString format;
    QByteArray bytes;
};

// Drops a text/uri-list of exactly these bytes, as another program's drag brings it.
inline bool drop_uri_list(QWidget *target, const QByteArray &list)
{
    return drop_mime(target, OfferedData(QStringLiteral("text/uri-list"), list));
}

inline QString plain_text(const ConverterApp &window, const char *name)
{
    return window.findChild<QTextEdit *>(QLatin1String(name))->toPlainText();
}

// The text as the document holds it, blocks joined by "\n": toPlainText()
// would itself turn U+00A0 into a space and frame marks into line breaks.
inline QString raw_text(const ConverterApp &window, const char *name)
{
    const QTextDocument *document = window.findChild<QTextEdit *>(QLatin1String(name))->document();
    return document->toRawText().replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
}

inline int block_count(const ConverterApp &window, const char *name)
{
    return window.findChild<QTextEdit *>(QLatin1String(name))->document()->blockCount();
}

// Pastes the text/uri-list list into window with Ctrl+V, or drops it there;
// false where the window never became active.
inline bool add_uri_list(ConverterApp &window, const QByteArray &list, bool pasted)
{
    if (!pasted) {
        drop_uri_list(&window, list);
        return true;
    }
    auto *mime = new QMimeData;
    mime->setData("text/uri-list", list);
    QGuiApplication::clipboard()->setMimeData(mime);
    window.show();
    if (!QTest::qWaitForWindowActive(&window))
        return false;
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_V, Qt::ControlModifier);
    return true;
}

// A folder part of length bytes in folder, of components of 'f' as long as they can be.
inline QString folder_of_length(const QString &folder, int length)
{
    QString path = folder;
    while (path.size() < length)
        path += '/' + QString(std::min(NAME_MAX, length - path.size() - 1), 'f');
    return path;
}

// A new file named name in dir, holding one byte; its path.
inline std::string new_file(const QTemporaryDir &dir, const char *name)
{
    const std::string path = dir.path().toStdString() + "/" + name;
    write_bytes(path, "x");
    return path;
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

} // namespace testutil

#endif
