#ifndef PERNORA_FUZZ_LABELCHECK_H
#define PERNORA_FUZZ_LABELCHECK_H

// What the detection targets hold a label to: bytes found to read as text in
// an encoding are read by that encoding's decoder without a U+FFFD. A label
// other than the detector's name is a reading the bytes were weighed in, so it
// too must read every sequence.

#include "decoding/bytesink.h"
#include "decoding/encodings.h"
#include "detection/label.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

inline void check_reads_whole(const std::string &encoding, std::string_view bytes)
{
    StringSink sink;
    make_decoder(encoding)->decode(bytes, sink);
    if (sink.text.find("\xEF\xBF\xBD") != std::string::npos) {
        std::fprintf(stderr, "%s reads as text, but its decoder replaces a sequence\n", encoding.c_str());
        std::abort();
    }
}

// The detector's names that lead to a weighing: none, a common and a rare code
// page, and a Chinese one.
inline void check_labels_read_whole(std::string_view bytes)
{
    for (const char *detected : {"", "WINDOWS-1252", "ISO-8859-13", "GB18030"}) {
        const std::string label = encoding_label(detected, bytes);
        if (label != detected && label != "utf-8")
            check_reads_whole(label, bytes);
    }
}

#endif
