#include "converterapp.h"
#include "pathtext.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QScrollBar>
#include <QTextCursor>
#include <QTextEdit>
#include <QUrl>
#include <QVBoxLayout>

// A read-only text area still claims drops and then refuses them; it must let
// them through to the window instead.
static void refuse_own_drops(QTextEdit *area)
{
    area->setAcceptDrops(false);
    area->viewport()->setAcceptDrops(false);
}

ConverterApp::ConverterApp(QWidget *parent)
    : QWidget(parent)
{
    setWindowTitle(QStringLiteral("ペルノラ"));
    setFixedSize(500, 350);
    setAcceptDrops(true);

    auto *layout = new QVBoxLayout;

    info_label = new QLabel(QStringLiteral("ファイルをウィンドウにドロップしてください"));
    info_label->setObjectName(QStringLiteral("info_label"));
    layout->addWidget(info_label);

    paths_box = new QTextEdit;
    paths_box->setObjectName(QStringLiteral("paths_box"));
    paths_box->setReadOnly(true);
    refuse_own_drops(paths_box);
    layout->addWidget(paths_box);

    convert_button = new QPushButton(QStringLiteral("UTF-8に変換して保存"));
    convert_button->setObjectName(QStringLiteral("convert_button"));
    connect(convert_button, &QPushButton::clicked, this, &ConverterApp::convert_dropped_files);
    layout->addWidget(convert_button);

    log_box = new QTextEdit;
    log_box->setObjectName(QStringLiteral("log_box"));
    log_box->setReadOnly(true);
    refuse_own_drops(log_box);
    layout->addWidget(log_box);

    setLayout(layout);
}

void ConverterApp::log(const QString &msg)
{
    // QTextEdit::append() would take a name such as "<b>x</b>.txt" for markup,
    // so the paragraph goes in as plain text, keeping the view at the end as append() does.
    QScrollBar *scroll = log_box->verticalScrollBar();
    const bool at_end = scroll->value() == scroll->maximum();
    QTextCursor cursor(log_box->document());
    cursor.movePosition(QTextCursor::End);
    if (!log_box->document()->isEmpty())
        cursor.insertBlock();
    cursor.insertText(msg);
    if (at_end)
        scroll->setValue(scroll->maximum());
}

void ConverterApp::dragEnterEvent(QDragEnterEvent *event)
{
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void ConverterApp::dropEvent(QDropEvent *event)
{
    std::vector<std::string> dropped;
    for (const QUrl &url : event->mimeData()->urls()) {
        const std::string local = local_path_bytes(url);
        if (local.empty())
            continue;
        const std::string path = absolute_normal_path(local);
        if (!path.empty())
            dropped.push_back(path);
    }
    if (dropped.empty())
        return;

    add_dropped_paths(dropped);
    for (const std::string &path : dropped)
        log(QStringLiteral("ドロップ: ") + display_path(path));
    // The drop is left unaccepted: the source must not think its files were moved or copied.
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

    QString text = paths_box->toPlainText();
    for (const std::string &path : added) {
        if (!paths.empty())
            text += QLatin1Char('\n');
        text += display_path(path);
        paths.push_back(path);
    }
    listed.insert(added.begin(), added.end());
    paths_box->setPlainText(text);
}
