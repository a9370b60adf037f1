#ifndef PERNORA_DECODING_BYTESINK_H
#define PERNORA_DECODING_BYTESINK_H

#include <cstddef>

// Where decoded UTF-8 goes: an output file, or a string in the tests.
class ByteSink
{
public:
    virtual void write(const char *data, std::size_t size) = 0;

protected:
    ~ByteSink() = default;
};

#endif
