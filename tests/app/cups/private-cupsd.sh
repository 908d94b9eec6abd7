#!/usr/bin/env bash
# private-cupsd.sh [--remove] DIR: runs a CUPS scheduler of its own, with its
# configuration, spool and logs in DIR and its socket at DIR/cups.sock (reach
# it with CUPS_SERVER=DIR/cups.sock). The machine's own printing is left
# alone. Stop it with SIGTERM: the scheduler ends with the script, and with
# --remove DIR goes too (so that a test killed halfway leaves nothing behind).
set -euo pipefail
remove=0
if [ "${1:-}" = "--remove" ]; then
  remove=1
  shift
fi
dir="$(cd "$1" && pwd)"
here="$(cd "$(dirname "$0")" && pwd)"
cupsd="$(command -v cupsd || echo /usr/sbin/cupsd)"
if [ ! -x "$cupsd" ]; then
  echo "cupsd is not installed (package cups)" >&2
  exit 127
fi
mkdir -p "$dir/spool/tmp" "$dir/cache" "$dir/state" "$dir/log" "$dir/ppd" "$dir/out"
# The filters run as another user, who must reach the folder and write the output.
chmod 755 "$dir"
chmod 1777 "$dir/out"
sed "s|@DIR@|$dir|g" "$here/cupsd.conf.in" >"$dir/cupsd.conf"
sed "s|@DIR@|$dir|g" "$here/cups-files.conf.in" >"$dir/cups-files.conf"
if [ "$(id -u)" -eq 0 ]; then
  # cupsd refuses to run its filters as root.
  printf 'User lp\nGroup lp\n' >>"$dir/cups-files.conf"
fi
# The scheduler also ends if this script is killed outright.
deathsig=()
if command -v setpriv >/dev/null; then
  deathsig=(setpriv --pdeathsig TERM --)
fi
"${deathsig[@]}" "$cupsd" -f -c "$dir/cupsd.conf" -s "$dir/cups-files.conf" &
pid=$!
stop() {
  kill -TERM "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  if [ "$remove" = 1 ]; then
    rm -rf "$dir"
  fi
  exit 143
}
trap stop TERM INT HUP
# When the scheduler ends by itself, DIR stays for its logs.
wait "$pid"
