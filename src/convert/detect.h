#ifndef PERNORA_CONVERT_DETECT_H
#define PERNORA_CONVERT_DETECT_H

#include <string>
#include <string_view>

class FileContent;

// The name the character-set detector gives data, or empty for none. It sees
// the whole of it, in pieces; where data is what was read of input, it stops
// at the first piece after input was found cut short, whose rest reads as zeros.
std::string detector_name(std::string_view data, const FileContent *input = nullptr);

// The encoding label of data: what the bytes alone decide (valid UTF-8 beyond
// ASCII, mark-less UTF-16 and UTF-32), else the detector's name weighed
// against the other readings of the bytes where it can be wrong, "utf-8"
// where it gives none.
std::string detect_encoding(std::string_view data, const FileContent *input = nullptr);

#endif
