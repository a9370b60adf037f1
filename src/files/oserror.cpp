#include "files/oserror.h"

#include <cstring>
#include <utility>

std::string errno_text(int error_number)
{
    char buffer[256];
    const char *message = strerror_r(error_number, buffer, sizeof buffer);
    return "[Errno " + std::to_string(error_number) + "] " + message;
}

OsError::OsError(int error_number)
    : number(error_number), with_path(false), description(errno_text(error_number))
{
}

OsError::OsError(int error_number, std::string path)
    : number(error_number), with_path(true), file(std::move(path)), description(errno_text(error_number) + ": '" + file + "'")
{
}
