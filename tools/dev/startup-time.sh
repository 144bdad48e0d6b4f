#!/usr/bin/env bash
# Start-up time of the game to an interactive main menu, headless, on the shipped content.
#
#   tools/dev/startup-time.sh [emberline binary] [runs]
#
# A fresh user folder; the first run plays the intro through to the main menu (so that it counts as seen),
# then each further run is timed from its launch until the main menu takes input (it does while it fades
# in). The phases come from the developer log's "Timing: ..." lines (the log's own clock has whole
# seconds): each is given in milliseconds after the launch. A player's build writes no such lines, so the runs
# are started with --developer. Prints one table per timed run.
set -euo pipefail

cd "$(dirname "$0")/../.."
BINARY="${1:-build/release/apps/emberline}"
RUNS="${2:-3}"
READY="Timing: screen 'MainMenu' takes input"

if [ ! -x "$BINARY" ]; then
  echo "startup-time: no executable '$BINARY' (build the Release build first)" >&2
  exit 2
fi

USER_BASE="$(mktemp -d "${TMPDIR:-/tmp}/emberline-startup-XXXXXX")"
PID=""
cleanup() {
  if [ -n "$PID" ] && kill -0 "$PID" 2>/dev/null; then
    kill "$PID" 2>/dev/null || true
    wait "$PID" 2>/dev/null || true
  fi
  rm -rf "$USER_BASE"
}
trap cleanup EXIT

now_ms() {
  date +%s%3N
}

# The newest log file of the user folder.
newest_log() {
  { ls -t "$USER_BASE"/logs/*.log 2>/dev/null || true; } | head -n 1
}

# Starts a run and waits (at most $1 seconds) for the main menu; the run is then asked to stop (SIGTERM)
# and waited for. Leaves the launch time in LAUNCH and the run's log in LOG.
run_to_menu() {
  local limit_s="$1"
  local before
  before="$(newest_log)"
  LAUNCH="$(now_ms)"
  ALSOFT_DRIVERS=null "$BINARY" --headless --developer --res "$PWD/assets" --user-base "$USER_BASE" \
    --frames 1000000 >/dev/null 2>&1 &
  PID=$!
  LOG=""
  local deadline=$(($(now_ms) + limit_s * 1000))
  while [ "$(now_ms)" -lt "$deadline" ]; do
    LOG="$(newest_log)"
    if [ -n "$LOG" ] && [ "$LOG" != "$before" ] && grep -q "$READY" "$LOG" 2>/dev/null; then
      break
    fi
    if ! kill -0 "$PID" 2>/dev/null; then
      break
    fi
    sleep 0.02
  done
  kill "$PID" 2>/dev/null || true
  wait "$PID" 2>/dev/null || true
  PID=""
  if [ -z "$LOG" ] || [ "$LOG" = "$before" ] || ! grep -q "$READY" "$LOG"; then
    echo "startup-time: the run did not reach the main menu within ${limit_s}s (log: ${LOG:-none})" >&2
    exit 1
  fi
}

echo "First run: through the intro to the main menu..."
run_to_menu 180

for ((run = 1; run <= RUNS; ++run)); do
  run_to_menu 60
  echo
  echo "Run $run (intro seen), milliseconds after launch:"
  # "Timing: <what> at <seconds>.<milliseconds> (...)": the phase and its time after the launch.
  sed -n 's/.*Timing: \(.*\) at \([0-9]*\)\.\([0-9]\{3\}\) (.*/\2\3 \1/p' "$LOG" |
    awk -v launch="$LAUNCH" -v ready="screen 'MainMenu' takes input" '
      BEGIN { previous = 0 }
      {
        at = $1 - launch
        $1 = ""
        sub(/^ /, "")
        printf "  %6d ms  (+%5d)  %s\n", at, at - previous, $0
        previous = at
        if ($0 == ready) { exit }
      }'
done
