#ifndef PERNORA_DETECTION_READINGS_H
#define PERNORA_DETECTION_READINGS_H

#include <cstddef>
#include <string>
#include <string_view>

// The readings of a file that are weighed: which part of its bytes, decoded
// how, and the start and the words that are weighed first or alone.

// How much of a file its readings are weighed over: the lines in its first
// 64 KiB, or where no line ends there its first 64 KiB.
std::string_view weighed_part(std::string_view bytes);

// A file's bytes read in an encoding: the text of their weighed part, and
// whether every sequence of all of them is a character.
struct Decoded
{
    std::string text;
    bool valid;
};

// The reading of the weighed part of bytes in label, and whether all of bytes is valid in it.
Decoded decoded(const std::string &label, std::string_view bytes);

// What the decoder for label makes of the start of some bytes, but for a
// character their end cuts in two.
std::string decoded_start(const std::string &label, std::string_view bytes);

// The start of the weighed part that every reading is weighed over first;
// empty where that is all of it.
std::string_view start_of(std::string_view part);

std::size_t bytes_above_ascii(std::string_view bytes);

// The words of the weighed part that hold a byte above ASCII, each with the
// space or line break after it.
std::string words_above_ascii(std::string_view part);

#endif
