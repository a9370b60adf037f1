#ifndef PERNORA_FILES_ACCESS_H
#define PERNORA_FILES_ACCESS_H

#include <sys/stat.h>
#include <sys/types.h>

#include <string>

// Who may read and write a file: its permission bits, and the group that
// their group part is for.
struct Access
{
    mode_t mode;
    gid_t group;
};

inline bool operator==(Access a, Access b)
{
    return a.mode == b.mode && a.group == b.group;
}

inline bool operator!=(Access a, Access b)
{
    return !(a == b);
}

// What the copy of the open file fd, of status st, may grant: its owner, who
// makes it, may read and write it; its group and everyone else have no
// permission the input lacks and no execute bit, and no more than the input's
// owner (but to the user who makes the copy), its group and every user and
// group its access ACL names may do.
Access copy_access(int fd, const struct stat &st);

// Cuts the new copy fd down to access, whatever the folder's default ACL or
// the group the copy was made in, and gives its status as it was before its
// mode was cut. Errors throw OsError naming shown_path.
struct stat restrict_access(int fd, Access access, const std::string &shown_path);

#endif
