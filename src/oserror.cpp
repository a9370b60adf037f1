#include "oserror.h"
#include "pathtext.h"

#include <cstring>

static std::string describe(int error_number)
{
    // The English text, whatever the user's locale: the log's data is English.
    const char *message = strerrordesc_np(error_number);
    return "[Errno " + std::to_string(error_number) + "] "
        + (message ? message : "Unknown error " + std::to_string(error_number));
}

OsError::OsError(int error_number)
    : std::runtime_error(describe(error_number))
{
}

OsError::OsError(int error_number, const std::string &path)
    : std::runtime_error(describe(error_number) + ": '" + display_path(path).toStdString() + "'")
{
}
