#!/usr/bin/env bash
# Runs the README's `make test` on a fresh Debian of another release, as a new
# user would have it: debootstrap's minimal system with only git and make
# added, the committed checkout cloned into it. The system is set up as a
# machine is (its root a mount point; /proc, /sys, /dev with /dev/shm and
# /dev/pts), so that nothing skips there that runs here. Needs root.
#
#   test-release.sh SUITE     (bookworm, trixie, forky, ...)
#
# RELEASE_ROOT   where the system is made (build-release/SUITE); a system
#                there from an earlier run is removed first, unless
#                RELEASE_REUSE=1 reuses it
# RELEASE_CACHE  the packages downloaded, kept for the next run (build-release/cache)
# DEBIAN_MIRROR  the archive (that of this machine's apt sources by default)
# RELEASE_PACKAGES further packages the system gets beside git and make, as a
#                desktop machine has them (gir1.2-gtk-4.0 on every GNOME one)
# RELEASE_COMMAND what runs in the checkout there (make test); with
#                RELEASE_REUSE=1 and RELEASE_COMMAND=bash, a shell in the
#                system of an earlier run, its checkout moved to this commit
set -euo pipefail
suite=${1:?usage: test-release.sh SUITE}
checkout=$(cd "$(dirname "$0")/../.." && pwd)
root=$(realpath -m "${RELEASE_ROOT:-$checkout/build-release/$suite}")
cache=$(realpath -m "${RELEASE_CACHE:-$checkout/build-release/cache}")
command=${RELEASE_COMMAND:-make test}
inside=/root/pernora

# The first Debian archive apt here is set up with, in either format of its sources.
this_machines_mirror() {
    { cat /etc/apt/sources.list.d/*.sources 2>/dev/null || true; } |
        awk '$1 == "URIs:" && $2 !~ /security/ { print $2; exit }'
    { cat /etc/apt/sources.list /etc/apt/sources.list.d/*.list 2>/dev/null || true; } |
        awk '$1 == "deb" && $2 !~ /^\[/ && $2 !~ /security/ { print $2; exit }'
}
mirror=${DEBIAN_MIRROR:-$(this_machines_mirror | head -n 1)}
mirror=${mirror:-http://deb.debian.org/debian}

mounted_below() {
    findmnt -rn -o TARGET | awk -v root="$root" '$0 == root || index($0, root "/") == 1'
}

# Ends what the tests left running in the system, then unmounts all of it.
leave() {
    local link
    for link in $(find /proc/[0-9]*/root -maxdepth 0 -lname "$root" 2>/dev/null); do
        link=${link#/proc/}
        kill -KILL "${link%/root}" 2>/dev/null || true
    done
    sleep 1
    mounted_below | sort -r | while read -r point; do
        umount "$point" 2>/dev/null || umount -l "$point"
    done
}

if [ -n "$(mounted_below)" ]; then
    echo "$root has mounts of an earlier run still in it:" >&2
    mounted_below >&2
    exit 1
fi
if [ "${RELEASE_REUSE:-0}" != 1 ] || [ ! -x "$root/usr/bin/apt-get" ]; then
    rm -rf --one-file-system "$root"
    mkdir -p "$root" "$cache/debootstrap"
    # debootstrap knows the next release only once it is updated; it is made as unstable is.
    script=/usr/share/debootstrap/scripts/$suite
    [ -e "$script" ] || script=/usr/share/debootstrap/scripts/sid
    debootstrap --variant=minbase --cache-dir="$cache/debootstrap" "$suite" "$root" "$mirror" "$script"
fi

trap leave EXIT
mount --bind "$root" "$root"
mount --make-private "$root"
mount -t proc proc "$root/proc"
mount -t sysfs sysfs "$root/sys"
mount --bind /dev "$root/dev"
mount --make-rslave "$root/dev"
mount --bind /dev/pts "$root/dev/pts"
mount --make-rslave "$root/dev/pts"
mount -t tmpfs -o mode=1777,nosuid,nodev tmpfs "$root/dev/shm"
mkdir -p "$cache/apt-$suite"
mount --bind "$cache/apt-$suite" "$root/var/cache/apt/archives"
cp /etc/resolv.conf "$root/etc/resolv.conf" 2>/dev/null || true

in_system() {
    chroot "$root" env -i HOME=/root TERM="${TERM:-dumb}" PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
        CI="${CI:-}" DEBIAN_FRONTEND=noninteractive "$@"
}

in_system apt-get update < /dev/null
in_system apt-get install -y --no-install-recommends git make ${RELEASE_PACKAGES:-} < /dev/null
# A checkout of an earlier run keeps its build folders, to build again only what changed.
if [ "${RELEASE_REUSE:-0}" != 1 ] || [ ! -d "$root$inside/.git" ]; then
    rm -rf "$root$inside"
    git clone --quiet --no-hardlinks "$checkout" "$root$inside"
fi
git -C "$root$inside" fetch --quiet "$checkout" HEAD
git -C "$root$inside" checkout --quiet --detach FETCH_HEAD
echo "$suite: $command on $(git -C "$root$inside" log -1 --format='%h %s')"
in_system sh -c "cd $inside && $command"
