#ifndef PERNORA_DETECTION_DETECT_H
#define PERNORA_DETECTION_DETECT_H

#include <functional>
#include <string>
#include <string_view>

struct uchardet;

// Whether the file that data was read from has been found cut short since,
// so that the rest of data reads as zeros.
using CutShort = std::function<bool()>;

// The character-set detector, made once for many inputs: reset, it is as a
// new one, and making one costs more than detecting a small file. One input
// is detected at a time.
class Detector
{
public:
    Detector();
    ~Detector();
    Detector(const Detector &) = delete;
    Detector &operator=(const Detector &) = delete;

    // The name it gives data, or empty for none. It sees the whole of it, in
    // pieces, and stops at the first piece after cut_short says the rest is
    // no longer the file's.
    std::string name_for(std::string_view data, const CutShort &cut_short = {});

private:
    uchardet *handle;
};

// The encoding label of data: what the bytes alone decide (valid UTF-8 beyond
// ASCII, mark-less UTF-16 and UTF-32), else the detector's name weighed
// against the other readings of the bytes where it can be wrong, "utf-8"
// where it gives none.
std::string detect_encoding(Detector &detector, std::string_view data, const CutShort &cut_short = {});

#endif
