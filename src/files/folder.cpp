#include "files/folder.h"
#include "files/oserror.h"

#include <fcntl.h>

#include <cerrno>

std::optional<Descriptor> open_folder(const std::string &directory, const std::string &shown_path)
{
    Descriptor folder(::open(directory.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (folder.get() >= 0)
        return folder;
    if (errno == ENOENT || errno == ENOTDIR || errno == ELOOP)
        return std::nullopt;
    throw OsError(errno, shown_path);
}
