#include "files/access.h"
#include "files/oserror.h"

#include <linux/posix_acl.h>
#include <linux/posix_acl_xattr.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <vector>

namespace {

// Nothing in the program changes its user.
uid_t converting_user()
{
    static const uid_t user = geteuid();
    return user;
}

// The bits with the group part cut down to what everyone else may do, for
// people the group bits would otherwise let in without cause.
mode_t group_as_others(mode_t mode)
{
    return (mode & ~mode_t(070)) | (mode & (mode & 07) << 3);
}

// What the least of the users and groups an access ACL, as the kernel keeps
// it (a header, then entries of a tag, a permission and an id), names may do
// (the mask caps each of them), or nothing where it holds what the code does
// not know.
mode_t least_named_in(const std::vector<char> &acl)
{
    posix_acl_xattr_header header;
    if (acl.size() < sizeof header || (acl.size() - sizeof header) % sizeof(posix_acl_xattr_entry) != 0)
        return 0;
    const std::size_t count = (acl.size() - sizeof header) / sizeof(posix_acl_xattr_entry);
    std::memcpy(&header, acl.data(), sizeof header);
    std::vector<posix_acl_xattr_entry> entries(count);
    std::memcpy(entries.data(), acl.data() + sizeof header, count * sizeof(posix_acl_xattr_entry));
    if (header.a_version != POSIX_ACL_XATTR_VERSION)
        return 0;
    mode_t mask = 07, least = 07;
    for (const posix_acl_xattr_entry &entry : entries) {
        if (entry.e_tag == ACL_MASK)
            mask = entry.e_perm & 07;
        // The user who makes the copy owns it: what the ACL grants them stays theirs.
        else if ((entry.e_tag == ACL_USER && entry.e_id != converting_user()) || entry.e_tag == ACL_GROUP_OBJ
                 || entry.e_tag == ACL_GROUP)
            least &= entry.e_perm & 07;
        else if (entry.e_tag != ACL_USER_OBJ && entry.e_tag != ACL_USER && entry.e_tag != ACL_OTHER)
            return 0;
    }
    return least & mask;
}

// What the least of the users and groups the access ACL of fd names may do,
// as least_named_in() tells it; nothing where the file has no ACL. One that
// cannot be read may name anyone, and the least of them then may do nothing.
std::optional<mode_t> least_named_in_acl_of(int fd)
{
    const char *name = "system.posix_acl_access";
    ssize_t size;
    while ((size = fgetxattr(fd, name, nullptr, 0)) > 0) {
        std::vector<char> acl(static_cast<std::size_t>(size));
        const ssize_t read = fgetxattr(fd, name, acl.data(), acl.size());
        if (read >= 0) {
            acl.resize(std::size_t(read));
            return least_named_in(acl);
        }
        // It grew between the two calls.
        if (errno != ERANGE)
            return 0;
    }
    if (size < 0 && errno != ENODATA && errno != EOPNOTSUPP)
        return 0;
    return std::nullopt;
}

} // namespace

Access copy_access(int fd, const struct stat &st)
{
    // On the copy the input's owner (unless that is who makes it), its group
    // and the users and groups its ACL names may be in the copy's group or
    // among everyone else: neither part grants what one of them may not do on
    // the input. With an ACL the mode's group bits are its mask.
    const mode_t mode = st.st_mode & 0666;
    mode_t group = st.st_uid == converting_user() ? 06 : mode >> 6;
    group &= least_named_in_acl_of(fd).value_or(mode >> 3 & 07);
    const mode_t others = mode & group;
    // The copy belongs to whoever makes it, hers to read and change as any
    // file she makes: the input's owner bits may be someone else's, who let
    // her read it as a member of its group, a user its ACL names or anyone,
    // and a copy she could not open would be no copy at all.
    return {0600 | group << 3 | others, st.st_gid};
}

struct stat restrict_access(int fd, Access access, const std::string &shown_path)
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
    return st;
}
