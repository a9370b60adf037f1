#ifndef PERNORA_CONVERTERAPP_H
#define PERNORA_CONVERTERAPP_H

#include <QByteArray>
#include <QList>
#include <QStringList>
#include <QWidget>

#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

class QDragEnterEvent;
class QDropEvent;
class QLabel;
class QPushButton;
class QTextEdit;

// The one window of the program: it holds the dropped paths and the log, and
// converts every listed file to a UTF-8 copy beside it when the button is pressed.
//
// Paths are kept as the bytes the file system uses, so that names that are not
// valid UTF-8, or that contain line breaks, are converted exactly as dropped.
class ConverterApp : public QWidget
{
    Q_OBJECT

public:
    explicit ConverterApp(QWidget *parent = nullptr);

    void log(const QString &msg);

    void convert_dropped_files();
    void convert_file(const std::string &path);
    QString detect_encoding(std::string_view data) const;
    std::string unique_output_path(const std::string &directory, const std::string &filename) const;

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    // While one of these lives, log lines gather and reach the log in one edit.
    class LogBatch
    {
    public:
        explicit LogBatch(ConverterApp &window);
        ~LogBatch();
        LogBatch(const LogBatch &) = delete;
        LogBatch &operator=(const LogBatch &) = delete;

    private:
        ConverterApp &window;
    };

    void paste_files();
    void add_files(const QList<QByteArray> &entries);
    void add_dropped_paths(const std::vector<std::string> &dropped);
    void append_to_log(const QStringList &lines);
    void log_scrolled(int value);
    void log_range_changed(int minimum, int maximum);

    QLabel *info_label = nullptr;
    QTextEdit *paths_box = nullptr;
    QPushButton *convert_button = nullptr;
    QTextEdit *log_box = nullptr;

    std::vector<std::string> paths;
    std::unordered_set<std::string> listed;
    bool gathering_log = false;
    QStringList gathered_log;
    bool log_follows_end = true;   // the view shows the last line, and keeps doing so
};

#endif
