#!/usr/bin/env python3
"""Writes each generated table of this folder again from its sources and fails
where it differs from the committed one. A table can be written again only
from the versions of the Debian packages its header names: where this machine
has others, the table is not checked here, and the versions it needs are said.

    check_tables.py

Exits 1 where a table differs, 77 where none could be checked, 0 otherwise.
"""
import difflib
import os
import subprocess
import sys

from tablesources import installed_version, named_sources

HERE = os.path.dirname(os.path.abspath(__file__))
TABLES = [("commonkanji.py", "commonkanji.inc"), ("letterfrequency.py", "letterfrequency.inc"),
          ("letterpairs.py", "letterpairs.inc"), ("hanfrequency.py", "hanfrequency.inc")]


def check(script, table):
    """Whether the table is what its script writes, or None where it cannot be told here."""
    path = os.path.join(HERE, table)
    named = named_sources(path)
    here = {package: installed_version(package) for package in named}
    if not named or here != named:
        needs = ", ".join("%s %s" % item for item in named.items()) or "a sources line in its header"
        print("%s: not checked here: it needs %s (this machine has %s)"
              % (table, needs, ", ".join("%s %s" % (p, v or "none") for p, v in here.items())))
        return None
    written = subprocess.run([sys.executable, script], cwd=HERE, capture_output=True, text=True, check=True).stdout
    with open(path, encoding="utf-8") as f:
        committed = f.read()
    if written == committed:
        print("%s: written again the same from %s" % (table, ", ".join("%s %s" % item for item in named.items())))
        return True
    print("%s: differs from what %s writes:" % (table, script))
    sys.stdout.writelines(difflib.unified_diff(committed.splitlines(True), written.splitlines(True),
                                               table, script, n=0))
    return False


def main():
    results = [check(script, table) for script, table in TABLES]
    if False in results:
        return 1
    return 77 if all(result is None for result in results) else 0


if __name__ == "__main__":
    sys.exit(main())
