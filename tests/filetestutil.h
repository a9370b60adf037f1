#ifndef PERNORA_FILETESTUTIL_H
#define PERNORA_FILETESTUTIL_H

// What the tests share to make and look at files; no window.

#include <QByteArray>
#include <QtGlobal>

#include <fcntl.h>
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

namespace testutil {

inline void write_bytes(const std::string &path, const QByteArray &bytes)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0 || ::write(fd, bytes.constData(), size_t(bytes.size())) != bytes.size())
        qFatal("cannot write test file %s", path.c_str());
    ::close(fd);
}

// Empty when there is no such file. Paths are bytes, whatever the locale.
inline QByteArray read_bytes(const std::string &path)
{
    QByteArray bytes;
    const int fd = ::open(path.c_str(), O_RDONLY);
    if (fd < 0)
        return bytes;
    char buffer[4096];
    ssize_t n;
    while ((n = ::read(fd, buffer, sizeof buffer)) > 0)
        bytes.append(buffer, int(n));
    ::close(fd);
    return bytes;
}

inline bool exists(const std::string &path)
{
    return ::access(path.c_str(), F_OK) == 0;
}

// Root reads and writes anything, so tests of refused access run as nobody,
// in nobody's group.
class UnprivilegedScope
{
public:
    UnprivilegedScope()
        : was_root(geteuid() == 0)
    {
        if (was_root && (setegid(65534) != 0 || seteuid(65534) != 0))
            qFatal("cannot drop privileges");
    }
    ~UnprivilegedScope()
    {
        if (was_root && (seteuid(0) != 0 || setegid(0) != 0))
            qFatal("cannot regain privileges");
    }

private:
    bool was_root;
};

// Bits of which of first and second the user nobody can read in group:
// 1 for first, 2 for second. In a child process, as its groups must change
// before its user does, after which they can change no more.
inline int readable_as_nobody(gid_t group, const std::string &first, const std::string &second)
{
    const auto readable = [](const std::string &path) {
        char byte;
        const int fd = ::open(path.c_str(), O_RDONLY);
        const bool read = fd >= 0 && ::read(fd, &byte, 1) == 1;
        if (fd >= 0)
            ::close(fd);
        return read;
    };
    const pid_t child = fork();
    if (child == 0) {
        if (setgroups(1, &group) != 0 || setegid(group) != 0 || seteuid(65534) != 0)
            _exit(64);
        _exit((readable(first) ? 1 : 0) | (readable(second) ? 2 : 0));
    }
    int status = 0;
    return waitpid(child, &status, 0) == child && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// user::rw- user:nobody:--- group::r-- mask::r-- other::r--: the mode reads 0644.
inline const QByteArray nobody_shut_out("\x02\0\0\0"
                                        "\x01\0\x06\0\xff\xff\xff\xff"
                                        "\x02\0\0\0\xfe\xff\0\0"
                                        "\x04\0\x04\0\xff\xff\xff\xff"
                                        "\x10\0\x04\0\xff\xff\xff\xff"
                                        "\x20\0\x04\0\xff\xff\xff\xff",
                                        44);

} // namespace testutil

#endif
