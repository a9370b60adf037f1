#ifndef PERNORA_DECODING_DECODER_H
#define PERNORA_DECODING_DECODER_H

#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

class ByteSink;

// Turns a whole input in one encoding into UTF-8, handed to the sink in bounded
// pieces. Every invalid or unmappable sequence becomes U+FFFD, so decoding
// never stops early; a byte-order mark at the start is consumed.
class Decoder
{
public:
    virtual ~Decoder() = default;
    virtual void decode(std::string_view input, ByteSink &out) = 0;
};

// The decoder does not know the encoding name it was asked for.
class DecoderRefused : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The decoder for an encoding name as the detector reports it, from a table.
// Throws DecoderRefused for a name no decoder knows.
std::unique_ptr<Decoder> make_decoder(const std::string &name);

// The names make_decoder has a row for, in the order of its table.
std::vector<std::string> decoder_names();

#endif
