#!/usr/bin/env bash
# private-cupsd.sh DIR: runs a CUPS scheduler of its own in the foreground,
# with its configuration, spool and logs in DIR and its socket at
# DIR/cups.sock (reach it with CUPS_SERVER=DIR/cups.sock). The machine's own
# printing is left alone. Stop it by ending the process.
set -euo pipefail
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
exec "$cupsd" -f -c "$dir/cupsd.conf" -s "$dir/cups-files.conf"
