#ifndef PERNORA_CONVERT_CONVERSIONRUN_H
#define PERNORA_CONVERT_CONVERSIONRUN_H

#include "detection/detect.h"
#include "files/batch.h"
#include "files/folder.h"
#include "files/input.h"
#include "files/writer.h"

#include <deque>
#include <exception>
#include <functional>
#include <string>

// What became of one file of a run.
struct FileResult
{
    enum class Outcome {
        converted,
        skipped,
        failed
    };

    Outcome outcome;
    std::string path;              // as listed
    std::string label;             // converted: the encoding it was read in
    std::string copy_path;         // converted: where its copy is
    std::exception_ptr failure;    // failed: what stopped it
};

// What a run keeps from one file to the next, made once for all its files:
// fresh memory and a new detector for each of thousands of small files would
// cost more than converting them.
struct RunResources
{
    InputMemory input_memory;
    CopyMemory copy_memory;
    Detector detector;
};

// A conversion run: each file is read, its encoding detected, and its text
// decoded into a UTF-8 copy beside it; the copies reach the disk and their
// names a group at a time (see CopyBatch). Call convert() for each file in
// turn, then finish(); on_result hears of every file once, in the order they
// were given, each converted one once its copy's name is on the disk. A
// failure of one file is its result, and the run goes on.
//
// What a copy may grant is read from its open input when the copy is made,
// and again once the input's last byte is read (see
// FileContent::whole_copy_access()); the copy keeps the less of the two.
// on_read_whole, where given, hears of each input's path between its last byte
// and that second look, where a change of its owner's is the last to reach
// the copy: the tests make one there.
class ConversionRun
{
public:
    explicit ConversionRun(std::function<void(const FileResult &)> on_result,
                           std::function<void(const std::string &)> on_read_whole = {});

    void convert(const std::string &path);
    void finish();

private:
    void copy_settled(const SettledCopy &copy);
    void report_settled();

    struct Entry
    {
        FileResult result;
        bool settled;   // false while its copy waits in the batch
    };

    std::function<void(const FileResult &)> report;
    std::function<void(const std::string &)> read_whole;
    std::deque<Entry> unreported;
    // The copies that wait in the batch write through its memory.
    RunResources resources;
    RunFolders folders;
    CopyBatch batch;
};

#endif
