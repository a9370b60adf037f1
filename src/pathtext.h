#ifndef PERNORA_PATHTEXT_H
#define PERNORA_PATHTEXT_H

#include "files/paths.h"

#include <QString>

#include <string>

// A path as the user sees it: UTF-8 text on one line, in which a backslash
// starts an escape for what would not show as itself: "\\" a backslash,
// "\n", "\r", "\t", "\xHH" a control character or a byte of a name that is not
// UTF-8, "\uHHHH" or "\UHHHHHHHH" a character that is invisible, breaks the
// line or is none at all. A name that is not UTF-8 but reads as Japanese text
// in Shift_JIS or EUC-JP shows as that text after "\[Shift_JIS]" or
// "\[EUC-JP]", the text's characters encoded in that encoding up to the next
// "/"; a character the name writes in another of its encoding's codes for it
// than the usual one (NEC's EE E0 for 髙, not FB FC) is followed by its bytes,
// "\{EEE0}". A copy's "変換後-" stays as itself whatever follows, as does a
// start in UTF-8 before the mark. Each shown text stands for exactly one path.
QString display_path(const std::string &path);

#endif
