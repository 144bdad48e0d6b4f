#!/usr/bin/env bash
# A long fuzz campaign: every libFuzzer target for the given minutes each (default 10), as many at once as
# the machine has cores. Each target grows a work corpus from its committed seeds; at the end the new inputs
# are merged, minimised, into fuzz/seeds/<target>/, and a table gives each target's executions, coverage and
# crashes. Crash, leak and time-out inputs are kept under build/fuzz/campaign/<target>/artifacts/.
#
#   tools/dev/fuzz-campaign.sh [minutes] [target ...]
#
# FUZZ_JOBS limits how many targets run (and build jobs start) at once on a shared machine.
set -euo pipefail
cd "$(dirname "$0")/../.."

minutes=${1:-10}
shift || true
if ! [[ "$minutes" =~ ^[0-9]+$ ]] || [ "$minutes" -lt 1 ]; then
  echo "usage: $0 [minutes] [target ...]" >&2
  exit 2
fi
if ! command -v clang++ >/dev/null 2>&1; then
  echo "fuzz-campaign: clang++ is needed (libFuzzer); run tools/dev/setup.sh" >&2
  exit 1
fi

JOBS=${FUZZ_JOBS:-$(nproc)}
# Undefined behaviour counts as a crash, as in the test runs.
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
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

# What the run found beyond the committed seeds joins them, minimised: only inputs that reach edges the seeds
# do not (hit counts aside, so that the set stays small), and none over 64 KiB. The committed seeds stay as
# they are, regression inputs among them.
for binary in "${targets[@]}"; do
  name=$(basename "$binary")
  dir=$campaign/$name
  seeds=fuzz/seeds/$name
  merged=$dir/merged
  rm -rf "$merged"
  mkdir -p "$merged" "$seeds"
  cp -pr "$seeds"/. "$merged"/
  if "$binary" -merge=1 -use_counters=0 -timeout=10 -rss_limit_mb=2048 "$merged" "$dir/corpus" \
    >"$dir/merge.txt" 2>&1; then
    for file in "$merged"/*; do
      [ -f "$file" ] || continue
      base=$(basename "$file")
      if [ ! -e "$seeds/$base" ] && [ "$(stat -c %s "$file")" -le 65536 ]; then
        cp -p "$file" "$seeds/$base"
      fi
    done
  else
    echo "fuzz-campaign: merging $name failed; its seeds are unchanged (see $dir/merge.txt)" >&2
  fi
done

# Fork mode prints "#<executions>: cov: <edges> ..." lines; the last one holds the totals.
printf '%-34s %14s %10s %8s %8s\n' target executions coverage crashes seeds
total_crashes=0
for binary in "${targets[@]}"; do
  name=$(basename "$binary")
  dir=$campaign/$name
  runs=$({ grep -oE '^#[0-9]+' "$dir/log.txt" || true; } | tr -d '#' | sort -n | tail -1)
  cov=$({ grep -oE 'cov: [0-9]+' "$dir/log.txt" || true; } | tr -dc '0-9\n' | sort -n | tail -1)
  crashes=$(find "$dir/artifacts" -type f | wc -l)
  seedCount=$(find "fuzz/seeds/$name" -type f | wc -l)
  total_crashes=$((total_crashes + crashes))
  printf '%-34s %14s %10s %8s %8s\n' "$name" "${runs:-0}" "${cov:-0}" "$crashes" "$seedCount"
done
echo "seeds: fuzz/seeds/<target>/ (minimised); artifacts: $campaign/<target>/artifacts/"
[ "$total_crashes" -eq 0 ]
