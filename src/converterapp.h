#ifndef PERNORA_CONVERTERAPP_H
#define PERNORA_CONVERTERAPP_H

#include "detection/detect.h"
#include "logview.h"

#include <QByteArray>
#include <QList>
#include <QStringList>
#include <QWidget>

#include <memory>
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
    QString detect_encoding(std::string_view bytes) const;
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

    private:
        LogView::Batch batch;
    };

    void paste_files();
    void add_files(const QList<QByteArray> &entries);
    void add_dropped_paths(const std::vector<std::string> &dropped);

    QLabel *info_label = nullptr;
    QTextEdit *paths_box = nullptr;
    QPushButton *convert_button = nullptr;
    QTextEdit *log_box = nullptr;
    // Gone before the widgets, so that none of their signals reaches it half destroyed.
    std::unique_ptr<LogView> log_view;

    std::vector<std::string> paths;
    std::unordered_set<std::string> listed;
    // For detect_encoding(), which leaves the window as it was: the detector
    // is only reset before each input.
    mutable Detector detector;
};

#endif
