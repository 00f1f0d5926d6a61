# Shared by scripts/play, scripts/test and scripts/bench: installs what is missing, then builds.
# shellcheck shell=bash
set -euo pipefail

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BUILD_DIR=${ZEPHYRA_BUILD_DIR:-$ROOT/build}

# Debian packages the game needs to build and run.
RUNTIME_PACKAGES=(cmake ninja-build g++ pkg-config libsqlite3-dev libsdl2-dev libsdl2-ttf-dev
                  libsdl2-image-dev libcurl4-openssl-dev libpugixml-dev nlohmann-json3-dev
                  libavformat-dev libavcodec-dev libswscale-dev libavutil-dev
                  libcpp-httplib-dev fonts-dejavu-core libnotify-dev libssl-dev libpq-dev)
# The notification tests run a private session bus with a capture server built on GIO; the
# window's focus test runs the game on a private X display (Xvfb) and talks to it with Xlib.
# The save service's tests (and its benchmark) start a PostgreSQL of their own (initdb, pg_ctl).
TEST_PACKAGES=(googletest libgtest-dev dbus-daemon libglib2.0-dev ccache xvfb libx11-dev postgresql)
BENCH_PACKAGES=(libbenchmark-dev postgresql)
# scripts/fuzz: clang with libFuzzer and the sanitizer runtimes.
FUZZ_PACKAGES=(clang libclang-rt-dev)
# scripts/package: CPack's DEB tools (dpkg-shlibdeps), the man page maker, the validators and
# Debian's package checker.
PACKAGE_PACKAGES=(dpkg-dev file help2man desktop-file-utils appstream lintian)
# scripts/web: Debian's emscripten (it runs on the machine's node), the text face the page serves
# and the tools that cut it down to WOFF2.
EMSCRIPTEN_PACKAGES=(emscripten cmake ninja-build nlohmann-json3-dev fonts-dejavu-core fonttools python3-brotli)
# scripts/test-web: the browser the page's tests drive (puppeteer-core downloads none).
WEB_TEST_PACKAGES=(chromium)

ensure_packages() {
    local missing=() p
    for p in "$@"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    if [ "$(id -u)" -ne 0 ]; then
        echo "Zephyra needs these Debian packages: ${missing[*]}" >&2
        echo "Install them with:" >&2
        echo "  sudo apt-get update && sudo apt-get install -y ${missing[*]}" >&2
        exit 1
    fi
    echo "Installing ${missing[*]} ..."
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
}

# ZEPHYRA_JOBS caps the build and test jobs (several builds on one machine share its memory).
njobs() { echo "${ZEPHYRA_JOBS:-$(nproc 2>/dev/null || echo 2)}"; }

# ccache, where the machine has it, keeps a second build of the same sources (a fresh clone, the
# package's tree beside the suite's, a worktree) from compiling everything again. Its cache lives
# in the user's cache folder; paths are made relative to the tree and the build folder is left out
# of the key, so build folders and clones in other folders share it. The settings are exported
# here, where the script's own shell keeps them for the builds it runs (compiler_launcher_args is
# called in a command substitution, whose exports would go with it). They are set even before
# ccache is installed: ensure_packages may install it after this file is read.
export CCACHE_DIR=${CCACHE_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/ccache}
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$ROOT}
export CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-1}
compiler_launcher_args() {
    command -v ccache >/dev/null 2>&1 || return 0
    echo "-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache"
}

configure_and_build() {
    # shellcheck disable=SC2046
    cmake -S "$ROOT" -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo $(compiler_launcher_args) "$@" >/dev/null
    cmake --build "$BUILD_DIR" -j "$(njobs)"
}
