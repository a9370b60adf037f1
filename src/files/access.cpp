#include "files/access.h"
#include "files/oserror.h"

#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>

// The bits with the group part cut down to what everyone else may do, for
// people the group bits would otherwise let in without cause.
static mode_t group_as_others(mode_t mode)
{
    return (mode & ~mode_t(070)) | (mode & (mode & 07) << 3);
}

Access copy_access(int fd, const struct stat &st)
{
    const mode_t mode = st.st_mode & 0666;
    // An access ACL may shut out any named user or group, who would be among
    // the copy's group or everyone else: neither may do anything.
    if (fgetxattr(fd, "system.posix_acl_access", nullptr, 0) > 0)
        return {mode & 0600, st.st_gid};
    // On the copy the input's owner (unless that is who makes it) and the
    // members of its group may be in the copy's group or among everyone else:
    // neither part grants what one of them may not do on the input.
    mode_t group = mode >> 3 & 07;
    if (st.st_uid != geteuid())
        group &= mode >> 6;
    const mode_t others = mode & group;
    return {(mode & 0600) | group << 3 | others, st.st_gid};
}

void restrict_access(int fd, Access access, const std::string &shown_path)
{
    // A default ACL of the folder gives a new file entries of its own, for
    // people the input may not let in, and takes the umask's place: the copy
    // keeps no entries and no permission bit that mode lacks.
    if (fremovexattr(fd, "system.posix_acl_access") != 0 && errno != ENODATA && errno != EOPNOTSUPP)
        throw OsError(errno, shown_path);
    struct stat st;
    if (fstat(fd, &st) != 0)
        throw OsError(errno, shown_path);
    // The copy is made in the converting user's group (or a set-group-ID
    // folder's), whose members the input's group bits were never meant for.
    const mode_t mode = st.st_gid == access.group ? access.mode : group_as_others(access.mode);
    // File systems without permissions of their own (FAT) ignore the change or refuse it.
    if ((st.st_mode & ~mode & 07777) != 0 && fchmod(fd, st.st_mode & mode & 07777) != 0 && errno != EPERM)
        throw OsError(errno, shown_path);
}
