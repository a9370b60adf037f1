#ifndef PERNORA_DETECTION_WRITING_H
#define PERNORA_DETECTION_WRITING_H

// The writings a reading of some bytes is weighed as.
enum class Writing {
    Japanese,
    SimplifiedChinese,    // as GB2312 orders its characters
    TraditionalChinese,   // as Big5 orders its characters
    Korean,
    Letters,              // an alphabet of a single-byte code page, in the language it fits best
};

// The alphabet of a single-byte code page.
enum class Alphabet { Latin, Cyrillic, Greek, Thai, Other };

#endif
