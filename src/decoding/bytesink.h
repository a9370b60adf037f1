#ifndef PERNORA_DECODING_BYTESINK_H
#define PERNORA_DECODING_BYTESINK_H

#include <cstddef>
#include <string>

// Where decoded UTF-8 goes: an output file, or a string in the tests.
class ByteSink
{
public:
    virtual void write(const char *data, std::size_t size) = 0;

protected:
    ~ByteSink() = default;
};

// Gathers the decoded UTF-8 in a string, for text that is looked at whole.
class StringSink final : public ByteSink
{
public:
    void write(const char *data, std::size_t size) override { text.append(data, size); }
    std::string text;
};

#endif
