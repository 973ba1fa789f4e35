#!/usr/bin/env bash
# Builds a Release build of the program in build-bench, then measures it:
#   bench/run.sh [--runs N] [--seconds S] [--trace FILE]
# Prints a table of figures with their bounds; exits 1 when a bound fails and
# 2 when the program could not be driven to a screen that a figure needs.
# Needs what the build needs, plus libvterm-dev (the terminal emulator).
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$root/build-bench"
log="$build/build.log"
mkdir -p "$build"
: >"$log"

build_program() {
    cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DTELVIX_TESTS=OFF \
        -DCMAKE_CXX_FLAGS_RELEASE="$1" >>"$log" 2>&1 &&
        cmake --build "$build" --target telvix telvix-modemsim -j"${BENCH_JOBS:-$(nproc)}" >>"$log" 2>&1
}

echo "building the program (Release) in $build ..."
if ! build_program "-O3 -DNDEBUG"; then
    # Some compilers warn falsely at -O3, and warnings are errors: measure
    # an -O2 build rather than nothing, and say so.
    echo "the -O3 build failed (see $log); building with -O2 instead"
    if ! build_program "-O2 -DNDEBUG"; then
        tail -n 30 "$log" >&2
        echo "bench: the build failed" >&2
        exit 2
    fi
fi

# The peer measured beside the program: minicom 2.8 from Debian, idle in its
# dialing directory. Installed when missing; without it its column is empty.
if ! command -v minicom >/dev/null 2>&1; then
    echo "installing minicom (the peer) with apt-get ..."
    if ! { apt-get install -y minicom || { apt-get update && apt-get install -y minicom; }; } >>"$log" 2>&1; then
        echo "could not install minicom (see $log); measuring without it"
    fi
fi

if ! pkg-config --exists vterm; then
    echo "bench: libvterm is missing (apt-get install libvterm-dev)" >&2
    exit 2
fi
# shellcheck disable=SC2046
g++ -std=c++20 -O2 -Wall -Wextra -Werror "$root/bench/bench.cpp" \
    $(pkg-config --cflags --libs vterm) -lutil -o "$build/telvix-bench"

echo "machine: $(nproc) processors, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ *//')"
exec "$build/telvix-bench" --bin "$build" --image "$root/data/TELVIX21.BSV" "$@"
