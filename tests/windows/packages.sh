#!/bin/bash
# What the Windows zip and installer carry, read without Wine (scripts/windows runs it after
# packing them):
#
#   tests/windows/packages.sh BUILD_WINDOWS
#
# The zip holds exactly the game, its patch set, LICENSE.txt, COPYING.txt and README.txt in
# its folder, and the installer (listed by 7-Zip, which reads NSIS installers) installs the
# same files. COPYING.txt in both is the build's licence file, every licence in full with
# CRLF line ends, in plain ASCII (the installer's licence page), and with the WINDOWS set
# of the libraries linked into hoplark.exe, each with its version and notices
# (tests/packaging/licence_sets.sh); the text files all end their lines with CRLF, and
# README.txt points to COPYING.txt. hoplark.nsi's uninstaller deletes every file its
# installer puts down (a file left behind keeps the folder from being removed).
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
BUILD="$(cd "${1:?usage: packages.sh BUILD_WINDOWS}" && pwd)"
WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT
fail() {
    echo "FAIL: $*" >&2
    exit 1
}
files=(COPYING.txt LICENSE.txt README.txt hoplark.exe patches.dat) # sorted
texts=(COPYING.txt LICENSE.txt README.txt)
zip="$(ls "$BUILD"/hoplark-*-windows-x64.zip)"
setup="$(ls "$BUILD"/hoplark-*-setup-x64.exe)"
folder="$(basename "$zip" -windows-x64.zip)"
licence="$BUILD/packages/COPYING.txt"

# The licence file itself: the GPL's end of terms, with CRLF, and the libraries built in.
grep -q $'END OF TERMS AND CONDITIONS\r$' "$licence" || fail "$licence lacks the GPL's whole text"
source "$root/tests/packaging/licence_sets.sh"
built_in_check "$licence" WINDOWS || fail "$licence does not carry the WINDOWS set of what hoplark.exe holds"
! LC_ALL=C grep -n $'[^\t\r -~]' "$licence" || fail "$licence has a character other than printable ASCII"

# The zip: the folder and exactly these files in it.
{
    echo "$folder/"
    printf "$folder/%s\n" "${files[@]}"
} >"$WORK/want-zip"
unzip -Z1 "$zip" | LC_ALL=C sort >"$WORK/zip"
diff "$WORK/want-zip" "$WORK/zip" >&2 || fail "the zip holds other files than these: ${files[*]}"
mkdir "$WORK/unzipped"
unzip -q "$zip" -d "$WORK/unzipped"

# The installer: its files, but for NSIS's own plug-ins, are these and the uninstaller.
printf '%s\n' "${files[@]}" uninstall.exe | LC_ALL=C sort >"$WORK/want-setup"
7z l -slt "$setup" >"$WORK/listing" || fail "7z could not read $setup"
# (-slt: the archive's own properties, its Path among them, come before the first "----------".)
sed -n '/^----------$/,$ s/^Path = //p' "$WORK/listing" | grep -v '^\$PLUGINSDIR/' |
    LC_ALL=C sort >"$WORK/setup"
diff "$WORK/want-setup" "$WORK/setup" >&2 || fail "the installer installs other files than these: ${files[*]}"
mkdir "$WORK/setup-files"
7z x -y -o"$WORK/setup-files" "$setup" "${texts[@]}" >/dev/null || fail "7z could not unpack the texts"

for where in unzipped/"$folder" setup-files; do
    cmp "$WORK/$where/COPYING.txt" "$licence" || fail "$where: COPYING.txt is not the build's licence file"
    for t in "${texts[@]}"; do
        [[ "$(grep -c -v $'\r$' "$WORK/$where/$t" || true)" == 0 ]] || fail "$where: $t has lines without CRLF"
    done
    grep -q 'COPYING\.txt' "$WORK/$where/README.txt" || fail "$where: README.txt does not point to COPYING.txt"
    ! grep -n 'packaging/copyright' "$WORK/$where/README.txt" ||
        fail "$where: README.txt points to packaging/copyright, which the bundle lacks"
done

# hoplark.nsi: each File the installer puts into $INSTDIR has its Delete in the uninstaller.
nsi="$root/packaging/windows/hoplark.nsi"
sed -n 's|^ *File "${STAGE}/\([^"]*\)"$|\1|p' "$nsi" | LC_ALL=C sort >"$WORK/installed"
sed -n 's|^ *Delete "$INSTDIR\\\([^"]*\)"$|\1|p' "$nsi" | grep -v -x uninstall.exe | LC_ALL=C sort >"$WORK/deleted"
diff <(printf '%s\n' "${files[@]}") "$WORK/installed" >&2 || fail "hoplark.nsi installs other files than these: ${files[*]}"
diff "$WORK/installed" "$WORK/deleted" >&2 || fail "hoplark.nsi's uninstaller does not delete what it installed"
echo "windows packages: the zip and the installer carry ${files[*]}" >&2
