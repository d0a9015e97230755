#!/bin/bash
# The Debian package, as a player gets it: built from this build with cpack, installed
# with apt-get, the installed /usr/games/hoplark opens its window, shows the menu drawn
# from the archive attached to it, and plays music from the installed patch set during a
# match (captured through a private ALSA configuration). The package is removed again at
# the end, also when a check fails (an install from before the test is removed first).
# Installing needs root or password-less sudo.
source "${HOPLARK_E2E_LIB:?}" || exit 1
BUILD="${HOPLARK_BUILD:?}"
GAME=/usr/games/hoplark

# The package is the machine's, not this run's: two test runs on one machine (CI's and a
# developer's, say) take turns here, or one would remove what the other is playing.
exec 8>/tmp/hoplark-package-test.lock
flock -w 900 8 || fail "another run held the package test for 15 minutes"

sudo=()
if [[ $(id -u) -ne 0 ]]; then
    sudo -n true 2>/dev/null || fail "installing the package needs root or password-less sudo"
    sudo=(sudo -n)
fi
apt() {
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive \
        apt-get -y -qq -o DPkg::Lock::Timeout=120 "$@" >>"$WORK/apt.log" 2>&1 ||
        fail "apt-get $* failed: $(tail -n5 "$WORK/apt.log")"
}
installed() { dpkg-query -W -f='${Status}' hoplark 2>/dev/null | grep -q 'ok installed'; }

uninstall_on_exit() {
    [[ -n "$GAME_PID" ]] && kill -9 "$GAME_PID" 2>/dev/null || true
    GAME_PID=""
    installed && "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -y -qq remove hoplark >/dev/null 2>&1
    cleanup
}
trap uninstall_on_exit EXIT

# Build the package from this build tree, into the scratch folder.
cpack --config "$BUILD/CPackConfig.cmake" -G DEB -B "$WORK/pkg" >"$WORK/cpack.log" 2>&1 ||
    fail "cpack failed: $(tail -n20 "$WORK/cpack.log")"
debs=("$WORK"/pkg/hoplark_*_amd64.deb)
deb="${debs[0]}"
[[ -f "$deb" ]] || fail "cpack made no hoplark_*_amd64.deb: $(ls "$WORK/pkg")"
depends="$(dpkg-deb -f "$deb" Depends)"
grep -q 'liballegro4.4' <<<"$depends" || fail "the package does not depend on Allegro: '$depends'"
[[ "$(dpkg-deb -f "$deb" Section)" == games ]] || fail "the package is not in section games"

# What a distribution checks: lintian finds no error, and no warning but the one that
# only applies to uploads to Debian itself (a first upload closes its "intent to package"
# bug; this package is not meant for Debian's archive and has none).
lintian_ok="initial-upload-closes-no-bugs"
rc=0
lintian --fail-on none --no-tag-display-limit "$deb" >"$WORK/lintian.log" 2>&1 || rc=$?
((rc == 0)) || fail "lintian could not check the package: $(cat "$WORK/lintian.log")"
if grep -E '^(E|W): ' "$WORK/lintian.log" | grep -vE ": ($lintian_ok)( |$)" >"$WORK/lintian.bad"; then
    fail "lintian: $(cat "$WORK/lintian.bad")"
fi

# Install it as a player would, over any earlier install.
installed && apt remove hoplark
apt install "$deb"
installed || fail "apt-get did not install hoplark"
cmp -s "$BUILD/hoplark" "$GAME" || fail "$GAME differs from the built game (stripped?)"
for f in /usr/share/games/hoplark/patches.dat /usr/share/applications/hoplark.desktop \
    /usr/share/icons/hicolor/{32x32,64x64,128x128,256x256}/apps/hoplark.png \
    /usr/share/man/man6/hoplark.6.gz; do
    [[ -s "$f" ]] || fail "the package did not install $f"
done
grep -qx "Exec=$GAME" /usr/share/applications/hoplark.desktop || fail "desktop entry does not run $GAME"
zcat /usr/share/man/man6/hoplark.6.gz | grep -q '^\.TH HOPLARK 6' || fail "man page is not a section 6 page"

# The game is stripped (the menu check below shows it still carries its archive).
file -L "$GAME" | grep -q ', stripped' || fail "$GAME is not stripped: $(file -L "$GAME")"
# Licences: the copyright file is machine-readable and covers the game (Expat), the
# instruments (freepats, GPL-2+) and the fonts (Comfortaa, OFL-1.1), with the licence
# texts or the path of Debian's copy.
doc=/usr/share/doc/hoplark
head -n1 "$doc/copyright" | grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
    fail "the copyright file is not in Debian's copyright format"
for lic in 'Expat' 'GPL-2+ with freepats exception' 'OFL-1.1'; do
    grep -qx "License: $lic" "$doc/copyright" || fail "the copyright file has no '$lic' licence text"
done
grep -q '^Files: usr/share/games/hoplark/patches.dat' "$doc/copyright" ||
    fail "the copyright file does not cover the instruments"
grep -q '/usr/share/common-licenses/GPL-2' "$doc/copyright" || fail "no pointer to the GPL's text"
[[ "$(zcat "$doc/changelog.Debian.gz" | head -n1)" == "hoplark ($(dpkg-deb -f "$deb" Version)) "* ]] ||
    fail "the changelog's newest entry is not this version: $(zcat "$doc/changelog.Debian.gz" | head -n1)"
# The software centres' entry: valid, and it launches the installed menu entry.
metainfo=/usr/share/metainfo/example.hoplark.hoplark.metainfo.xml
appstreamcli validate --no-net "$metainfo" >"$WORK/appstream.log" 2>&1 ||
    fail "appstreamcli rejects $metainfo: $(cat "$WORK/appstream.log")"
grep -q '<launchable type="desktop-id">hoplark.desktop</launchable>' "$metainfo" ||
    fail "the AppStream entry does not launch hoplark.desktop"

capture_audio "$WORK/capture.raw"

# Run from a folder with no game files, so only the installed ones can be found.
cd "$WORK"
start_game "$GAME"
shot "$WORK/menu.png"
[[ "$(pixel "$WORK/menu.png" 620 20)" == "$(rgb565 128 192 192)" ]] || fail "no sky colour at (620, 20)"
# The title "Hoplark" is drawn from the archive's font at (210, 70): much of that box is
# not sky.
title="$(/usr/bin/convert "$WORK/menu.png" -crop 190x36+210+70 +repage -fuzz 3% \
    -transparent 'rgb(132,194,198)' -alpha extract -format '%[fx:int(100*mean)]' info:)"
((title >= 10)) || fail "the title area is ${title}% non-sky: the menu was not drawn from the archive"

# A one-player match: the game tune plays from the installed patch set.
start="$(stat -c %s "$WORK/capture.raw" 2>/dev/null || echo 0)"
choose 1 match
# music_heard: the capture since the match began holds a long stretch of sound.
music_heard() {
    /usr/bin/python3 - "$WORK/capture.raw" "$start" <<'PY'
import array, sys
with open(sys.argv[1], 'rb') as f:
    f.seek(int(sys.argv[2]) // 4 * 4)
    data = f.read()
cap = array.array('h'); cap.frombytes(data[:len(data) // 4 * 4])
left = cap[0::2]
# Longest stretch of 10 ms windows that are none of them silent. Without music only the
# effects sound, and the longest of them lasts about a second.
win, run, best = 441, 0, 0
for i in range(0, len(left) - win, win):
    run = run + 1 if max(map(abs, left[i:i + win])) > 16 else 0
    best = max(best, run)
print("longest sound during play: %.2f s of %.2f s captured" % (best / 100, len(left) / 44100))
sys.exit(0 if best >= 150 else 1)
PY
}
wait_until 20 music_heard >/dev/null || { music_heard; fail "no music was heard during play"; }
music_heard

# Escape ends the match; Enter leaves the game-over screen; Exit is the sixth item.
leave_match
exit_game

apt remove hoplark
! installed && [[ ! -e "$GAME" ]] || fail "apt-get remove left the game installed"
echo "ok"
