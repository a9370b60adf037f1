#ifndef PERNORA_RESULTLINES_H
#define PERNORA_RESULTLINES_H

#include "convert/conversionrun.h"

#include <QString>

#include <exception>

// The log's line for what became of one file of a run: 「変換: …」,
// 「スキップ（…）: …」 or 「エラー: … -> …」, its paths shown as display_path shows them.
QString result_line(const FileResult &result);

// A failure as the log shows it. An OsError reads "[Errno 13] Permission
// denied", followed by ": '/the/path'" when the error concerns a file, the
// path shown as display_path shows it and the message the system's own, in
// the language of the locale ("許可がありません" on ja_JP); any other failure
// is its own description.
QString shown_error(const std::exception &error);

#endif
