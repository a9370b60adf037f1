#ifndef PERNORA_DETECTION_DETECT_H
#define PERNORA_DETECTION_DETECT_H

#include <functional>
#include <string>
#include <string_view>

// Whether the file that data was read from has been found cut short since,
// so that the rest of data reads as zeros.
using CutShort = std::function<bool()>;

// The name the character-set detector gives data, or empty for none. It sees
// the whole of it, in pieces, and stops at the first piece after cut_short
// says the rest is no longer the file's.
std::string detector_name(std::string_view data, const CutShort &cut_short = {});

// The encoding label of data: what the bytes alone decide (valid UTF-8 beyond
// ASCII, mark-less UTF-16 and UTF-32), else the detector's name weighed
// against the other readings of the bytes where it can be wrong, "utf-8"
// where it gives none.
std::string detect_encoding(std::string_view data, const CutShort &cut_short = {});

#endif
