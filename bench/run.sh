#!/usr/bin/env bash
# Builds a Release build of the program and of the driver (telvix-bench) in
# build-bench, then measures the program:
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
        cmake --build "$build" --target telvix telvix-modemsim telvix-bench -j"${BENCH_JOBS:-$(nproc)}" >>"$log" 2>&1
}

# The driver reads the program's screen through libvterm; without it the
# build has no telvix-bench.
if ! pkg-config --exists vterm; then
    echo "bench: libvterm is missing (apt-get install libvterm-dev)" >&2
    exit 2
fi

echo "building the program and the driver (Release) in $build ..."
if ! build_program "-O3 -DNDEBUG"; then
    # Measure an -O2 build rather than nothing, and say so. (Warnings are
    # not errors here: this build leaves TELVIX_WERROR off.)
    echo "the -O3 build failed (see $log); building with -O2 instead"
    if ! build_program "-O2 -DNDEBUG"; then
        tail -n 30 "$log" >&2
        echo "bench: the build failed" >&2
        exit 2
    fi
fi

# The peer measured beside the program: minicom 2.8 from Debian, in a dialing
# directory of 300 entries. Installed when missing; without it its column is
# empty.
if ! command -v minicom >/dev/null 2>&1; then
    echo "installing minicom (the peer) with apt-get ..."
    if ! { apt-get install -y minicom || { apt-get update && apt-get install -y minicom; }; } >>"$log" 2>&1; then
        echo "could not install minicom (see $log); measuring without it"
    fi
fi

echo "machine: $(nproc) processors, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ *//')"
exec "$build/telvix-bench" --bin "$build" --image "$root/data/TELVIX21.BSV" "$@"
