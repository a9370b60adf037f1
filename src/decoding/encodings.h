#ifndef PERNORA_DECODING_ENCODINGS_H
#define PERNORA_DECODING_ENCODINGS_H

#include "decoder.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

// The decoder for an encoding name as the detector reports it, from a table.
// Throws DecoderRefused for a name no decoder knows.
std::unique_ptr<Decoder> make_decoder(const std::string &name);

// The decoder for a label, and the label of what it decodes: UTF-8, labelled
// "utf-8 (forced)", where no decoder knows the name.
struct LabelledDecoder
{
    std::string label;
    std::unique_ptr<Decoder> decoder;
};
LabelledDecoder decoder_for_label(const std::string &label);

// A row of that table: the name, and the family of decoders that serves it
// (one piece of code, such as "iconv-table"), which the tools print and the
// fuzz runs take one at a time.
struct Encoding
{
    std::string name;
    std::string family;
};

// The rows, in the order of the table.
std::vector<Encoding> encodings();

#endif
