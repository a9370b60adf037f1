#ifndef PERNORA_OSERROR_H
#define PERNORA_OSERROR_H

#include <stdexcept>
#include <string>

// A failed system call. Its description reads "[Errno 13] Permission denied",
// followed by ": '/the/path'" when the error concerns a file; the message is
// the system's own, in the language of the locale ("許可がありません" on ja_JP).
class OsError : public std::runtime_error
{
public:
    explicit OsError(int error_number);
    OsError(int error_number, const std::string &path);
};

#endif
