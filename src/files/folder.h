#ifndef PERNORA_FILES_FOLDER_H
#define PERNORA_FILES_FOLDER_H

#include "files/descriptor.h"

#include <optional>
#include <string>

// The folder at directory, opened once so that reading a file in it and
// writing its copy beside it happen in that folder wherever it is moved
// meanwhile; nothing when the path leads nowhere (missing, through a
// non-directory, a link loop). Other errors throw OsError naming shown_path.
std::optional<Descriptor> open_folder(const std::string &directory, const std::string &shown_path);

#endif
