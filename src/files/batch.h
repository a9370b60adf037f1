#ifndef PERNORA_FILES_BATCH_H
#define PERNORA_FILES_BATCH_H

#include "files/folder.h"
#include "files/naming.h"
#include "files/output.h"

#include <sys/types.h>

#include <cstddef>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// The copies of one run from the moment each is written until it is on the
// disk under its name, or has failed. Flushing a copy at a time costs far
// more than flushing a group of them together, so copies wait in groups.
//
// The calling sequence:
//
//   CopyBatch batch(on_settled);        raises the process's limit on open files
//   for each file:
//       OutputFile file = OutputFile::create(...); file.write(...); file.finish_writing();
//       batch.add(std::make_unique<WrittenCopy>(..., std::move(file), ...));   may end a group
//   batch.finish();                     ends the last group and puts its names on the disk
//
// A group ends after so many copies, or so many bytes of input, or as many
// descriptors as it may hold, or at finish(). Ending it flushes the group's data together with the names the
// group before was given, closes and settles the copies of the group before,
// and then names each copy of this one through its NameSearch; those names
// reach the disk with the next group's flush, or finish()'s own. on_settled is
// called once for each copy added, in the order they were added, when its
// name is on the disk or it has failed; a copy that failed is removed, and
// the others are never touched again.
//
// Each waiting copy holds its own descriptor, and its folder's with the
// other copies in that folder, and the copies of the group before wait while
// the next is written: a group's descriptors are held to what the limit on
// open files allows.
struct WrittenCopy
{
    std::shared_ptr<const OpenFolder> folder;   // with its identity, taken when it was opened
    std::string directory;                      // the folder's path, as the input's was listed
    NameSearch names;
    OutputFile file;
    std::size_t input_bytes;   // the size of the input it was made from
};

// What became of a copy: its path, or why it has none.
struct SettledCopy
{
    std::string path;              // where it is, once named and on the disk
    std::exception_ptr failure;    // what stopped it, or null
};

class CopyBatch
{
public:
    explicit CopyBatch(std::function<void(const SettledCopy &)> on_settled);
    CopyBatch(const CopyBatch &) = delete;
    CopyBatch &operator=(const CopyBatch &) = delete;

    void add(std::unique_ptr<WrittenCopy> copy);
    void finish();

private:
    struct Waiting
    {
        std::unique_ptr<WrittenCopy> copy;   // null once it failed
        std::string path;
        std::exception_ptr failure;
    };
    // A folder that copies were named in, by the first of them.
    struct Folder
    {
        dev_t device;
        ino_t inode;
        WrittenCopy *first;
    };

    void end_group();
    void put_names_on_disk(const FlushedFileSystems &flushed);
    void settle_named();
    void name_group();
    std::vector<Folder> folders_named_in() const;
    void fail_copies_in(const Folder &folder, std::exception_ptr failure);

    std::function<void(const SettledCopy &)> settled;
    const std::size_t most_descriptors;
    std::vector<Waiting> group;   // written, waiting for the group's flush
    std::vector<Waiting> named;   // the group before, whose names wait for the next flush
    std::size_t group_bytes = 0;
    std::size_t group_descriptors = 0;   // the copies' and, at most once each, their folders'
};

// Raises the soft limit on open files as far as the hard one allows, as it is
// there to be raised by programs that need more (the hard one is 2^19 under
// systemd), and returns how many descriptors the copies of a group and their
// folders may then hold. Process-wide state: the limit is only ever raised,
// and the event loop polls.
std::size_t raise_open_file_limit_for_copies();

#endif
