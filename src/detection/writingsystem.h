#ifndef PERNORA_DETECTION_WRITINGSYSTEM_H
#define PERNORA_DETECTION_WRITINGSYSTEM_H

// The writing systems a reading of some bytes is weighed as.
enum class WritingSystem {
    Japanese,
    SimplifiedChinese,    // as GB2312 orders its characters
    TraditionalChinese,   // as Big5 orders its characters
    Korean,
    Letters,              // an alphabet of a single-byte code page, in the language it fits best
};

// What a code page writes: the Japanese, Chinese and Korean ideographs and
// syllables, or the alphabet of a single-byte one.
enum class Alphabet {
    Ideographs,
    Latin,
    Cyrillic,
    Greek,
    Thai,
    Other
};

#endif
