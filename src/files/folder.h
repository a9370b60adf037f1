#ifndef PERNORA_FILES_FOLDER_H
#define PERNORA_FILES_FOLDER_H

#include "files/descriptor.h"

#include <sys/types.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// The folder at directory, opened once so that reading a file in it and
// writing its copy beside it happen in that folder wherever it is moved
// meanwhile; nothing when the path leads nowhere (missing, through a
// non-directory, a link loop). Other errors throw OsError naming shown_path.
std::optional<Descriptor> open_folder(const std::string &directory, const std::string &shown_path);

// What the copies made on a file system learn of it once, for the run that
// makes them, instead of asking again for each copy.
struct FileSystemFacts
{
    // Asks the file system that fd lies on.
    explicit FileSystemFacts(int fd);

    long type;   // statfs()'s magic number, 0 where it cannot tell
    // Whether a file made without a name can be given one later; unknown
    // until the first copy made there tries.
    std::optional<bool> names_unnamed_files;
};

// A folder opened for a run, with what the run knows of it.
struct OpenFolder
{
    Descriptor descriptor;
    dev_t device;
    ino_t inode;
    std::shared_ptr<FileSystemFacts> file_system;
};

// The folders of a run's files, each opened once and taken again by the
// next file whose folder's path still leads to it.
class RunFolders
{
public:
    // The folder that directory leads to now: one opened before, where that
    // is what the path leads to, else opened now; nothing as open_folder()
    // gives nothing. Errors throw OsError naming shown_path.
    std::shared_ptr<const OpenFolder> folder_at(const std::string &directory, const std::string &shown_path);

private:
    std::shared_ptr<const OpenFolder> opened(const std::string &directory, const std::string &shown_path);
    std::shared_ptr<FileSystemFacts> file_system_of(const OpenFolder &folder);

    std::vector<std::shared_ptr<const OpenFolder>> recent;   // the latest used last
    std::vector<std::pair<dev_t, std::shared_ptr<FileSystemFacts>>> file_systems;   // by device
};

#endif
