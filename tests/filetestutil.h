#ifndef PERNORA_FILETESTUTIL_H
#define PERNORA_FILETESTUTIL_H

// What the tests share to make and look at files; no window.

#include <QByteArray>
#include <QtGlobal>

#include <fcntl.h>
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
    UnprivilegedScope() : was_root(geteuid() == 0)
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

} // namespace testutil

#endif
