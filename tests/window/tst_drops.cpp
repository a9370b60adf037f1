/*
 * Drives a ConverterApp window through Qt Test with synthetic drag, drop, key and clipboard
 * events, then checks the two text boxes found by object name. paths_box is expected to hold
 * accepted local paths one per line. log_box is expected to hold a "ドロップ" or "スキップ" line for each
 * local entry, while web links and other hosts' files leave no trace at all. Each test builds a
 * fresh window, feeds it URLs or raw text/uri-list bytes through the testutil helpers, and
 * compares the joined text. One temporary folder is shared by all functions; the test of names
 * that are not UTF-8 makes its own folder so it can remove them afterwards. Clipboard tests set
 * the data before showing the window and wait for it to be active before sending keys.
 */
#include "converterapp.h"
#include "testutil.h"

#include <QClipboard>
#include <QDragEnterEvent>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>

#include <climits>
#include <filesystem>
#include <memory>

#include <sys/stat.h>
#include <unistd.h>

using namespace testutil;

// Files dropped onto the window or pasted into it: which are listed, and
// what the log says of each.
class tst_Drops : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void drag_enter_accepts_only_urls_data();
    void drag_enter_accepts_only_urls();
    void drops_list_local_files_only_data();
    void drops_list_local_files_only();
    void drops_accumulate_and_repeat_in_the_log();
    void drops_over_the_text_areas_reach_the_window();
    void links_stay_unresolved();
    void paths_too_long_to_open_are_refused_data();
    void paths_too_long_to_open_are_refused();
    void urls_that_spell_no_place_are_refused_data();
    void urls_that_spell_no_place_are_refused();
    void names_the_file_manager_replaced_are_found_data();
    void names_the_file_manager_replaced_are_found();
    void pasted_files_are_taken_as_dropped_data();
    void pasted_files_are_taken_as_dropped();
    void paste_reaches_the_window_from_every_widget_data();
    void paste_reaches_the_window_from_every_widget();

private:
    // Created once with the test object and shared by every function and data row; init only
    // checks it, so files and the "sub" folder made by one row are still there for later ones.
    QTemporaryDir dir;
};

void tst_Drops::init()
{
    QVERIFY(dir.isValid());
}

void tst_Drops::drag_enter_accepts_only_urls_data()
{
    QTest::addColumn<bool>("urls");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("file-url") << true << true;
    QTest::newRow("plain-text") << false << false;
}

void tst_Drops::drag_enter_accepts_only_urls()
{
    QFETCH(bool, urls);
    QFETCH(bool, accepted);

    ConverterApp window;
    QMimeData mime;
    if (urls)
        mime.setUrls({QUrl("file:///tmp/a.txt")});
    else
        mime.setText("/tmp/a.txt");
    // The event is built by hand with the given mime data, so the window's drag-enter handling
    // sees exactly one format.
    QDragEnterEvent event(QPoint(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    // A freshly constructed event counts as accepted, so it is ignored first; otherwise isAccepted
    // would be true even if the window never accepted it.
    event.ignore();
    QApplication::sendEvent(&window, &event);
    QCOMPARE(event.isAccepted(), accepted);
}

void tst_Drops::drops_list_local_files_only_data()
{
    QTest::addColumn<QStringList>("dropped");   // local names, or full web links
    QTest::addColumn<QStringList>("listed");

    QTest::newRow("one") << QStringList{"a.txt"} << QStringList{"a.txt"};
    QTest::newRow("mixed-with-web") << QStringList{"a.txt", "https://example.com/b.txt", "c.txt"}
                                    << QStringList{"a.txt", "c.txt"};
    QTest::newRow("web-only") << QStringList{"https://example.com/b.txt", "ftp://example.com/c"} << QStringList{};
    // Within one drop a repeated file is expected to be listed as many times as it was given.
    QTest::newRow("twice-in-one-drop") << QStringList{"a.txt", "a.txt"} << QStringList{"a.txt", "a.txt"};
    QTest::newRow("directory") << QStringList{"sub"} << QStringList{"sub"};
}

void tst_Drops::drops_list_local_files_only()
{
    QFETCH(QStringList, dropped);
    QFETCH(QStringList, listed);

    // mkdir fails harmlessly on later rows once "sub" exists; only the "directory" row uses it.
    QDir(dir.path()).mkdir("sub");
    const QString base = dir.path() + "/";
    QList<QUrl> urls;
    for (const QString &name : dropped)
        urls << (name.contains("://") ? QUrl(name) : QUrl::fromLocalFile(base + name));

    ConverterApp window;
    QVERIFY(!drop_urls(&window, urls));

    QStringList lines, logged;
    for (const QString &name : listed) {
        lines << base + name;
        logged << "ドロップ: " + base + name;
    }
    QCOMPARE(plain_text(window, "paths_box"), lines.join('\n'));
    QCOMPARE(plain_text(window, "log_box"), logged.join('\n'));
}

void tst_Drops::drops_accumulate_and_repeat_in_the_log()
{
    const QString a = QString::fromStdString(new_file(dir, "a.txt"));
    const QString b = QString::fromStdString(new_file(dir, "b.txt"));

    ConverterApp window;
    drop_urls(&window, {QUrl::fromLocalFile(a)});
    // Dropping a again in a later drop is expected to add no second line to paths_box, yet the log
    // records every drop, so the log ends with three lines against two listed paths.
    drop_urls(&window, {QUrl::fromLocalFile(b), QUrl::fromLocalFile(a)});
    QCOMPARE(plain_text(window, "paths_box"), a + "\n" + b);
    QCOMPARE(plain_text(window, "log_box"),
             "ドロップ: " + a + "\nドロップ: " + b + "\nドロップ: " + a);
}

void tst_Drops::drops_over_the_text_areas_reach_the_window()
{
    const QString a = QString::fromStdString(new_file(dir, "a.txt"));
    const QString b = QString::fromStdString(new_file(dir, "b.txt"));

    ConverterApp window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Drops over a QTextEdit arrive at its viewport, not the edit itself; both boxes are expected
    // to pass them on to the window's single list.
    drop_urls(window.findChild<QTextEdit *>("paths_box")->viewport(), {QUrl::fromLocalFile(a)});
    drop_urls(window.findChild<QTextEdit *>("log_box")->viewport(), {QUrl::fromLocalFile(b)});
    QCOMPARE(plain_text(window, "paths_box"), a + "\n" + b);
}

void tst_Drops::links_stay_unresolved()
{
    const std::string target = new_file(dir, "target.txt");
    const std::string link = dir.path().toStdString() + "/link.txt";
    // symlink returns 0 on success; the link, not its target, must then appear as the listed path.
    QVERIFY(symlink(target.c_str(), link.c_str()) == 0);

    ConverterApp window;
    drop_urls(&window, {QUrl::fromLocalFile(QString::fromStdString(link))});
    QCOMPARE(plain_text(window, "paths_box"), QString::fromStdString(link));
}

void tst_Drops::paths_too_long_to_open_are_refused_data()
{
    QTest::addColumn<QByteArray>("list");       // the text/uri-list
    QTest::addColumn<bool>("pasted");           // or dropped
    QTest::addColumn<QStringList>("listed");
    QTest::addColumn<QStringList>("logged");

    // Paired with the next line, so one row sits at the largest folder length expected to be
    // accepted and another is one byte over.
    const QString longest_folder = folder_of_length("/tmp", PATH_MAX - 1);
    const QString too_long_folder = folder_of_length("/tmp", PATH_MAX);
    const QString name(NAME_MAX, 'n');
    const QString too_long_name(NAME_MAX + 1, 'n');
    const QByteArray day_85 = QByteArray("%E6%97%A5").repeated(85);   // 日, NAME_MAX bytes
    // Ends in CRLF as text/uri-list lines do; with a NAME_MAX name under that folder the path is
    // still expected to be listed.
    QTest::newRow("longest that can be opened")
        << QUrl::fromLocalFile(longest_folder + '/' + name).toEncoded() + "\r\n"
        << false
        << QStringList{longest_folder + '/' + name} << QStringList{"ドロップ: " + longest_folder + '/' + name};
    // Only one path segment is too long here, and that alone must refuse the whole path.
    QTest::newRow("name longer than NAME_MAX")
        << "file:///tmp/" + too_long_name.toLatin1() + "/a.txt\r\n"
        << false << QStringList{}
        << QStringList{"スキップ（名前が長すぎます）: /tmp/" + too_long_name + "/a.txt"};
    QTest::newRow("escaped name of NAME_MAX bytes")
        << "file:///tmp/" + day_85 + "\r\n"
        << false << QStringList{"/tmp/" + QString("日").repeated(85)}
        << QStringList{"ドロップ: /tmp/" + QString("日").repeated(85)};
    // One more escaped character than the previous row pushes the decoded name past NAME_MAX,
    // although the escaped text differs by only nine bytes.
    QTest::newRow("escaped name longer than NAME_MAX")
        << "file:///tmp/" + day_85 + "%E6%97%A5\r\n"
        << false << QStringList{}
        << QStringList{"スキップ（名前が長すぎます）: /tmp/" + QString("日").repeated(86)};
    // Shown by its first 1,024 bytes.
    QTest::newRow("folder part of PATH_MAX bytes")
        << QUrl::fromLocalFile(too_long_folder + "/a.txt").toEncoded() << false << QStringList{}
        << QStringList{"スキップ（名前が長すぎます）: " + too_long_folder.left(1024) + "…"};
    // 4 << 20 is 4,194,304 bytes; the logged path is cut at 1,024 bytes, i.e. "/tmp/" (5) plus
    // 1,019 x's, then an ellipsis.
    QTest::newRow("4 MiB") << "file:///tmp/" + QByteArray(4 << 20, 'x') << false << QStringList{}
                           << QStringList{"スキップ（名前が長すぎます）: /tmp/" + QString(1019, 'x') + "…"};
    // "/tmp/" plus 1,018 x's is 1,023 bytes; the next character decodes to three bytes and would
    // pass 1,024, so the cut falls before it rather than inside it.
    QTest::newRow("cut before a character") << "file:///tmp/" + QByteArray(1018, 'x') + "%E6%97%A5" << false
                                            << QStringList{}
                                            << QStringList{"スキップ（名前が長すぎます）: /tmp/" + QString(1018, 'x') + "…"};
    // A refused path between two good ones must not stop the rest, and the log keeps the order
    // given; the "localhost" host counts as local.
    QTest::newRow("between others")
        << "file:///tmp/a.txt\r\nfile://localhost/tmp/" + too_long_name.toLatin1() + "\r\nfile:///tmp/b.txt\r\n"
        << false
        << QStringList{"/tmp/a.txt", "/tmp/b.txt"}
        << QStringList{"ドロップ: /tmp/a.txt", "スキップ（名前が長すぎます）: /tmp/" + too_long_name, "ドロップ: /tmp/b.txt"};
    // Web links and files on other hosts are dropped silently, so even a huge one leaves both
    // boxes empty.
    QTest::newRow("web link") << "https://example.com/" + QByteArray(4 << 20, 'x') << false << QStringList{}
                              << QStringList{};
    QTest::newRow("another host's") << "file://server/" + too_long_name.toLatin1() << false << QStringList{}
                                    << QStringList{};
    // The same refusal is expected whether the list is pasted or dropped.
    QTest::newRow("pasted") << "file:///tmp/" + too_long_name.toLatin1() + "\r\n"
                            << true << QStringList{}
                            << QStringList{"スキップ（名前が長すぎます）: /tmp/" + too_long_name};
}

// No file can have such a path, and parsing and showing megabytes of one
// would take seconds: it is refused, with one line, before it is listed.
void tst_Drops::paths_too_long_to_open_are_refused()
{
    QFETCH(QByteArray, list);
    QFETCH(bool, pasted);
    QFETCH(QStringList, listed);
    QFETCH(QStringList, logged);

    ConverterApp window;
    QVERIFY(add_uri_list(window, list, pasted));
    QCOMPARE(raw_text(window, "paths_box"), listed.join('\n'));
    QCOMPARE(raw_text(window, "log_box"), logged.join('\n'));
}

void tst_Drops::urls_that_spell_no_place_are_refused_data()
{
    QTest::addColumn<QByteArray>("list");   // the text/uri-list
    QTest::addColumn<QStringList>("listed");
    QTest::addColumn<QStringList>("logged");

    const QString refused = "スキップ（ファイルの場所として読めません）: ";
    // Resolved, it would be a file of the folder the program was started in.
    QTest::newRow("relative") << QByteArray("file:tmp/a/p.txt") << QStringList{} << QStringList{refused + "file:tmp/a/p.txt"};
    // No name holds a "/": decoded, it would name another file.
    QTest::newRow("slash-inside-a-name") << QByteArray("file:///tmp/d/x2%2Fy") << QStringList{}
                                         << QStringList{refused + "file:///tmp/d/x2%2Fy"};
    // Lowercase hex escapes of "/" must be refused the same as uppercase.
    QTest::newRow("slash-in-small-letters") << QByteArray("file:///tmp/d/x2%2fy") << QStringList{}
                                            << QStringList{refused + "file:///tmp/d/x2%2fy"};
    // Only the bad entry is refused; the valid one before it is still listed.
    QTest::newRow("beside-a-place") << QByteArray("file:///tmp/ok.txt\r\nfile:p.txt\r\n") << QStringList{"/tmp/ok.txt"}
                                    << QStringList{"ドロップ: /tmp/ok.txt", refused + "file:p.txt"};
    // "%25" is the escape of "%", so this decodes to the literal text "%2F" inside one name and is
    // accepted.
    QTest::newRow("percent-spelt-as-itself") << QByteArray("file:///tmp/a%252Fb") << QStringList{"/tmp/a%2Fb"}
                                             << QStringList{"ドロップ: /tmp/a%2Fb"};
}

void tst_Drops::urls_that_spell_no_place_are_refused()
{
    QFETCH(QByteArray, list);
    QFETCH(QStringList, listed);
    QFETCH(QStringList, logged);

    ConverterApp window;
    drop_uri_list(&window, list);
    QCOMPARE(raw_text(window, "paths_box"), listed.join('\n'));
    QCOMPARE(raw_text(window, "log_box"), logged.join('\n'));
}

void tst_Drops::names_the_file_manager_replaced_are_found_data()
{
    QTest::addColumn<QByteArrayList>("files");   // made in the test folder
    QTest::addColumn<QByteArray>("dropped");     // the escaped path in the test folder, as the file manager gives it
    QTest::addColumn<bool>("pasted");            // or dropped
    QTest::addColumn<QString>("listed");         // in the test folder

    // The UTF-8 encoding of U+FFFD, escaped as it would appear in a URL.
    const QByteArray replaced = "%EF%BF%BD";
    // 日報 and 報 in Shift_JIS
    QTest::newRow("one reads so") << QByteArrayList{"\x93\xFA\x95\xF1.txt", "x.txt"} << replaced.repeated(4) + ".txt"
                                  << false << "\\[Shift_JIS]日報.txt";
    QTest::newRow("pasted") << QByteArrayList{"\x93\xFA\x95\xF1.txt"} << replaced.repeated(4) + ".txt" << true
                            << "\\[Shift_JIS]日報.txt";
    // Replacement is matched per segment, so the folder and the file inside it are each resolved
    // and marked.
    QTest::newRow("its folder too") << QByteArrayList{"\x93\xFA\x95\xF1/\x95\xF1.txt"}
                                    << replaced.repeated(4) + "/" + replaced.repeated(2) + ".txt" << false
                                    << "\\[Shift_JIS]日報/\\[Shift_JIS]報.txt";
    // Each byte that is not UTF-8 is one U+FFFD.
    QTest::newRow("latin-1") << QByteArrayList{"r\xE9sum\xE9.txt"} << "r" + replaced + "sum" + replaced + ".txt" << false
                             << "r\\xE9sum\\xE9.txt";
    // The three-byte name cannot match four replacements, so no file is found and the name is kept
    // with its U+FFFD characters.
    QTest::newRow("a byte too few") << QByteArrayList{"\x93\xFA\x95.txt"} << replaced.repeated(4) + ".txt" << false
                                    << "����.txt";
    // Two files match two replacements; with more than one candidate none is chosen and the
    // replacement text stays.
    QTest::newRow("several read so") << QByteArrayList{"\x93\xFA.txt", "\x95\xF1.txt"} << replaced.repeated(2) + ".txt"
                                     << false << "��.txt";
    QTest::newRow("none reads so") << QByteArrayList{} << replaced + ".txt" << false << "�.txt";
    // A file really named with U+FFFD is expected to be listed under that name, not taken as the
    // one-byte name that would also match.
    QTest::newRow("the name itself holds U+FFFD") << QByteArrayList{"\xEF\xBF\xBD.txt", "\x93.txt"} << replaced + ".txt"
                                                  << false << "�.txt";
}

// KDE's Dolphin gives U+FFFD for each byte of a name that is not UTF-8, in
// every format it offers; the one file of the folder whose name reads so is
// the one dropped.
void tst_Drops::names_the_file_manager_replaced_are_found()
{
    QFETCH(QByteArrayList, files);
    QFETCH(QByteArray, dropped);
    QFETCH(bool, pasted);
    QFETCH(QString, listed);

    QTemporaryDir folder;
    const std::string base = folder.path().toStdString();
    // QTemporaryDir cannot remove names that are not UTF-8; the file system's own bytes can.
    const std::unique_ptr<const std::string, void (*)(const std::string *)> removed(
        &base, [](const std::string *path) { std::filesystem::remove_all(*path); });
    for (const QByteArray &file : files) {
        if (file.contains('/'))
            QCOMPARE(mkdir((base + "/" + file.left(file.indexOf('/')).toStdString()).c_str(), 0755), 0);
        write_bytes(base + "/" + file.toStdString(), "x");
    }
    // The escaped tail is appended after the encoded folder URL without re-encoding, so the
    // replacement escapes reach the window exactly as listed in the data.
    const QByteArray list = QUrl::fromLocalFile(folder.path()).toEncoded() + "/" + dropped + "\r\n";
    ConverterApp window;
    QVERIFY(add_uri_list(window, list, pasted));
    QCOMPARE(raw_text(window, "paths_box"), folder.path() + "/" + listed);
    QCOMPARE(raw_text(window, "log_box"), "ドロップ: " + folder.path() + "/" + listed);
}

void tst_Drops::pasted_files_are_taken_as_dropped_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QByteArray>("copied");   // "{dir}" stands for the test folder's URL
    QTest::addColumn<QStringList>("listed");

    QTest::newRow("uri-list") << "text/uri-list" << QByteArray("{dir}/a.txt\r\n{dir}/sub\r\n") << QStringList{"a.txt", "sub"};
    QTest::newRow("uri-list-with-web-and-other-host")
        << "text/uri-list" << QByteArray("https://example.com/b.txt\r\nfile://server/c.txt\r\n{dir}/a.txt\r\n")
        << QStringList{"a.txt"};
    QTest::newRow("gnome-copy") << "x-special/gnome-copied-files" << QByteArray("copy\n{dir}/a.txt\n{dir}/a.txt")
                                << QStringList{"a.txt", "a.txt"};
    QTest::newRow("gnome-cut-shift_jis-name") << "x-special/gnome-copied-files"
                                              << QByteArray("cut\n{dir}/%95%F1.txt\n") << QStringList{"\\[Shift_JIS]報.txt"};
    // Without its first line, the list's first file is not lost.
    QTest::newRow("gnome-without-copy-or-cut") << "x-special/gnome-copied-files" << QByteArray("{dir}/a.txt\n{dir}/b.txt")
                                               << QStringList{"a.txt", "b.txt"};
    QTest::newRow("plain-text") << "text/plain" << QByteArray("{dir}/a.txt") << QStringList{};
}

// What a file manager's Ctrl+C leaves on the clipboard, pasted with Ctrl+V,
// lists and logs the same as the same files dropped.
void tst_Drops::pasted_files_are_taken_as_dropped()
{
    QFETCH(QString, format);
    QFETCH(QByteArray, copied);
    QFETCH(QStringList, listed);

    // Left without a parent because the clipboard takes ownership of it in setMimeData.
    auto *mime = new QMimeData;
    // replace edits copied in place, turning each "{dir}" into the folder's file URL before it is
    // stored.
    mime->setData(format, copied.replace("{dir}", QUrl::fromLocalFile(dir.path()).toEncoded()));
    QGuiApplication::clipboard()->setMimeData(mime);

    ConverterApp window;
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    // Sent to whichever widget has focus when the window opens; which widget that is does not
    // matter, as the next test checks each one.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_V, Qt::ControlModifier);

    QStringList lines, logged;
    for (const QString &name : listed) {
        lines << dir.path() + "/" + name;
        logged << "ドロップ: " + dir.path() + "/" + name;
    }
    QCOMPARE(plain_text(window, "paths_box"), lines.join('\n'));
    QCOMPARE(plain_text(window, "log_box"), logged.join('\n'));
}

void tst_Drops::paste_reaches_the_window_from_every_widget_data()
{
    QTest::addColumn<QString>("focused");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    // Three widgets times two paste shortcuts make six rows, each named after its widget and keys.
    for (const char *name : {"paths_box", "convert_button", "log_box"}) {
        QTest::addRow("%s-ctrl-v", name) << name << int(Qt::Key_V) << int(Qt::ControlModifier);
        QTest::addRow("%s-shift-insert", name) << name << int(Qt::Key_Insert) << int(Qt::ShiftModifier);
    }
}

void tst_Drops::paste_reaches_the_window_from_every_widget()
{
    QFETCH(QString, focused);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    const QString a = QString::fromStdString(new_file(dir, "a.txt"));
    auto *mime = new QMimeData;
    mime->setUrls({QUrl::fromLocalFile(a)});
    QGuiApplication::clipboard()->setMimeData(mime);

    ConverterApp window;
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QWidget *widget = window.findChild<QWidget *>(focused);
    // Focus is moved explicitly and the key is sent to that widget, so a widget that consumed the
    // shortcut itself would leave paths_box empty and fail the comparison.
    widget->setFocus();
    QTest::keyClick(widget, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(plain_text(window, "paths_box"), a);
    QCOMPARE(plain_text(window, "log_box"), "ドロップ: " + a);
}

// Creates the application object the widgets need and runs every private slot; the .moc include is
// required because Q_OBJECT is declared in this .cpp file.
QTEST_MAIN(tst_Drops)
#include "tst_drops.moc"
