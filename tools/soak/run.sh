#!/usr/bin/env bash
# A long soak: every stage scene (2 to 17) runs as the whole game under
# AddressSanitizer, UBSan and LeakSanitizer with random keys, the registries
# checked after every frame, for FRAMES frames a scene and for each seed given.
#
#     bash tools/soak/run.sh 100000 1 2 3    # 100000 frames a scene, seeds 1, 2, 3
#
# The tests soak 4000 frames a scene with seed 1. A failing seed and scene is
# rerun alone with, for instance:
#     DUSKMARROW_SOAK_FRAMES=100000 DUSKMARROW_SOAK_SEED=2 \
#       build/sanitize/test_soak --gtest_filter='*/7'
set -euo pipefail
cd "$(dirname "$0")/../.."
frames="${1:-100000}"
shift || true
seeds=("$@")
[ ${#seeds[@]} -eq 0 ] && seeds=(1)

bash tools/configure-tests.sh
cmake --build build/sanitize -j"$(nproc)" --target test_soak

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"
export SDL_AUDIODRIVER=dummy
failed=0
total=0
for seed in "${seeds[@]}"; do
  log="build/sanitize/soak-$seed.log"
  status=0
  DUSKMARROW_SOAK_FRAMES="$frames" DUSKMARROW_SOAK_SEED="$seed" build/sanitize/test_soak \
    >"$log" 2>&1 || status=$?
  grep -E '^scene ' "$log" || true
  seed_frames="$(awk '/^scene /{sum += $5} END {print sum + 0}' "$log")"
  total=$((total + seed_frames))
  if [ "$status" -ne 0 ]; then
    grep -E 'Failure|FAILED|ERROR|SUMMARY' "$log" >&2 || tail -n 40 "$log" >&2
    echo "seed $seed failed (log: $log)" >&2
    failed=1
  fi
done
echo "soaked $total frames over ${#seeds[@]} seed(s)"
exit "$failed"
