#ifndef PERNORA_DECODING_DECODER_H
#define PERNORA_DECODING_DECODER_H

#include <stdexcept>
#include <string_view>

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

#endif
