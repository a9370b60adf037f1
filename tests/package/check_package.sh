#!/usr/bin/env bash
# Builds the Debian package from the build folder, lists it, unpacks it into a
# scratch folder and checks what it holds: the files in their places, the
# control fields, lintian, and the validators for the desktop entry and the
# AppStream data.
#
#   check_package.sh BUILD_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0
check() {
    if eval "$1"; then echo "ok - $2"; else echo "not ok - $2"; failures=$((failures + 1)); fi
}

(cd "$build" && cpack -G DEB -B "$scratch/out" > "$scratch/cpack.log") || { cat "$scratch/cpack.log"; exit 1; }
deb=$(ls "$scratch"/out/pernora_*.deb)
echo "# built $(basename "$deb")"
# The release the package is for, as its version names it (deb12, deb13, or testing's codename).
release=$(. /etc/os-release && echo "${VERSION_ID:+deb$VERSION_ID}" | grep . || echo "$VERSION_CODENAME")
check '[[ $(basename "$deb") =~ ^pernora_[0-9.]+~${release}_[a-z0-9]+\.deb$ ]]' \
      "the file is named pernora_<version>~${release}_<arch>.deb"

dpkg-deb -c "$deb" > "$scratch/contents"
dpkg-deb -x "$deb" "$scratch/root"
root=$scratch/root
for file in usr/bin/pernora usr/share/applications/pernora.desktop \
            usr/share/metainfo/org.pernora.Pernora.metainfo.xml \
            usr/share/icons/hicolor/scalable/apps/pernora.svg \
            usr/share/icons/hicolor/48x48/apps/pernora.png usr/share/icons/hicolor/256x256/apps/pernora.png \
            usr/share/man/man1/pernora.1.gz usr/share/man/ja/man1/pernora.1.gz \
            usr/share/doc/pernora/copyright usr/share/doc/pernora/changelog.gz \
            usr/share/lintian/overrides/pernora; do
    check '[ -f "$root/$file" ] && grep -q "./$file\$" "$scratch/contents"' "the package holds /$file"
done
check '[ -x "$root/usr/bin/pernora" ]' "the program is executable"
check '! grep -qv " ./usr" "$scratch/contents"' "everything is under /usr"

field() { dpkg-deb -f "$deb" "$1"; }
check '[ "$(field Section)" = utils ]' "section utils"
check '[[ $(field Depends) == *libqt5widgets5* && $(field Depends) == *libuchardet0* && $(field Depends) == *libicu* ]]' \
      "dependencies from dpkg-shlibdeps: $(field Depends)"
check '[ "$(field Recommends)" = "fonts-noto-cjk | fonts-ipafont-gothic, qttranslations5-l10n" ]' \
      "a Japanese font and Qt's translations recommended"
check '[ "$(field Suggests)" = qtwayland5 ]' "qtwayland5 suggested"
check '[ -n "$(field Maintainer)" ] && [ "$(field Description | wc -l)" -gt 3 ]' "a maintainer and a long description"

check 'lintian --pedantic -I --fail-on error "$deb" > "$scratch/lintian" 2>&1' \
      "lintian finds no errors"
sed 's/^/# /' "$scratch/lintian"
check '! grep -q "^[A-Z]: " "$scratch/lintian"' "lintian --pedantic -I has nothing to say, not even infos"
check 'desktop-file-validate "$root/usr/share/applications/pernora.desktop"' "the desktop entry validates"
check 'appstreamcli validate --no-net "$root/usr/share/metainfo/org.pernora.Pernora.metainfo.xml" > "$scratch/appstream"' \
      "the AppStream data validates"
for page in man1/pernora.1.gz ja/man1/pernora.1.gz; do
    check '[ -z "$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$root/usr/share/man/$page" 2>&1 > /dev/null)" ]' \
          "the manual page $page formats without warnings"
done

exit $((failures > 0))
