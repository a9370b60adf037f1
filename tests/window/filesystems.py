#!/usr/bin/env python3
"""The copy's promises on the file systems users' files live on.

Makes small images of ext4 and XFS (unnamed files through O_TMPFILE), exFAT through
exfat-fuse and NTFS through ntfs-3g, also with Windows' case-insensitive names
(none of these has unnamed files or takes RENAME_NOREPLACE; exFAT has no hard
links and ignores case), mounts each, and runs the program on files there:

    filesystems.py CONVERT_FILES

CONVERT_FILES converts the files it is given as the window does and prints the
log. Then a FUSE file system of the test's own (fusepy) serves files that state
no size, as /proc files do, one of them with data without end. Needs root; a file system that cannot be mounted here (no loop devices,
no /dev/fuse) is skipped with its reason, and the whole test (exit 77) when
none can. At the end a table shows what each file system did.
"""

import errno
import fcntl
import os
import re
import resource
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import time

SKIPPED = 77
IMAGE_MIB = 448
BIG_MIB = 256      # a file this big cannot be copied on its own image
RACE_MIB = 64
KILL_AT = 32 << 20
F_SETLEASE = 1024
FS_IOC_SHUTDOWN = 0x8004587D   # _IOR('X', 125, __u32)
SHUTDOWN_NOLOGFLUSH = 2
GROUP_COPIES = 1024   # the converter flushes and names its copies this many at a time

# "これは日本語のテキストです。\n" in Shift_JIS, and as UTF-8.
SHIFT_JIS_TEXT = bytes.fromhex("82b182ea82cd93fa967b8cea82cc8365834c8358836782c582b781420a")
UTF8_TEXT = "これは日本語のテキストです。\n".encode()


class FileSystem:
    def __init__(self, key, name, make, mount, case_insensitive, name_unit, block_device=False):
        self.key = key                      # names its image and mount point
        self.name = name
        self.make = make                    # argv that formats the image, which is appended
        self.mount_argv = mount             # (image or device, folder, read-only) -> argv
        self.case_insensitive = case_insensitive
        self.name_unit = name_unit          # what the 255-limit of a name counts
        self.block_device = block_device    # mounts a loop device, not the image itself
        self.seen = {}                      # what the summary reports


FILE_SYSTEMS = [
    FileSystem("ext4", "ext4", ["mkfs.ext4", "-q", "-F"],
               lambda image, folder, ro: ["mount", "-o", "loop" + (",ro" if ro else ""), image, folder],
               False, "bytes"),
    FileSystem("xfs", "XFS", ["mkfs.xfs", "-q", "-f"],
               lambda image, folder, ro: ["mount", "-o", "loop" + (",ro" if ro else ""), image, folder],
               False, "bytes"),
    FileSystem("exfat", "exFAT (exfat-fuse)", ["mkfs.exfat"],
               lambda device, folder, ro: ["mount.exfat-fuse"] + (["-o", "ro"] if ro else []) + [device, folder],
               True, "utf-16", block_device=True),
    FileSystem("ntfs", "NTFS (ntfs-3g)", ["mkntfs", "-Q", "-F", "-q"],
               lambda image, folder, ro: ["ntfs-3g"] + (["-o", "ro"] if ro else []) + [image, folder],
               False, "utf-16"),
    FileSystem("ntfs-windows", "NTFS, Windows names", ["mkntfs", "-Q", "-F", "-q"],
               lambda image, folder, ro: ["lowntfs-3g", "-o", "ignore_case,windows_names" + (",ro" if ro else ""),
                                          image, folder],
               True, "bytes"),   # when it ignores case, lowntfs-3g counts a name in bytes of UTF-8
]


class Failure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


def run(argv):
    return subprocess.run(argv, check=True, capture_output=True, text=True).stdout.strip()


def write_file(path, data=b"", mib=0):
    with open(path, "wb") as f:
        f.write(data)
        line = b"the quick brown fox jumps over the lazy dog 0123456789\n" * 1024
        for _ in range(mib * (1 << 20) // len(line)):
            f.write(line)


def read_file(path):
    with open(path, "rb") as f:
        return f.read()


def entries(folder):
    return sorted(os.listdir(folder))


started = []


def start_converting(helper, *paths, open_files=None):
    """open_files: a limit on the converter's open files, which bounds how
    many copies it holds open at once."""
    limit = (lambda: resource.setrlimit(resource.RLIMIT_NOFILE, (open_files, open_files))) if open_files else None
    started.append(subprocess.Popen([helper, *paths], stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                    env=dict(os.environ, QT_QPA_PLATFORM="offscreen"), preexec_fn=limit))
    return started[-1]


def stop_converting():
    while started:
        process = started.pop()
        if process.poll() is None:
            process.send_signal(signal.SIGCONT)
            process.kill()
        process.communicate()


def log_of(process):
    out, err = process.communicate(timeout=300)
    check(process.returncode == 0, f"the converter failed: {err.decode(errors='replace')}")
    return [line for line in out.decode().splitlines() if line and not line.startswith("ドロップ: ")]


def convert(helper, *paths, open_files=None):
    return log_of(start_converting(helper, *paths, open_files=open_files))


def output_of(process, folder, inputs):
    """The copy the converter has open in folder, as (name, size), or None."""
    try:
        for fd in os.listdir(f"/proc/{process.pid}/fd"):
            target = os.readlink(f"/proc/{process.pid}/fd/{fd}")
            if target.startswith(folder + "/") and target not in inputs:
                return os.path.basename(target), os.stat(f"/proc/{process.pid}/fd/{fd}").st_size
    except FileNotFoundError:
        pass
    return None


def wait_for_output(process, folder, inputs, size):
    while process.poll() is None:
        seen = output_of(process, folder, inputs)
        if seen and seen[1] >= size:
            return seen
        time.sleep(0.002)
    raise Failure("the conversion ended before its copy was seen: " + " ".join(log_of(process)))


def route(open_name):
    if open_name.startswith("#") or open_name.endswith("(deleted)"):
        return "unnamed (O_TMPFILE)"
    check(open_name.startswith(".") and open_name.endswith(".part") and not open_name.startswith("変換後-"),
          f"the copy is written under {open_name!r}, which is not an obviously temporary name")
    return "hidden temporary name"


def converted(path, label, copy):
    return f"変換: {path} ({label}) -> {copy}"


def failed(path, number, named=None):
    """A pattern for the error line; the reason's words follow the user's locale."""
    tail = f": '{re.escape(named)}'" if named else ""
    return re.compile(re.escape(f"エラー: {path} -> [Errno {number}] ") + "[^:']+" + tail + "$")


def check_error(log, pattern):
    check(len(log) == 1 and pattern.match(log[0]), f"expected {pattern.pattern}, logged {log}")


# The rows: each gets a fresh folder on the mounted file system.

def copies_exact_and_numbered(fs, helper, folder):
    memo = folder + "/memo.txt"
    write_file(memo, SHIFT_JIS_TEXT)
    log = convert(helper, memo, memo)
    check(log == [converted(memo, "SHIFT_JIS", folder + "/変換後-memo.txt"),
                  converted(memo, "SHIFT_JIS", folder + "/変換後-memo(1).txt")], f"logged {log}")
    check(entries(folder) == ["memo.txt", "変換後-memo(1).txt", "変換後-memo.txt"], f"left {entries(folder)}")
    check(read_file(folder + "/変換後-memo.txt") == UTF8_TEXT, "the copy is not the text in UTF-8")
    check(read_file(memo) == SHIFT_JIS_TEXT, "the input changed")


def killed_mid_write_leaves_no_finished_name(fs, helper, folder):
    big = folder + "/big.txt"
    write_file(big, mib=BIG_MIB)
    process = start_converting(helper, big)
    open_name, size = wait_for_output(process, folder, [big], KILL_AT)
    process.kill()
    process.wait()
    left = [name for name in entries(folder) if name != "big.txt"]
    fs.seen["kill left"] = ", ".join(f"{name} ({os.path.getsize(folder + '/' + name) >> 20} MiB)"
                                     for name in left) or "nothing"
    check(not any(name.startswith("変換後-") for name in left), f"a killed run left {fs.seen['kill left']}")
    fs.seen["route"] = route(open_name)
    for name in left:
        os.unlink(folder + "/" + name)
    # The same file, let run, cannot fit beside itself.
    log = convert(helper, big)
    check_error(log, failed(big, errno.ENOSPC))
    check(entries(folder) == ["big.txt"], f"a full disk left {entries(folder)}")


def name_at_the_length_limit(fs, helper, folder):
    # "変換後-" is 10 bytes of UTF-8, 4 units of UTF-16.
    prefix = 10 if fs.name_unit == "bytes" else 4
    longest = "a" * (255 - prefix - len(".txt")) + ".txt"
    for name, fits in ((longest, True), ("a" + longest, False)):
        path = folder + "/" + name
        write_file(path, b"text\n")
        log = convert(helper, path)
        copy = folder + "/変換後-" + name
        if fits:
            check(log == [converted(path, "ASCII", copy)], f"at the limit, logged {log}")
            check(read_file(copy) == b"text\n", "the copy at the limit is not the text")
        else:
            check_error(log, failed(path, errno.ENAMETOOLONG, copy))
    check(len(entries(folder)) == 3, f"left {entries(folder)}")


def case_variant_is_kept(fs, helper, folder):
    memo = folder + "/memo.txt"
    write_file(memo, b"memo\n")
    write_file(folder + "/変換後-MEMO.txt", b"keep")
    expected = "変換後-memo(1).txt" if fs.case_insensitive else "変換後-memo.txt"
    log = convert(helper, memo)
    check(log == [converted(memo, "ASCII", folder + "/" + expected)], f"logged {log}")
    check(read_file(folder + "/変換後-MEMO.txt") == b"keep", "the case variant was replaced")
    check(read_file(folder + "/" + expected) == b"memo\n", "the copy is not the text")


def name_taken_while_writing_is_kept(fs, helper, folder):
    mid = folder + "/mid.txt"
    write_file(mid, mib=RACE_MIB)
    process = start_converting(helper, mid)
    wait_for_output(process, folder, [mid], 1)
    # Held still while someone else makes a file under the copy's name
    # (in other letter case where the file system ignores case).
    process.send_signal(signal.SIGSTOP)
    theirs = "変換後-MID.txt" if fs.case_insensitive else "変換後-mid.txt"
    try:
        fd = os.open(folder + "/" + theirs, os.O_WRONLY | os.O_CREAT | os.O_EXCL)
    except FileExistsError:
        raise Failure(f"{theirs} is taken while the copy is still being written") from None
    finally:
        process.send_signal(signal.SIGCONT)
    os.write(fd, b"theirs")
    os.close(fd)
    log = log_of(process)
    check(log == [converted(mid, "ASCII", folder + "/変換後-mid(1).txt")], f"logged {log}")
    check(read_file(folder + "/" + theirs) == b"theirs", "the file made meanwhile was replaced")
    # lowntfs-3g lists every name in lower case when it ignores case.
    fold = str.lower if fs.case_insensitive else str
    check(sorted(map(fold, entries(folder))) == sorted(map(fold, ["mid.txt", theirs, "変換後-mid(1).txt"])),
          f"left {entries(folder)}")


def hold_lease(path, let_go):
    """A child that holds a write lease on path and, once a reader has asked
    it to let go, runs let_go and lets go. Returns its pid, or None with the
    reason where the file system has no leases."""
    ready_r, ready_w = os.pipe()
    holder = os.fork()
    if holder == 0:
        os.close(ready_r)
        signal.pthread_sigmask(signal.SIG_BLOCK, [signal.SIGIO])
        fd = os.open(path, os.O_RDONLY)
        try:
            fcntl.fcntl(fd, F_SETLEASE, fcntl.F_WRLCK)
        except OSError as e:
            os.write(ready_w, errno.errorcode[e.errno].encode())
            os._exit(1)
        os.write(ready_w, b"held")
        signal.sigwait([signal.SIGIO])
        let_go()
        fcntl.fcntl(fd, F_SETLEASE, fcntl.F_UNLCK)
        os._exit(0)
    os.close(ready_w)
    answer = os.read(ready_r, 16).decode()
    os.close(ready_r)
    if answer != "held":
        os.waitpid(holder, 0)
        return None, answer
    return holder, None


def let_go_of(holder):
    _, status = os.waitpid(holder, 0)
    check(os.WIFEXITED(status) and os.WEXITSTATUS(status) == 0, "the lease holder was never asked to let go")


def leased_input_converts_after_the_break(fs, helper, folder):
    leased = folder + "/leased.txt"
    write_file(leased, b"leased\n")
    # Lets go a while after being asked, as a client flushing its changes would.
    holder, refused = hold_lease(leased, lambda: time.sleep(1))
    if not holder:
        fs.seen["lease"] = f"no leases ({refused})"
        return
    log = convert(helper, leased)
    let_go_of(holder)
    check(log == [converted(leased, "ASCII", folder + "/変換後-leased.txt")], f"logged {log}")
    fs.seen["lease"] = "converted after the break"


def power_cut_keeps_every_named_copy(fs, helper, folder):
    """Cut off as a power cut would be (the journal not written out) at once
    after the run, also one that names its copies a few at a time, and in the
    middle of one: every copy logged is there whole, and no name stands for
    less than its whole copy."""
    if not fs.can_cut_power:
        fs.seen["power cut"] = "not tried"
        return
    inputs = [f"{folder}/{i}.txt" for i in range(40)]
    for path in inputs:
        write_file(path, SHIFT_JIS_TEXT * 2000)
    absent = f"{folder}/absent.txt"
    # Held to 80 open files, the converter writes its copies a few at a time,
    # and the names of each few reach the disk with the flush of the next.
    for open_files in (None, 80):
        os.sync()
        log = convert(helper, *inputs[:17], absent, *inputs[17:], open_files=open_files)
        fs.cut_power()
        expected = [f"変換: {path} (" for path in inputs[:17]] + [f"スキップ（存在しないかファイルでない）: {absent}"] \
            + [f"変換: {path} (" for path in inputs[17:]]
        check(len(log) == len(expected) and all(line.startswith(e) for line, e in zip(log, expected)),
              f"logged {log}")
        missing = [path for path in inputs
                   if not os.path.exists(copy_of(path)) or read_file(copy_of(path)) != UTF8_TEXT * 2000]
        check(not missing, f"after a power cut at 「完了」 {len(missing)} of {len(inputs)} copies are missing or short"
              f" ({open_files or 'any number of'} open files)")
        for path in os.listdir(folder):
            if path.startswith("変換後-"):
                os.unlink(f"{folder}/{path}")
    os.sync()
    process = start_converting(helper, *(inputs * 5))
    time.sleep(0.3)
    fs.cut_power(before_mounting=lambda: (process.kill(), process.communicate()))
    short = [name for name in entries(folder)
             if name.startswith("変換後-") and read_file(f"{folder}/{name}") != UTF8_TEXT * 2000]
    check(not short, f"a power cut in a run left names for short copies: {short}")
    fs.seen["power cut"] = "copies whole"


def shutdown_after_a_group_was_named(fs, helper, folder):
    """The file system stops (as XFS does after any failed metadata write, or
    as a pulled USB stick ends) once the copies of a whole group were named,
    while the converter waits to read the next file: copies whose names may
    not be on the disk are never logged as converted."""
    if not fs.can_cut_power:
        fs.seen["shutdown"] = "not tried"
        return
    inputs = [f"{folder}/{i}.txt" for i in range(GROUP_COPIES)]
    for path in inputs:
        write_file(path, SHIFT_JIS_TEXT)
    leased = folder + "/leased.txt"
    write_file(leased, SHIFT_JIS_TEXT)
    os.sync()
    holder, refused = hold_lease(leased, fs.shut_down)
    check(holder, f"no lease to hold the converter with ({refused})")
    log = convert(helper, *inputs, leased)
    let_go_of(holder)
    fs.remount()
    converted_but_missing = [line for line in log
                             if line.startswith("変換: ") and not os.path.exists(line.rsplit(" -> ", 1)[1])]
    check(not converted_but_missing, f"{len(converted_but_missing)} copies logged as converted are missing: "
          f"{converted_but_missing[:3]}")
    expected = [failed(path, errno.EIO, folder) for path in inputs] + [failed(leased, errno.EIO, leased)]
    check(len(log) == len(expected) and all(e.match(line) for line, e in zip(log, expected)),
          f"logged {len(log)} lines: {log[:2]} ... {log[-2:]}")
    fs.seen["shutdown"] = "copies failed"


def copy_of(path):
    folder, name = os.path.split(path)
    return f"{folder}/変換後-{name}"


def read_only_mount_names_the_copy(fs, helper, folder):
    memo = folder + "/memo.txt"
    check_error(convert(helper, memo), failed(memo, errno.EROFS, folder + "/変換後-memo.txt"))


ROWS = [copies_exact_and_numbered, killed_mid_write_leaves_no_finished_name, name_at_the_length_limit,
        case_variant_is_kept, name_taken_while_writing_is_kept, leased_input_converts_after_the_break,
        power_cut_keeps_every_named_copy, shutdown_after_a_group_was_named]


class Mounted:
    def __init__(self, fs, work):
        self.fs = fs
        self.image = os.path.join(work, fs.key + ".img")
        self.folder = os.path.join(work, fs.key)
        self.loop = None
        os.mkdir(self.folder)
        with open(self.image, "wb") as f:
            f.truncate(IMAGE_MIB << 20)
        run(fs.make + [self.image])

    def mount(self, read_only=False):
        if self.fs.block_device and not self.loop:
            self.loop = run(["losetup", "--find", "--show", self.image])
        # The loop device or the FUSE daemon of the mount before may take a
        # moment to let go, and seconds on a busy machine (the exFAT image,
        # busy for over 5 s, was seen right after a build).
        deadline = time.monotonic() + (60 if read_only else 0)
        while True:
            try:
                return run(self.fs.mount_argv(self.loop or self.image, self.folder, read_only))
            except subprocess.CalledProcessError:
                if time.monotonic() >= deadline:
                    raise
                time.sleep(0.25)

    def unmount(self):
        run(["umount", self.folder])

    def cut_power(self, before_mounting=lambda: None):
        """Stops the file system as a power cut would, and mounts it again once
        before_mounting has ended what still uses it."""
        self.shut_down()
        before_mounting()
        self.remount()

    def shut_down(self):
        """Stops the file system at once, without writing out its journal
        (FS_IOC_SHUTDOWN, NOLOGFLUSH): every later write or flush fails."""
        fd = os.open(self.folder, os.O_RDONLY)
        try:
            fcntl.ioctl(fd, FS_IOC_SHUTDOWN, struct.pack("I", SHUTDOWN_NOLOGFLUSH))
        finally:
            os.close(fd)

    def remount(self):
        self.unmount()
        # Mounted again before its loop device has let go, the image would
        # come back as the file system that was shut down; on a busy machine
        # the kernel takes seconds to let go.
        deadline = time.monotonic() + 60
        while not self.loop and run(["losetup", "--associated", self.image]):
            check(time.monotonic() < deadline, f"the loop device of {self.image} never let go")
            time.sleep(0.05)
        self.mount()

    def release(self):
        if os.path.ismount(self.folder):
            subprocess.run(["umount", "-l", self.folder])
        if self.loop:
            subprocess.run(["losetup", "-d", self.loop])


def try_row(row, fs, helper, folder, failures):
    try:
        row(fs, helper, folder)
        print(f"PASS {fs.name}: {row.__name__}")
    except Failure as e:
        failures.append(f"{fs.name}: {row.__name__}: {e}")
        print(f"FAIL {failures[-1]}")
    stop_converting()


def test_file_system(fs, helper, work):
    mounted = Mounted(fs, work)
    try:
        try:
            mounted.mount()
        except subprocess.CalledProcessError as e:
            fs.seen["skipped"] = f"cannot mount here: {' '.join(e.cmd)}: {e.stderr.strip()}"
            return []
        failures = []
        fs.can_cut_power = fs.key in ("ext4", "xfs")
        fs.cut_power = mounted.cut_power
        fs.shut_down = mounted.shut_down
        fs.remount = mounted.remount
        for row in ROWS:
            folder = os.path.join(mounted.folder, row.__name__)
            os.mkdir(folder)
            try_row(row, fs, helper, folder, failures)
            shutil.rmtree(folder)
        folder = os.path.join(mounted.folder, "read_only")
        os.mkdir(folder)
        write_file(folder + "/memo.txt", b"memo\n")
        mounted.unmount()
        mounted.mount(read_only=True)
        try_row(read_only_mount_names_the_copy, fs, helper, folder, failures)
        return failures
    finally:
        mounted.release()


UNSTATED_SIZE_RESERVE = 512 << 20   # what a read of a file that states no size leaves free
UNSTATED_BOUND = 32 << 20           # what the converter is told is free beyond that
SERVED_FILES = {                     # name: (size stated, bytes served)
    "endless.txt": (0, 8 * UNSTATED_BOUND),   # without end, as far as the converter should go
    "proc-like.txt": (0, 100),
    "stated.txt": (2 * UNSTATED_BOUND, 2 * UNSTATED_BOUND),
}


def serve_files(mountpoint):
    """Mounts the SERVED_FILES at mountpoint in a child process, read
    directly from it (direct_io), so that reads go on past the size stated."""
    try:
        import fusepy
    except ImportError:
        import fuse as fusepy
    line = b"the quick brown fox jumps over the lazy dog 0123456789\n"

    class Served(fusepy.Operations):
        def getattr(self, path, fh=None):
            if path == "/":
                return {"st_mode": 0o40555, "st_nlink": 2}
            if path[1:] not in SERVED_FILES:
                raise fusepy.FuseOSError(errno.ENOENT)
            return {"st_mode": 0o100444, "st_nlink": 1, "st_size": SERVED_FILES[path[1:]][0]}

        def readdir(self, path, fh):
            return [".", ".."] + list(SERVED_FILES)

        def read(self, path, size, offset, fh):
            end = min(offset + size, SERVED_FILES[path[1:]][1])
            if end <= offset:
                return b""
            first = offset // len(line)
            data = line * ((end + len(line) - 1) // len(line) - first)
            return data[offset - first * len(line):end - first * len(line)]

    server = os.fork()
    if server == 0:
        try:
            fusepy.FUSE(Served(), mountpoint, foreground=True, ro=True, direct_io=True)
        finally:
            os._exit(0)
    for _ in range(200):
        if os.path.ismount(mountpoint):
            return server
        time.sleep(0.05)
    os.kill(server, signal.SIGKILL)
    os.waitpid(server, 0)
    raise Failure("the FUSE file system did not mount")


def test_files_that_state_no_size(helper, work):
    """Read through links, so that the copies go beside the links, with the
    system's free memory said to be UNSTATED_BOUND beyond the reserve."""
    try:
        import fusepy  # noqa: F401
    except ImportError:
        try:
            import fuse  # noqa: F401
        except ImportError:
            return "SKIPPED: no fusepy (python3-fusepy)", []
    if not os.path.exists("/dev/fuse"):
        return "SKIPPED: no /dev/fuse", []
    mountpoint = os.path.join(work, "served")
    folder = os.path.join(work, "unstated")
    os.mkdir(mountpoint)
    os.mkdir(folder)
    meminfo = os.path.join(work, "meminfo")
    with open(meminfo, "w") as f:
        f.write(f"MemTotal: {(UNSTATED_SIZE_RESERVE + UNSTATED_BOUND) >> 9} kB\n"
                f"MemAvailable: {(UNSTATED_SIZE_RESERVE + UNSTATED_BOUND) >> 10} kB\n")
    server = serve_files(mountpoint)
    try:
        links = [os.path.join(folder, name) for name in SERVED_FILES]
        for link in links:
            os.symlink(os.path.join(mountpoint, os.path.basename(link)), link)
        process = subprocess.Popen(["unshare", "--mount", "sh", "-c", 'mount --bind "$0" /proc/meminfo && exec "$@"',
                                    meminfo, helper, *links], stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                   env=dict(os.environ, QT_QPA_PLATFORM="offscreen"))
        started.append(process)
        log = log_of(process)
    except Failure as e:
        return "FAILED", [f"files that state no size: {e}"]
    finally:
        stop_converting()
        subprocess.run(["umount", mountpoint])
        os.waitpid(server, 0)
    # A file that gives more than it states reads as changed while read, a short one too.
    expected = [failed(links[0], errno.ENOMEM), failed(links[1], errno.EIO, links[1]),
                re.compile(re.escape(converted(links[2], "ASCII", copy_of(links[2]))) + "$")]
    if len(log) != len(expected) or not all(e.match(line) for line, e in zip(log, expected)):
        return "FAILED", [f"files that state no size: logged {log}"]
    if os.path.getsize(copy_of(links[2])) != SERVED_FILES["stated.txt"][1]:
        return "FAILED", ["files that state no size: the copy of the file that states its size is not whole"]
    return "the endless one ends at the bound, the one of stated size is whole", []


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    helper = os.path.abspath(sys.argv[1])
    if os.geteuid() != 0:
        print("SKIP: making and mounting file systems needs root")
        return SKIPPED
    work = tempfile.mkdtemp(prefix="pernora-fs-", dir="/var/tmp")
    failures = []
    try:
        for fs in FILE_SYSTEMS:
            failures += test_file_system(fs, helper, work)
        unstated, unstated_failures = test_files_that_state_no_size(helper, work)
        failures += unstated_failures
    finally:
        shutil.rmtree(work, ignore_errors=True)

    print(f"\n{'file system':20} | {'copy written as':22} | {'a kill left':36} | {'leased input':26} | "
          f"{'power cut':13} | {'shutdown':14} | case")
    for fs in FILE_SYSTEMS:
        if "skipped" in fs.seen:
            print(f"{fs.name:20} | SKIPPED: {fs.seen['skipped']}")
            continue
        print(f"{fs.name:20} | {fs.seen.get('route', '?'):22} | {fs.seen.get('kill left', '?'):36} | "
              f"{fs.seen.get('lease', '?'):26} | {fs.seen.get('power cut', '?'):13} | "
              f"{fs.seen.get('shutdown', '?'):14} | "
              f"{'ignored' if fs.case_insensitive else 'kept'}")
    print(f"\nfiles that state no size, on FUSE: {unstated}")
    for failure in failures:
        print("FAIL", failure)
    if failures:
        return 1
    if all("skipped" in fs.seen for fs in FILE_SYSTEMS):
        print("SKIP: no file system could be mounted here")
        return SKIPPED
    return 0


if __name__ == "__main__":
    sys.exit(main())
