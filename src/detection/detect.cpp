#include "detect.h"
#include "unicodetext.h"
#include "label.h"

#include <uchardet/uchardet.h>

#include <cstddef>
#include <new>

namespace {

// The detector sees the whole input, in pieces: it counts lengths in 32 bits
// inside, and it only notices that it is sure of the answer between pieces,
// after which the rest costs nothing.
constexpr std::size_t detector_chunk = 64 * 1024;

} // namespace

Detector::Detector()
    : handle(uchardet_new())
{
}

Detector::~Detector()
{
    uchardet_delete(handle);
}

std::string Detector::name_for(std::string_view data, const CutShort &cut_short)
{
    uchardet_reset(handle);
    for (std::size_t offset = 0; offset < data.size() && !(cut_short && cut_short()); offset += detector_chunk) {
        const std::string_view piece = data.substr(offset, detector_chunk);
        // The detector fails only when it cannot allocate its state.
        if (uchardet_handle_data(handle, piece.data(), piece.size()) != 0)
            throw std::bad_alloc();
    }
    uchardet_data_end(handle);
    const char *name = uchardet_get_charset(handle);
    return name ? name : "";
}

std::string detect_encoding(Detector &detector, std::string_view data, const CutShort &cut_short)
{
    const std::string decided = unicode_label(data);
    if (!decided.empty())
        return decided;
    return encoding_label(detector.name_for(data, cut_short), data);
}
