#ifndef PERNORA_FILES_NEWFILE_H
#define PERNORA_FILES_NEWFILE_H

#include "files/descriptor.h"
#include "files/folder.h"

#include <sys/types.h>

#include <string>

// A new file in a folder that no name stands for until it is complete: it has
// no name where the file system can make such a file and name it later, and
// elsewhere a hidden temporary name, which nobody takes for a finished copy.
struct NewFile
{
    Descriptor file;
    std::string temporary;   // empty for a file with no name
};

// A new file in folder, on the file system that file_system tells of, which
// learns from the first whether unnamed files can be named there. Errors
// throw OsError naming shown_path.
NewFile open_new_file(int folder, FileSystemFacts &file_system, mode_t mode, const std::string &shown_path);

// Gives the new file fd, now under name in folder (empty for none), the name
// target without ever replacing what exists there; name is target once the
// file has it. False when target is taken. Other errors throw OsError naming
// shown_path.
bool name_new_file(int fd, int folder, std::string &name, const std::string &target, const std::string &shown_path);

#endif
