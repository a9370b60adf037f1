#include "oserror.h"
#include "pathtext.h"

#include <cstring>

static std::string describe(int error_number)
{
    // The system's message in the user's language, as the toolkit set the
    // locale from the environment when it started; under C it is English.
    char buffer[256];
    const char *message = strerror_r(error_number, buffer, sizeof buffer);
    return "[Errno " + std::to_string(error_number) + "] " + QString::fromLocal8Bit(message).toStdString();
}

OsError::OsError(int error_number)
    : std::runtime_error(describe(error_number))
{
}

OsError::OsError(int error_number, const std::string &path)
    : std::runtime_error(describe(error_number) + ": '" + display_path(path).toStdString() + "'")
{
}
