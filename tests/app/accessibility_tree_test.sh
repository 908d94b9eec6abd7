#!/usr/bin/env bash
# Starts the program as a screen reader meets it: its own X server, a private
# session bus with the accessibility bus, Qt's AT-SPI bridge on; then lists
# the focusable controls without a name (unnamed_controls.py).
# Usage: accessibility_tree_test.sh PROGRAM CHECKER. Exits 77 (skipped) when the
# tools are missing.
set -uo pipefail
program="$1"
checker="$2"

for tool in xvfb-run dbus-daemon /usr/libexec/at-spi-bus-launcher; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done
/usr/bin/python3 -c 'import pyatspi' 2>/dev/null || { echo "skipped: python3-pyatspi is not installed"; exit 77; }

if [ -z "${OMBRELUNE_A11Y_INNER:-}" ]; then
  export OMBRELUNE_A11Y_INNER=1
  exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$@"
fi

scratch="$(mktemp -d)"
pids=()
cleanup() {
  local pid
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
  wait 2>/dev/null
  rm -rf "$scratch"
}
trap cleanup EXIT
mkdir -m 700 "$scratch/run"
export HOME="$scratch/home" XDG_CONFIG_HOME="$scratch/config" XDG_DATA_HOME="$scratch/data"
export XDG_RUNTIME_DIR="$scratch/run"
mkdir -p "$HOME"

{ read -r address; read -r bus_pid; } < <(dbus-daemon --session --fork --print-address=1 --print-pid=1)
pids+=("$bus_pid")
export DBUS_SESSION_BUS_ADDRESS="$address"
/usr/libexec/at-spi-bus-launcher --launch-immediately &
pids+=($!)

# The X server may refuse a first client for a moment after it says it is
# ready (seen under the sanitizer build): a program that could not reach it
# is started again, up to three times.
for attempt in 1 2 3; do
  QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_QPA_PLATFORM=xcb "$program" >"$scratch/program.log" 2>&1 &
  program_pid=$!
  sleep 3
  if kill -0 "$program_pid" 2>/dev/null || ! grep -q "could not connect to display" "$scratch/program.log"; then
    break
  fi
  wait "$program_pid" 2>/dev/null
done
pids+=("$program_pid")

# -B: no __pycache__ beside the checker in the source tree.
timeout 300 /usr/bin/python3 -B "$checker"
status=$?
[ "$status" -eq 0 ] || { echo "--- program output"; cat "$scratch/program.log"; }
exit "$status"
