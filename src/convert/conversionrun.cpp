#include "convert/conversionrun.h"
#include "detection/detect.h"
#include "decoding/bytesink.h"
#include "decoding/encodings.h"
#include "files/input.h"
#include "files/oserror.h"
#include "files/output.h"
#include "files/paths.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <utility>

namespace {

// Where the decoders' UTF-8 goes: the copy, as long as the input is whole.
class CopySink final : public ByteSink
{
public:
    CopySink(OutputFile &output, const FileContent &content)
        : copy(output), input(content) {}
    void write(const char *data, std::size_t size) override
    {
        // The rest of a file cut short reads as zeros, which need no decoding.
        if (input.cut_short())
            input.check_whole();
        copy.write(data, size);
    }

private:
    OutputFile &copy;
    const FileContent &input;
};

// Reads, detects, decodes and writes the copy of path, which then waits to be
// named; nothing when path names no regular file. label is what it was read
// as; read_whole, where given, hears of path once its last byte is read.
std::unique_ptr<WrittenCopy> write_copy(RunResources &resources, RunFolders &folders, const std::string &path,
                                        std::string &label, const std::function<void(const std::string &)> &read_whole)
{
    // No file has a NUL byte in its name, though a dropped URL may spell one;
    // the system calls would stop there and reach another file.
    if (path.find('\0') != std::string::npos)
        return nullptr;
    const std::string directory = parent_directory(path);
    const std::string filename = last_component(path);
    // Everything from the read to the naming happens in the folder the path
    // leads to here, wherever it is moved or whatever is put at its path meanwhile.
    std::shared_ptr<const OpenFolder> folder = folders.folder_at(directory, path);
    const int folder_fd = folder ? folder->descriptor.get() : -1;
    const std::optional<FileContent> input =
        folder ? read_file(resources.input_memory, folder_fd, filename, path) : std::nullopt;
    if (!input)
        return nullptr;

    const CutShort cut_short = [&input] { return input->cut_short(); };
    LabelledDecoder chosen = decoder_for_label(detect_encoding(resources.detector, input->view(), cut_short));

    NameSearch names(folder_fd, filename);
    const std::string shown_copy = joined_path(directory, names.name());
    const Access made_with = input->copy_access();
    OutputFile copy = OutputFile::create(resources.copy_memory, folder_fd, *folder->file_system, made_with, shown_copy);
    CopySink sink(copy, *input);
    chosen.decoder->decode(input->view(), sink);
    if (read_whole)
        read_whole(path);
    // A big file is read while it is decoded, long after it was opened: an
    // owner who shut someone out meanwhile, and then wrote what they are not
    // to read, has the copy shut them out too. This is the last look, as the
    // input closes here: a copy waiting to be named with its input open would
    // hold a third descriptor. Where nothing changed, the copy already is as
    // it must be. The same look tells that the input was whole.
    const Access now = input->whole_copy_access();
    if (now != made_with)
        copy.restrict_access(now, shown_copy);
    copy.finish_writing();
    label = chosen.label;
    return std::make_unique<WrittenCopy>(
        WrittenCopy{std::move(folder), directory, std::move(names), std::move(copy), input->view().size()});
}

} // namespace

ConversionRun::ConversionRun(std::function<void(const FileResult &)> on_result, std::function<void(const std::string &)> on_read_whole)
    : report(std::move(on_result))
    , read_whole(std::move(on_read_whole))
    , batch([this](const SettledCopy &copy) { copy_settled(copy); })
{
}

void ConversionRun::convert(const std::string &path)
{
    FileResult result{FileResult::Outcome::skipped, path, {}, {}, nullptr};
    std::unique_ptr<WrittenCopy> copy;
    try {
        copy = write_copy(resources, folders, path, result.label, read_whole);
    } catch (const std::exception &) {
        result.outcome = FileResult::Outcome::failed;
        result.failure = std::current_exception();
    }
    unreported.push_back({std::move(result), !copy});
    if (copy)
        batch.add(std::move(copy));
    else
        report_settled();
}

void ConversionRun::finish()
{
    batch.finish();
}

// The batch settles copies in the order they were added: this one is the
// first whose copy still waited.
void ConversionRun::copy_settled(const SettledCopy &copy)
{
    const auto waiting = std::find_if(unreported.begin(), unreported.end(), [](const Entry &e) { return !e.settled; });
    FileResult &result = waiting->result;
    if (copy.failure) {
        result.outcome = FileResult::Outcome::failed;
        result.failure = copy.failure;
    } else {
        result.outcome = FileResult::Outcome::converted;
        result.copy_path = copy.path;
    }
    waiting->settled = true;
    report_settled();
}

// Reports the files at the front whose outcome is known, in order.
void ConversionRun::report_settled()
{
    while (!unreported.empty() && unreported.front().settled) {
        report(unreported.front().result);
        unreported.pop_front();
    }
}
