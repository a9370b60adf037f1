#ifndef PERNORA_FILES_OUTPUT_H
#define PERNORA_FILES_OUTPUT_H

#include "files/access.h"
#include "files/descriptor.h"
#include "files/folder.h"
#include "files/newfile.h"
#include "files/writer.h"

#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// The file systems that a flush of copies together flushed, each with the
// error its flush reported.
class FlushedFileSystems
{
public:
    // For a folder on device: nothing where its file system was not flushed,
    // else the error that counts against the names given there (0 for none).
    std::optional<int> names_error(dev_t device) const;

private:
    friend class OutputFile;
    std::vector<std::pair<dev_t, int>> flushed;
};

// A new file in an open folder, written through a buffer, that gets its name
// only once complete and on the disk, and never takes a name from anything
// that exists. Where the file system allows it the file has no name until
// then; elsewhere it is written under a hidden temporary name beside its own,
// which is all a killed run or a power cut can leave. Either way no name ever
// stands for a truncated copy or for data not yet written. Errors while
// writing or flushing throw OsError without a path, as a full disk is not the
// file's fault.
//
// The calling sequence, each step once but write() and restrict_access():
//
//   OutputFile::create()      writing: unnamed, or under its temporary name
//   write()...
//   restrict_access()         optional, any number of times before name_as()
//   finish_writing()          complete
//   flush_together()          optional, with the other copies of a group
//   flush_to_disk()           on_disk
//   name_as()                 until it gives true: named
//   flush_names()             its name on the disk
//   close()                   closed
//
// A copy destroyed before it is closed is removed, whatever it is named.
class OutputFile
{
public:
    // A file in folder for the copy that is to be shown as shown_path, with no
    // more access than access grants, on the file system that file_system
    // tells of, written through the buffer memory keeps and counted in it. The
    // folder and memory stay while the file lives. Errors throw OsError
    // naming shown_path.
    static OutputFile create(CopyMemory &memory, int folder, FileSystemFacts &file_system, Access access,
                             const std::string &shown_path);
    // The same for a copy made on its own, whose file system is asked for it alone.
    static OutputFile create(CopyMemory &memory, int folder, Access access, const std::string &shown_path);

    ~OutputFile();
    OutputFile(OutputFile &&other) noexcept;
    OutputFile(const OutputFile &) = delete;
    OutputFile &operator=(const OutputFile &) = delete;

    // Cuts the copy down to access too: what it was made with still holds, so
    // it grants the less of the two. Errors throw OsError naming shown_path.
    void restrict_access(Access access, const std::string &shown_path);

    void write(const char *data, std::size_t size);
    // Writes out what is buffered, passing the buffer on to the next copy, and
    // has the system start writing it to the disk.
    void finish_writing();
    // Waits until the file's data is on the disk, unless a flush of its
    // whole file system has just put it there. Throws OsError without a path.
    void flush_to_disk();
    // Gives the file, written out and flushed, the name `name` in its folder;
    // false when something already exists there, which stays as it is. Other
    // errors throw OsError naming shown_path.
    bool name_as(const std::string &name, const std::string &shown_path);
    // Closes the file, which is then finished.
    void close();

    // Waits until the names given in its folder, this one's among them, are
    // on the disk: with the whole file system, or the folder alone on FUSE
    // file systems, which hear nothing of a file system's flush. Where
    // flush_together() has just flushed its file system, flushed_with_others
    // is what that reported. Throws OsError naming shown_path.
    void flush_names(const std::string &shown_path, std::optional<int> flushed_with_others = std::nullopt);

    // Waits until the data of all of copies, complete and not yet named, is
    // on the disk, a whole file system at a time, which costs far less than
    // one copy at a time. A copy whose file system reports no error is then
    // on the disk; the others' own flush_to_disk() finds out which of them
    // failed, and an error counts against the names they are then given. The
    // same flush puts the names given so far on the disk where they are on a
    // file system of those copies, which the result tells.
    static FlushedFileSystems flush_together(const std::vector<OutputFile *> &copies);

private:
    OutputFile(CopyMemory &memory, int folder_fd, long file_system_type, NewFile made, std::unique_ptr<char[]> buffer);
    void take_identity(const struct stat &st);
    void remove_if_still_ours() const;

    int folder;
    Descriptor file;
    std::string name;   // the file's name in folder, temporary until named; empty while it has none
    dev_t device = 0;
    ino_t inode = 0;
    bool on_fuse = false;
    enum class Stage {
        writing,
        on_disk,
        named,
        closed
    };
    Stage stage = Stage::writing;
    int file_system_error = 0;   // what the flush of its file system reported since it was made
    BufferedWriter writer;
};

#endif
