#!/usr/bin/env bash
# Builds the fuzz targets with clang (libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer), runs each one for a bounded time from its seed
# corpus, then replays every input kept in fuzz/regressions. Exits non-zero
# when a target finds a crash, a broken check, a hang or runaway memory, or
# when a kept input fails again.
#
#   fuzz/run.sh [SECONDS] [TARGET...]
#
# SECONDS is the time for each target (default 60); TARGETs are phonelist,
# settings, title, modem_reply, log, vcard, csv (default all). The build goes to
# $BUILD_DIR (default build-fuzz in the source tree), the corpus grown by a
# run to $BUILD_DIR/fuzz-corpus/<target> and whatever a run finds to
# $BUILD_DIR/fuzz-findings/<target>/. A finding that is then fixed is copied
# to fuzz/regressions/<target>/ so it is replayed from then on.
set -u

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
seconds="${1:-60}"
shift || true
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then targets=(phonelist settings title modem_reply log vcard csv); fi
build="${BUILD_DIR:-$root/build-fuzz}"
jobs="${FUZZ_BUILD_JOBS:-$(nproc 2>/dev/null || echo 2)}"

case "$seconds" in
    ''|*[!0-9]*) echo "run.sh: SECONDS must be a whole number, not '$seconds'" >&2; exit 2 ;;
esac

start=$(date +%s)
echo "== building the fuzz targets in $build"
CXX="${CXX:-clang++}" cmake -S "$root" -B "$build" -DTELVIX_FUZZ=ON -DTELVIX_TESTS=OFF \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null || exit 2
build_targets=()
for t in "${targets[@]}"; do build_targets+=("fuzz_$t"); done
cmake --build "$build" --target "${build_targets[@]}" -j "$jobs" >/dev/null || {
    echo "run.sh: the build failed" >&2
    cmake --build "$build" --target "${build_targets[@]}" -j 1 2>&1 | grep -E "error" | head -20 >&2
    exit 2
}

# Leaks are looked for too; a failing check prints its own report and aborts.
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"

failed=()
for t in "${targets[@]}"; do
    bin="$build/fuzz/fuzz_$t"
    corpus="$build/fuzz-corpus/$t"
    findings="$build/fuzz-findings/$t"
    mkdir -p "$corpus" "$findings"
    rm -f "$findings"/crash-* "$findings"/timeout-* "$findings"/oom-* "$findings"/leak-*
    echo "== fuzz_$t for ${seconds}s"
    dict=()
    if [ -f "$root/fuzz/$t.dict" ]; then dict=(-dict="$root/fuzz/$t.dict"); fi
    "$bin" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=8192 \
        -print_final_stats=1 -artifact_prefix="$findings/" "${dict[@]}" \
        "$corpus" "$root/fuzz/corpus/$t" >"$findings/log.txt" 2>&1
    rc=$?
    grep -a -E "^(#[0-9]+ +DONE|stat::number_of_executed_units)" "$findings/log.txt" | tail -2
    if [ $rc -ne 0 ] || ls "$findings" | grep -qE '^(crash|timeout|oom|leak)-'; then
        echo "!! fuzz_$t found something (exit $rc); see $findings/log.txt" >&2
        grep -a -E -A12 "fuzz check failed|ERROR: (Address|Leak|libFuzzer)|runtime error" "$findings/log.txt" | head -40 >&2
        ls "$findings" | grep -E '^(crash|timeout|oom|leak)-' | sed "s|^|   $findings/|" >&2
        failed+=("fuzz_$t")
    fi
done

echo "== replaying fuzz/regressions"
for t in "${targets[@]}"; do
    dir="$root/fuzz/regressions/$t"
    [ -d "$dir" ] || continue
    files=()
    while IFS= read -r -d '' f; do files+=("$f"); done < <(find "$dir" -type f ! -name '*.md' -print0 | sort -z)
    [ ${#files[@]} -eq 0 ] && continue
    if "$build/fuzz/fuzz_$t" -timeout=10 -rss_limit_mb=2048 "${files[@]}" >"$build/fuzz-findings/$t/replay.txt" 2>&1; then
        echo "   $t: ${#files[@]} inputs pass"
    else
        echo "!! $t: a kept input fails again; see $build/fuzz-findings/$t/replay.txt" >&2
        grep -a -E -B2 -A12 "fuzz check failed|ERROR: (Address|Leak|libFuzzer)|runtime error" \
            "$build/fuzz-findings/$t/replay.txt" | head -40 >&2
        failed+=("regressions/$t")
    fi
done

echo "== done in $(( $(date +%s) - start ))s"
if [ ${#failed[@]} -ne 0 ]; then
    echo "!! findings: ${failed[*]}" >&2
    exit 1
fi
echo "no findings"
