#!/usr/bin/env bash
# A long fuzz campaign: every libFuzzer target for the given minutes each (default 10), as many at once as
# the machine has cores. Each target grows a work corpus from its committed seeds; at the end the new inputs
# are merged, minimised, into fuzz/seeds/<target>/, and a table gives each target's executions, coverage and
# crashes. Crash, leak and time-out inputs are kept under build/fuzz/campaign/<target>/artifacts/.
#
#   scripts/fuzz-campaign.sh [minutes] [target ...]
set -euo pipefail
cd "$(dirname "$0")/.."

minutes=${1:-10}
shift || true
if ! [[ "$minutes" =~ ^[0-9]+$ ]] || [ "$minutes" -lt 1 ]; then
  echo "usage: $0 [minutes] [target ...]" >&2
  exit 2
fi
if ! command -v clang++ >/dev/null 2>&1; then
  echo "fuzz-campaign: clang++ is needed (libFuzzer); run scripts/setup.sh" >&2
  exit 1
fi

JOBS=$(nproc)
CC=clang CXX=clang++ cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCV_FUZZ=ON >/dev/null
cmake --build build/fuzz -j"$JOBS" >/dev/null

mapfile -t all < <(find build/fuzz/fuzz -type f -name 'fuzz_*' -perm -u+x | sort)
targets=()
if [ $# -gt 0 ]; then
  for name in "$@"; do
    found=$(printf '%s\n' "${all[@]}" | grep "/$name\$" || true)
    if [ -z "$found" ]; then
      echo "fuzz-campaign: no target '$name'" >&2
      exit 2
    fi
    targets+=("$found")
  done
else
  targets=("${all[@]}")
fi

campaign=build/fuzz/campaign
mkdir -p "$campaign"
seconds=$((minutes * 60))

run_one() {
  local binary=$1 seconds=$2 campaign=$3
  local name
  name=$(basename "$binary")
  local dir=$campaign/$name
  rm -rf "$dir"
  mkdir -p "$dir/corpus" "$dir/artifacts"
  local seeds=fuzz/seeds/$name
  local args=("$dir/corpus")
  [ -d "$seeds" ] && args+=("$seeds")
  # -fork keeps the run going past a crash so the whole time is used; each crash is saved as an artifact.
  "$binary" -fork=1 -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1 -max_total_time="$seconds" -timeout=10 \
    -rss_limit_mb=2048 -artifact_prefix="$dir/artifacts/" -print_final_stats=1 "${args[@]}" >"$dir/log.txt" 2>&1 || true
}
export -f run_one

printf '%s\n' "${targets[@]}" | xargs -P "$JOBS" -I{} bash -c 'run_one "$@"' _ {} "$seconds" "$campaign"

# The new inputs, minimised, become the committed seeds.
for binary in "${targets[@]}"; do
  name=$(basename "$binary")
  dir=$campaign/$name
  seeds=fuzz/seeds/$name
  merged=$dir/merged
  rm -rf "$merged"
  mkdir -p "$merged"
  inputs=("$dir/corpus")
  [ -d "$seeds" ] && inputs+=("$seeds")
  if "$binary" -merge=1 -timeout=10 -rss_limit_mb=2048 "$merged" "${inputs[@]}" >"$dir/merge.txt" 2>&1; then
    # Large inputs bloat the repository; keep what is small.
    find "$merged" -type f -size +64k -delete
    rm -rf "$seeds"
    mkdir -p "$seeds"
    cp "$merged"/* "$seeds"/ 2>/dev/null || true
  fi
done

printf '%-34s %14s %10s %8s\n' target executions coverage crashes
total_crashes=0
for binary in "${targets[@]}"; do
  name=$(basename "$binary")
  dir=$campaign/$name
  runs=$(grep -hoE 'stat::number_of_executed_units: *[0-9]+' "$dir/log.txt" | grep -oE '[0-9]+$' | awk '{s+=$1} END {print s+0}')
  if [ "$runs" = 0 ]; then
    runs=$(grep -hoE '#[0-9]+' "$dir/log.txt" | tr -d '#' | sort -n | tail -1)
  fi
  cov=$(grep -hoE 'cov: [0-9]+' "$dir/log.txt" | grep -oE '[0-9]+' | sort -n | tail -1)
  crashes=$(find "$dir/artifacts" -type f | wc -l)
  total_crashes=$((total_crashes + crashes))
  printf '%-34s %14s %10s %8s\n' "$name" "${runs:-0}" "${cov:-0}" "$crashes"
done
echo "seeds: fuzz/seeds/<target>/ (minimised); artifacts: $campaign/<target>/artifacts/"
[ "$total_crashes" -eq 0 ]
