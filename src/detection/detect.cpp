#include "detect.h"
#include "unicodetext.h"
#include "label.h"

#include <uchardet/uchardet.h>

#include <cstddef>
#include <memory>
#include <new>

namespace {

// The detector sees the whole input, in pieces: it counts lengths in 32 bits
// inside, and it only notices that it is sure of the answer between pieces,
// after which the rest costs nothing.
constexpr std::size_t detector_chunk = 64 * 1024;

struct DetectorDeleter
{
    void operator()(uchardet *detector) const { uchardet_delete(detector); }
};

} // namespace

std::string detector_name(std::string_view data, const CutShort &cut_short)
{
    // One detector serves every file: reset, it is as a new one, and making
    // one costs more than detecting a small file. Process-wide state: one file
    // is detected at a time.
    static const std::unique_ptr<uchardet, DetectorDeleter> detector(uchardet_new());
    uchardet_reset(detector.get());
    for (std::size_t offset = 0; offset < data.size() && !(cut_short && cut_short()); offset += detector_chunk) {
        const std::string_view piece = data.substr(offset, detector_chunk);
        // The detector fails only when it cannot allocate its state.
        if (uchardet_handle_data(detector.get(), piece.data(), piece.size()) != 0)
            throw std::bad_alloc();
    }
    uchardet_data_end(detector.get());
    const char *name = uchardet_get_charset(detector.get());
    return name ? name : "";
}

std::string detect_encoding(std::string_view data, const CutShort &cut_short)
{
    const std::string decided = unicode_label(data);
    if (!decided.empty())
        return decided;
    return encoding_label(detector_name(data, cut_short), data);
}
