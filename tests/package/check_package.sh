#!/usr/bin/env bash
# Checks a built Zephyra package (scripts/package runs this): what it holds, what it depends on,
# Debian's lintian (no error, no warning), its licence, its changelog, its desktop entry and
# metainfo against Debian's validators, its icons and man page, and the
# unpacked game playing a short script on its own installed data, away from the source tree.
# Usage: tests/package/check_package.sh build-package/zephyra_<version>_<arch>.deb
set -euo pipefail
deb=$(realpath "$1")
root=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d /tmp/zephyra-package-XXXXXX)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
pass() { echo "ok: $*"; }
# Starts a group of checks; done_group NAME says "ok" only if none of them failed.
group() { group_start=$failures; }
done_group() { [ "$failures" -eq "$group_start" ] && pass "$1"; return 0; }

id=com.quorvane.zephyra

# ---- Contents: exactly these files, nothing from the build or the source tree besides.
expected="./usr/games/zephyra
./usr/share/applications/$id.desktop
./usr/share/doc/zephyra/changelog.gz
./usr/share/doc/zephyra/copyright
./usr/share/games/zephyra/data/README.md
./usr/share/games/zephyra/data/achievements.json
./usr/share/games/zephyra/data/board.json
./usr/share/games/zephyra/data/kites.json
./usr/share/games/zephyra/data/layout.json
./usr/share/games/zephyra/data/levels.json
./usr/share/games/zephyra/data/offers.json
./usr/share/games/zephyra/data/services.json
./usr/share/icons/hicolor/128x128/apps/$id.png
./usr/share/icons/hicolor/256x256/apps/$id.png
./usr/share/icons/hicolor/512x512/apps/$id.png
./usr/share/icons/hicolor/64x64/apps/$id.png
./usr/share/man/man6/zephyra.6.gz
./usr/share/metainfo/$id.metainfo.xml"
actual=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {print $6}' | LC_ALL=C sort)
if [ "$actual" = "$(LC_ALL=C sort <<<"$expected")" ]; then pass "contents"; else
    fail "contents differ:"; diff <(LC_ALL=C sort <<<"$expected") <(echo "$actual") >&2 || true
fi
dpkg-deb -c "$deb" | awk '$6 == "./usr/games/zephyra" && $1 != "-rwxr-xr-x" {exit 1}' ||
    fail "the executable is not mode 755"

# ---- Depends: the font by name, and the libraries dpkg-shlibdeps read off the executable.
group
depends=$(dpkg-deb -f "$deb" Depends)
for p in fonts-dejavu-core libc6 libsdl2-2.0-0 libsdl2-ttf-2.0-0 libsdl2-image-2.0-0 libsqlite3-0; do
    grep -qE "(^|, )$p( |,|$)" <<<"$depends" || fail "Depends lacks $p: $depends"
done
# FFmpeg's libraries, libcurl, libnotify and GIO are opened when first used, so no tool reads them off
# the binary.
for p in libavformat libavcodec libswscale libavutil libcurl libnotify; do
    grep -qE "(^|, )$p[0-9]+( |,|$)" <<<"$depends" || fail "Depends lacks $p: $depends"
done
# GIO, opened to ask the desktop what opens a store address.
grep -qE "(^|, )libglib2\.0-0(t64)?( |,|$)" <<<"$depends" || fail "Depends lacks GLib's GIO: $depends"
# Each dependency is a package of the archive, so a fresh machine can fetch it.
for p in $(sed 's/([^)]*)//g; s/,/ /g' <<<"$depends"); do
    apt-cache show --no-all-versions "$p" >/dev/null 2>&1 || fail "$p is not in the archive"
done
[ "$(dpkg-deb -f "$deb" Section)" = games ] || fail "Section is not games"
done_group "depends: $depends"
# Every dependency resolves from the archive (a dry run of apt's own install of the file).
if apt-get install -s "$deb" >"$work/apt.txt" 2>&1; then
    grep -q '^Inst zephyra\|zephyra is already' "$work/apt.txt" || fail "apt would not install zephyra"
    pass "apt-get install -s"
else
    fail "apt-get install -s failed:"; cat "$work/apt.txt" >&2
fi

# ---- Debian's own checks: lintian's errors and warnings fail the package (its notes and
# pedantic remarks do not), every instance shown.
if lintian --fail-on error,warning --tag-display-limit 0 "$deb" >"$work/lintian.txt" 2>&1; then
    pass "lintian"
else
    fail "lintian:"; cat "$work/lintian.txt" >&2
fi
group
maintainer=$(dpkg-deb -f "$deb" Maintainer)
[[ "$maintainer" =~ ^[^\<\>@]+\ \<[^\<\>@\ ]+@[^\<\>@\ ]+\>$ ]] ||
    fail "Maintainer is not \"Name <address>\": $maintainer"
done_group "maintainer: $maintainer"

# ---- Unpacked files: licence, changelog, validators, icons, man page.
dpkg-deb -x "$deb" "$work/root"
usr=$work/root/usr
group
copyright=$usr/share/doc/zephyra/copyright
grep -qx "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/" "$copyright" ||
    fail "the copyright file is not in Debian's machine-readable form"
grep -qx "License: MIT" "$copyright" || fail "the copyright file does not grant the MIT licence"
# The licence text is the tree's LICENSE, line for line (the file indents it by one space).
diff <(awk -v RS= '/^License: MIT\n/' "$copyright" | sed '1d; s/^ //; s/^\.$//') \
     <(sed '1,/^Copyright/d' "$root/LICENSE" | sed '/./,$!d') >/dev/null ||
    fail "the copyright file's MIT text differs from LICENSE"
grep -q "<project_license>MIT</project_license>" "$usr/share/metainfo/$id.metainfo.xml" ||
    fail "the metainfo does not name the MIT licence"
grep -q "<metadata_license>CC0-1.0</metadata_license>" "$usr/share/metainfo/$id.metainfo.xml" ||
    fail "the metainfo's own licence is not CC0-1.0"
gzip -dc "$usr/share/doc/zephyra/changelog.gz" | head -1 |
    grep -qx "zephyra ($(dpkg-deb -f "$deb" Version)) unstable; urgency=medium" ||
    fail "the changelog does not open with this version"
done_group "licence and changelog"
desktop-file-validate "$usr/share/applications/$id.desktop" && pass "desktop-file-validate" ||
    fail "desktop-file-validate"
grep -qx "Exec=/usr/games/zephyra" "$usr/share/applications/$id.desktop" ||
    fail "the desktop entry does not start /usr/games/zephyra"
grep -qx "Icon=$id" "$usr/share/applications/$id.desktop" || fail "the desktop entry's icon"
appstreamcli validate --no-net --pedantic "$usr/share/metainfo/$id.metainfo.xml" &&
    pass "appstreamcli validate" || fail "appstreamcli validate"
group
for size in 64 128 256 512; do
    png=$usr/share/icons/hicolor/${size}x${size}/apps/$id.png
    file -b "$png" | grep -q "^PNG image data, $size x $size, 8-bit/color RGBA" ||
        fail "icon $size: $(file -b "$png")"
done
done_group "icons"
group
man=$(gzip -dc "$usr/share/man/man6/zephyra.6.gz" | sed 's/\\-/-/g')
grep -q '^\.TH ZEPHYRA "6"' <<<"$man" || fail "the man page is not in section 6"
for opt in headless save-dir script skip-tutorials; do
    grep -q -- "--$opt" <<<"$man" || fail "the man page does not list --$opt"
done
done_group "man page"
# A packaged game must not reach back into the machine it was built on.
grep -qF "$root" "$usr/games/zephyra" && fail "the executable names the source tree $root"

# ---- The unpacked game, run from elsewhere with a fresh home: it finds its data beside
# itself, keeps its save in the XDG data folder, and plays.
game=$usr/games/zephyra
mkdir -p "$work/home" "$work/run"
run() {
    (cd "$work/run" && env -u ZEPHYRA_DATA_DIR -u XDG_DATA_HOME -u XDG_CACHE_HOME \
        HOME="$work/home" "$game" --headless --seed 3 --now "2026-12-25 09:00:00" \
        --skip-tutorials "$@")
}
cat >"$work/run/merge.txt" <<'SCRIPT'
wait 1
drag "GridSlot - (1)" "GridSlot - (2)"
wait 0.5
assert text "GridSlot - (2)/Unit/LevelBadge/level_Text" "2"
shot board.png
quit
SCRIPT
if run --script merge.txt >"$work/out.txt" 2>&1; then pass "the unpacked game played a merge"; else
    fail "the unpacked game's run:"; cat "$work/out.txt" >&2
fi
[ "$(head -c 4 "$work/run/board.png" | od -An -c | tr -d ' ')" = "211PNG" ] ||
    fail "no screenshot from the unpacked game"
[ -f "$work/home/.local/share/zephyra/zephyra.save" ] || fail "no save in ~/.local/share/zephyra"

# The tables it read are the unpacked ones: a damaged copy there stops it, named.
echo '{ "kites": [' >"$usr/share/games/zephyra/data/kites.json"
if run --frames 1 >"$work/bad.txt" 2>&1; then fail "the game started on a damaged kites.json"; fi
# (The source tree's copy is whole, so only the unpacked one can give this message.)
grep -q "kites.json: line 2" "$work/bad.txt" && pass "it reads its installed data" ||
    { fail "no message about the damaged kites.json:"; cat "$work/bad.txt" >&2; }

[ "$failures" -eq 0 ] || { echo "$failures package check(s) failed" >&2; exit 1; }
echo "The package passed every check."
