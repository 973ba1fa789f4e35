#!/bin/sh
# Installs with apt-get, on Debian or Ubuntu, what The Telvix needs and the
# machine lacks:
#
#     tools/install-deps.sh run     to build, install and run the program
#     tools/install-deps.sh test    besides, to run every test and the fuzzing
#
# Packages already installed are left alone; when nothing is missing, apt-get
# is not called at all. apt-get runs through sudo unless the caller is root.
set -eu

run_set="cmake make g++ pkg-config libncurses-dev libutf8proc-dev"
# libvterm: the end-to-end tests; iaxmodem: the real modem they dial; clang:
# the clang build and the fuzzing; groff-base and man-db: the manual page's check.
test_set="$run_set libgtest-dev libvterm-dev iaxmodem clang groff-base man-db"

case "${1:-}" in
run) wanted=$run_set ;;
test) wanted=$test_set ;;
*)
    echo "usage: $0 run|test" >&2
    exit 64
    ;;
esac

installed() {
    dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"
}

missing_of() {
    out=""
    for p in "$@"; do
        installed "$p" || out="$out $p"
    done
    echo "$out"
}

if [ "$(id -u)" = 0 ]; then
    as_root() { "$@"; }
elif command -v sudo >/dev/null; then
    as_root() { sudo "$@"; }
else
    as_root() {
        echo "$0: installing needs root, and sudo is not installed: run this as root" >&2
        exit 1
    }
fi

apt_install() {
    echo "installing:$*"
    as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "$@" >/dev/null
}

updated=no
update_once() {
    if [ $updated = no ]; then
        as_root apt-get update -qq
        updated=yes
    fi
}

# shellcheck disable=SC2086  # the sets are lists of words
missing=$(missing_of $wanted)
if [ -n "$missing" ]; then
    update_once
    # shellcheck disable=SC2086
    apt_install $missing
fi

# clang's fuzzing and sanitizer libraries come in a package named after its
# version (libclang-rt-14-dev on Debian 12); older releases ship them with clang.
if [ "$1" = test ]; then
    major=$(clang++ --version | sed -n 's/.*clang version \([0-9]*\).*/\1/p' | head -n 1)
    rt="libclang-rt-$major-dev"
    if [ -n "$major" ] && ! installed "$rt"; then
        update_once
        if apt-cache show "$rt" >/dev/null 2>&1; then
            apt_install "$rt"
        fi
    fi
fi
