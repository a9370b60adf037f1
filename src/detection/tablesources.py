"""The Debian packages a generated table is written from, with their versions,
named in the table's header: the same versions write the same table again,
which check_tables.py checks."""
import subprocess

PREFIX = "// Sources: "


def installed_version(package):
    """The version of the package installed here, or None."""
    result = subprocess.run(["dpkg-query", "-W", "-f=${Version}", package], capture_output=True, text=True)
    return result.stdout if result.returncode == 0 and result.stdout else None


def sources_line(packages):
    """The header line that names the packages as installed here."""
    return PREFIX + ", ".join("%s %s" % (p, installed_version(p) or "none") for p in packages)


def named_sources(table):
    """The packages and versions the table's header names: {package: version}."""
    with open(table, encoding="utf-8") as f:
        for line in f:
            if line.startswith(PREFIX):
                return dict(item.split(" ", 1) for item in line[len(PREFIX):].rstrip("\n").split(", "))
    return {}
