#!/usr/bin/env bash
# The program's options, run as a user runs them: command-line-test PROGRAM "EXPECTED VERSION".
# No display is reachable, so a window opened by mistake fails the run.
set -uo pipefail
program="$1"
version="$2"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
export HOME="$scratch/home" XDG_CONFIG_HOME="$scratch/config" XDG_DATA_HOME="$scratch/data"
export QT_QPA_PLATFORM=xcb LANG=en_US.UTF-8
unset DISPLAY WAYLAND_DISPLAY
failures=0

# check ARGS... : runs the program, then compares its status with $want_status
# and its outputs with $want_out and $want_err: empty means nothing may be
# written, otherwise each of their lines must be found (grep -F).
check() {
  "$program" "$@" >"$scratch/out" 2>"$scratch/err"
  local status=$? why=""
  [ "$status" -eq "$want_status" ] || why+=" status $status, not $want_status;"
  local stream want
  for stream in out err; do
    want="want_$stream"
    if [ -z "${!want}" ]; then
      [ ! -s "$scratch/$stream" ] || why+=" std$stream: $(cat "$scratch/$stream");"
      continue
    fi
    while IFS= read -r line; do
      grep -qF -- "$line" "$scratch/$stream" ||
        why+=" std$stream lacks '$line': $(cat "$scratch/$stream");"
    done <<<"${!want}"
  done
  if [ -e "$XDG_CONFIG_HOME" ] || [ -e "$XDG_DATA_HOME" ] || [ -e "$HOME" ]; then
    why+=" settings or data were touched;"
  fi
  if [ -n "$why" ]; then
    echo "FAIL ombrelune $*:$why"
    failures=$((failures + 1))
  else
    echo "ok   ombrelune $*"
  fi
}

want_status=0 want_err=""
want_out=$'Utilisation : ombrelune [options]\n  -h, --help      affiche cette aide et quitte\n  -v, --version   affiche la version et quitte'
check --help
check -h
check -h -v
[ "$("$program" --help | head -n 1)" = "Utilisation : ombrelune [options]" ] ||
  { echo "FAIL the help does not begin with its usage line"; failures=$((failures + 1)); }

want_out="$version"
check --version
check -v
[ "$("$program" --version)" = "$version" ] ||
  { echo "FAIL the version is not one line: $("$program" --version)"; failures=$((failures + 1)); }

want_status=2 want_out=""
want_err=$'ombrelune : option inconnue « --bogus »\nEssayez « ombrelune --help » pour plus d\'informations.'
check --bogus
check --help --bogus
want_err=$'option inconnue « -x »\nEssayez « ombrelune --help »'
check -x
want_err=$'option inconnue « -bogus »'
check -bogus=1
want_err=$'argument inattendu « film.film »\nEssayez « ombrelune --help »'
check film.film
want_err=$'valeur manquante\nEssayez « ombrelune --help »'
check -style

echo "$failures failure(s)"
[ "$failures" -eq 0 ]
