#include "converterapp.h"
#include "accessibility.h"
#include "droppedpaths.h"
#include "pathtext.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QLibraryInfo>
#include <QLocale>
#include <QMimeData>
#include <QPushButton>
#include <QShortcut>
#include <QTextEdit>
#include <QTranslator>
#include <QVBoxLayout>

#include <memory>
#include <utility>

namespace {

// A read-only text area still claims drops and then refuses them; it must let
// them through to the window instead. It keeps no undo history either: that
// would hold every line ever added. The keyboard moves a caret through it, so
// that a screen reader can step through its lines.
void make_display_only(QTextEdit *area)
{
    area->setReadOnly(true);
    area->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    area->setUndoRedoEnabled(false);
    area->setAcceptDrops(false);
    area->viewport()->setAcceptDrops(false);
}

// The window speaks Japanese whatever the locale, so the words Qt itself puts
// in it (the text areas' menus, the boxes' buttons) do too, where the system
// has Qt's Japanese translation; without it they stay English.
void speak_qt_in_japanese(QObject *owner)
{
    auto *qt_words = new QTranslator(owner);
    if (qt_words->load(QLocale(QLocale::Japanese, QLocale::Japan), QStringLiteral("qtbase"), QStringLiteral("_"),
                       QLibraryInfo::location(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(qt_words);
}

// The entries of a list of URLs, one a line from first_line on, as bytes.
// QMimeData::urls() splits a list so too, but parses every entry as a URL
// first, which costs in proportion to its length; a drag source may offer megabytes.
QList<QByteArray> url_list_entries(QByteArray list, int first_line = 0)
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

// GNOME's file managers put copied files on the clipboard as "copy" or "cut"
// and then one URL a line; most others as a URL list.
QList<QByteArray> copied_files(const QMimeData *copied)
{
    if (copied == nullptr)
        return {};
    if (copied->hasUrls())
        return url_list_entries(copied->data(QStringLiteral("text/uri-list")));
    // The first line says whether the files were copied or cut, which is all
    // the same here; a list without it starts with its first file.
    const QByteArray list = copied->data(QStringLiteral("x-special/gnome-copied-files"));
    const QByteArray first = list.left(list.indexOf('\n')).trimmed();
    return url_list_entries(list, first == "copy" || first == "cut" ? 1 : 0);
}

} // namespace

ConverterApp::ConverterApp(QWidget *parent)
    : QWidget(parent)
{
    speak_qt_in_japanese(this);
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
    log_view = std::make_unique<LogView>(log_box);
    layout->addWidget(log_box);

    setLayout(layout);

    // Ctrl+V (and the desktop's other paste keys) takes the files a file
    // manager copied, as a drop would: the keyboard's way to add them.
    for (const QKeySequence &keys : QKeySequence::keyBindings(QKeySequence::Paste))
        connect(new QShortcut(keys, this), &QShortcut::activated, this, &ConverterApp::paste_files);
}

void ConverterApp::log(const QString &msg)
{
    log_view->add(msg);
}

ConverterApp::LogBatch::LogBatch(ConverterApp &window)
    : batch(*window.log_view)
{
}

void ConverterApp::dragEnterEvent(QDragEnterEvent *event)
{
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void ConverterApp::dropEvent(QDropEvent *event)
{
    add_files(url_list_entries(event->mimeData()->data(QStringLiteral("text/uri-list"))));
    // The drop is left unaccepted: the source must not think its files were moved or copied.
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
        if (local.no_place) {
            lines << QStringLiteral("スキップ（ファイルの場所として読めません）: ") + display_path(entry.toStdString());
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
