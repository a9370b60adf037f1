#include "utf16.h"
#include "converters.h"

namespace {

// UTF-16 and UTF-32 take their byte order from the mark, which is not text;
// without one they are big-endian, as the Unicode Standard says.
class UnicodeDecoder : public Decoder
{
public:
    explicit UnicodeDecoder(bool wide) : wide(wide) {}

    void decode(std::string_view input, ByteSink &out) override
    {
        const std::string_view le_mark = wide ? std::string_view("\xFF\xFE\0\0", 4) : "\xFF\xFE";
        const std::string_view be_mark = wide ? std::string_view("\0\0\xFE\xFF", 4) : "\xFE\xFF";
        const bool little = input.substr(0, le_mark.size()) == le_mark;
        const bool marked = little || input.substr(0, be_mark.size()) == be_mark;
        const char *name = wide ? (little ? "UTF-32LE" : "UTF-32BE") : (little ? "UTF-16LE" : "UTF-16BE");
        make_icu_decoder(name)->decode(input.substr(marked ? le_mark.size() : 0), out);
    }

private:
    bool wide;
};

} // namespace

std::unique_ptr<Decoder> make_utf16_decoder()
{
    return std::make_unique<UnicodeDecoder>(false);
}

std::unique_ptr<Decoder> make_utf32_decoder()
{
    return std::make_unique<UnicodeDecoder>(true);
}
