#ifndef PERNORA_FILES_OSERROR_H
#define PERNORA_FILES_OSERROR_H

#include <exception>
#include <string>

// A failed system call: its error number and, where the error concerns a
// file, that file's path as the file system's bytes. The line the user sees
// is made from these where the error is logged; what() is the same line in
// the system's words with the path's raw bytes.
class OsError : public std::exception
{
public:
    explicit OsError(int error_number);
    OsError(int error_number, std::string path);

    int error_number() const { return number; }
    bool has_path() const { return with_path; }
    const std::string &path() const { return file; }
    const char *what() const noexcept override { return description.c_str(); }

private:
    int number;
    bool with_path;
    std::string file;
    std::string description;
};

// "[Errno 13] Permission denied": the number and the system's message for it,
// in the language of the locale.
std::string errno_text(int error_number);

#endif
