#include "converterapp.h"
#include "testutil.h"

#include <QDragEnterEvent>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

using namespace testutil;

class tst_Window : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void builds_the_window_as_designed();
    void drag_enter_accepts_only_urls_data();
    void drag_enter_accepts_only_urls();
    void drops_list_local_files_only_data();
    void drops_list_local_files_only();
    void drops_accumulate_and_repeat_in_the_log();
    void drops_over_the_text_areas_reach_the_window();
    void links_stay_unresolved();
    void log_shows_markup_as_text();

private:
    std::string file(const char *name);

    QTemporaryDir dir;
};

void tst_Window::init()
{
    QVERIFY(dir.isValid());
}

std::string tst_Window::file(const char *name)
{
    const std::string path = dir.path().toStdString() + "/" + name;
    write_bytes(path, "x");
    return path;
}

void tst_Window::builds_the_window_as_designed()
{
    ConverterApp window;
    QCOMPARE(window.windowTitle(), QString("ペルノラ"));
    QCOMPARE(window.minimumSize(), QSize(500, 350));
    QCOMPARE(window.maximumSize(), QSize(500, 350));
    QVERIFY(window.acceptDrops());

    QLayout *layout = window.layout();
    QVERIFY(qobject_cast<QVBoxLayout *>(layout));
    QCOMPARE(layout->count(), 4);
    auto *label = qobject_cast<QLabel *>(layout->itemAt(0)->widget());
    auto *paths = qobject_cast<QTextEdit *>(layout->itemAt(1)->widget());
    auto *button = qobject_cast<QPushButton *>(layout->itemAt(2)->widget());
    auto *log = qobject_cast<QTextEdit *>(layout->itemAt(3)->widget());
    QVERIFY(label && paths && button && log);
    QCOMPARE(label->text(), QString("ファイルをウィンドウにドロップしてください"));
    QCOMPARE(button->text(), QString("UTF-8に変換して保存"));
    QCOMPARE(paths->objectName(), QString("paths_box"));
    QCOMPARE(log->objectName(), QString("log_box"));
    QVERIFY(paths->isReadOnly());
    QVERIFY(log->isReadOnly());

    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.resize(800, 600);
    QCOMPARE(window.size(), QSize(500, 350));
}

void tst_Window::drag_enter_accepts_only_urls_data()
{
    QTest::addColumn<bool>("urls");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("file-url") << true << true;
    QTest::newRow("plain-text") << false << false;
}

void tst_Window::drag_enter_accepts_only_urls()
{
    QFETCH(bool, urls);
    QFETCH(bool, accepted);

    ConverterApp window;
    QMimeData mime;
    if (urls)
        mime.setUrls({QUrl("file:///tmp/a.txt")});
    else
        mime.setText("/tmp/a.txt");
    QDragEnterEvent event(QPoint(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    event.ignore();
    QApplication::sendEvent(&window, &event);
    QCOMPARE(event.isAccepted(), accepted);
}

void tst_Window::drops_list_local_files_only_data()
{
    QTest::addColumn<QStringList>("dropped");   // local names, or full web links
    QTest::addColumn<QStringList>("listed");

    QTest::newRow("one") << QStringList{"a.txt"} << QStringList{"a.txt"};
    QTest::newRow("mixed-with-web") << QStringList{"a.txt", "https://example.com/b.txt", "c.txt"}
                                    << QStringList{"a.txt", "c.txt"};
    QTest::newRow("web-only") << QStringList{"https://example.com/b.txt", "ftp://example.com/c"} << QStringList{};
    QTest::newRow("twice-in-one-drop") << QStringList{"a.txt", "a.txt"} << QStringList{"a.txt", "a.txt"};
    QTest::newRow("directory") << QStringList{"sub"} << QStringList{"sub"};
}

void tst_Window::drops_list_local_files_only()
{
    QFETCH(QStringList, dropped);
    QFETCH(QStringList, listed);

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

void tst_Window::drops_accumulate_and_repeat_in_the_log()
{
    const QString a = QString::fromStdString(file("a.txt"));
    const QString b = QString::fromStdString(file("b.txt"));

    ConverterApp window;
    drop_urls(&window, {QUrl::fromLocalFile(a)});
    drop_urls(&window, {QUrl::fromLocalFile(b), QUrl::fromLocalFile(a)});
    QCOMPARE(plain_text(window, "paths_box"), a + "\n" + b);
    QCOMPARE(plain_text(window, "log_box"),
             "ドロップ: " + a + "\nドロップ: " + b + "\nドロップ: " + a);
}

void tst_Window::drops_over_the_text_areas_reach_the_window()
{
    const QString a = QString::fromStdString(file("a.txt"));
    const QString b = QString::fromStdString(file("b.txt"));

    ConverterApp window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    drop_urls(window.findChild<QTextEdit *>("paths_box")->viewport(), {QUrl::fromLocalFile(a)});
    drop_urls(window.findChild<QTextEdit *>("log_box")->viewport(), {QUrl::fromLocalFile(b)});
    QCOMPARE(plain_text(window, "paths_box"), a + "\n" + b);
}

void tst_Window::links_stay_unresolved()
{
    const std::string target = file("target.txt");
    const std::string link = dir.path().toStdString() + "/link.txt";
    QVERIFY(symlink(target.c_str(), link.c_str()) == 0);

    ConverterApp window;
    drop_urls(&window, {QUrl::fromLocalFile(QString::fromStdString(link))});
    QCOMPARE(plain_text(window, "paths_box"), QString::fromStdString(link));
}

void tst_Window::log_shows_markup_as_text()
{
    ConverterApp window;
    window.log("<b>bold</b> &amp;");
    QCOMPARE(plain_text(window, "log_box"), QString("<b>bold</b> &amp;"));
}

QTEST_MAIN(tst_Window)
#include "tst_window.moc"
