#include "converterapp.h"
#include "detection/detect.h"
#include "convert/conversionrun.h"
#include "files/naming.h"
#include "resultlines.h"

#include <QMessageBox>

void ConverterApp::convert_dropped_files()
{
    if (paths.empty()) {
        QMessageBox::information(this, QStringLiteral("情報"),
                                 QStringLiteral("変換するファイルがありません。ファイルをドロップしてください。"));
        return;
    }

    {
        const LogBatch batch(*this);
        ConversionRun run([this](const FileResult &result) { log(result_line(result)); });
        for (const std::string &path : paths)
            run.convert(path);
        run.finish();
    }

    QMessageBox::information(this, QStringLiteral("完了"),
                             QStringLiteral("変換処理が完了しました。ログを確認してください。"));
}

void ConverterApp::convert_file(const std::string &path)
{
    std::exception_ptr failure;
    ConversionRun run([&](const FileResult &result) {
        if (result.outcome == FileResult::Outcome::failed)
            failure = result.failure;
        else
            log(result_line(result));
    });
    run.convert(path);
    run.finish();
    if (failure)
        std::rethrow_exception(failure);
}

QString ConverterApp::detect_encoding(std::string_view bytes) const
{
    return QString::fromStdString(::detect_encoding(detector, bytes));
}

std::string ConverterApp::unique_output_path(const std::string &directory, const std::string &filename) const
{
    return ::unique_output_path(directory, filename);
}
