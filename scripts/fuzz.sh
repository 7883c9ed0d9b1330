#!/bin/sh
# Builds the libFuzzer harnesses with clang (preset "fuzz") and runs each for a given time.
#   scripts/fuzz.sh [seconds per harness, default 600] [harness ...]
# Harnesses: fuzz_profile_file, fuzz_bitmap, fuzz_sequence, fuzz_conversion (all by default). Each
# keeps its corpus in build/fuzz/corpus/<harness>/ (seeded from fuzz/seeds/), writes what it finds
# to build/fuzz/findings/<harness>/ and its log to build/fuzz/<harness>.log. CI does not run this.
set -eu
cd "$(dirname "$0")/.."
seconds=${1:-600}
[ $# -gt 0 ] && shift
harnesses=${*:-fuzz_profile_file fuzz_bitmap fuzz_sequence fuzz_conversion}

cmake --preset fuzz >/dev/null
# shellcheck disable=SC2086
cmake --build build/fuzz -j2 --target $harnesses

status=0
for harness in $harnesses; do
    extra=
    case $harness in
    fuzz_profile_file) seeds=fuzz/seeds/profile ;;
    fuzz_bitmap) seeds=fuzz/seeds/bitmap ;;
    fuzz_sequence) seeds=fuzz/seeds/sequence ;;
    # The conversion's allocations stay within the budget of a HEIC photo decoded whole.
    fuzz_conversion) seeds=fuzz/seeds/conversion extra=-malloc_limit_mb=512 ;;
    *) echo "unknown harness: $harness" >&2; exit 2 ;;
    esac
    corpus=build/fuzz/corpus/$harness
    findings=build/fuzz/findings/$harness
    mkdir -p "$corpus" "$findings"
    echo "== $harness: $seconds s"
    # shellcheck disable=SC2086 # $extra is one option or none
    if ! QT_QPA_PLATFORM=offscreen nice -n 10 "build/fuzz/fuzz/$harness" -max_total_time="$seconds" \
        -rss_limit_mb=2048 $extra -print_final_stats=1 -artifact_prefix="$findings/" "$corpus" "$seeds" \
        >"build/fuzz/$harness.log" 2>&1; then
        status=1
    fi
    grep -E '^#[0-9]+[[:space:]]+(DONE|INITED)|stat::number_of_executed_units|stat::peak_rss_mb|ERROR|SUMMARY' \
        "build/fuzz/$harness.log" || true
    echo "   findings: $(find "$findings" -type f | wc -l)"
done
exit $status
