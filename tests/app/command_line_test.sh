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

# Exports and imports without a window: a summary on stdout, French messages
# on stderr, 0 done, 1 cards refused or export refused, 2 usage.
films="$scratch/films" empty="$scratch/empty"
mkdir -p "$films" "$empty"
printf 'Alien\r\nRidley Scott\r\n1979\r\nUSA\r\nSF\r\n117 min\r\nSigourney Weaver;John Hurt\r\nNostromo.\r\n' >"$films/alien.film"
printf 'Am\xe9lie\r\n\r\n2001\r\n\r\n\r\n\r\n\r\n\r\n' >"$films/amelie.film"
cd "$scratch" || exit 1

want_out=$'  --export-csv FICHIER  exporte le catalogue en tableau CSV\n  --import FICHIER'
want_status=0 want_err=""
check --help

# usage STATUS OUT ERR ARGS...: one case of the table below.
usage() {
  want_status="$1" want_out="$2" want_err="$3"
  shift 3
  check "$@"
}
usage 2 "" $'aucun répertoire des films dans les réglages\n--film-dir' --export-csv t.csv
usage 2 "" "le répertoire des films « nowhere » n'existe pas" --import t.csv --film-dir nowhere
usage 2 "" "une seule commande" --export-csv t.csv --import t.csv --film-dir "$films"
usage 2 "" "--replace ne va qu'avec --import" --export-csv t.csv --replace --film-dir "$films"
usage 2 "" "--force ne va qu'avec" --import t.csv --force --film-dir "$films"
usage 2 "" "--posters-anywhere ne va qu'avec --import" --export-csv t.csv --posters-anywhere \
  --film-dir "$films"
usage 2 "" "--film-dir ne va qu'avec" --film-dir "$films"
usage 2 "" "valeur manquante" --import
usage 0 "Exporté : 2 fiche(s) dans « t.csv »" "" --export-csv t.csv --film-dir "$films"
usage 1 "" $'« t.csv » existe déjà\nAjoutez --force' --export-csv t.csv --film-dir "$films"
usage 0 "Exporté : 2 fiche(s)" "" --export-csv t.csv --force --film-dir "$films"
usage 1 "" "ne peut pas être écrit dans le répertoire des films" \
  --export-csv "$films/t.csv" --force --film-dir "$films"
usage 0 "Exporté : 2 fiche(s) dans « web »" "" --export-web web --film-dir "$films"
usage 0 "Importé : 2 ajoutée(s), 0 remplacée(s), 0 ignorée(s), 0 refusée(s)" "" \
  --import t.csv --film-dir "$empty"
usage 0 "Importé : 0 ajoutée(s), 0 remplacée(s), 2 ignorée(s), 0 refusée(s)" \
  "« Alien » est déjà dans le catalogue" --import t.csv --film-dir "$empty"
usage 0 "Importé : 0 ajoutée(s), 2 remplacée(s)" "" --import t.csv --replace --film-dir "$empty"
printf 'Titre;Fichier\r\nBon;\r\nMauvais;../dehors.film\r\nŁódź;\r\n' >bad.csv
usage 1 "Importé : 2 ajoutée(s), 0 remplacée(s), 0 ignorée(s), 1 refusée(s)" \
  $'ligne 3 : le nom de fichier « ../dehors.film » sort du répertoire des films\nligne 4 : Ł → L' \
  --import bad.csv --film-dir "$empty"

# A table naming a poster by its absolute path: taken only when asked.
mkdir -p "$scratch/pictures" "$scratch/anywhere"
printf '\xff\xd8\xff' >"$scratch/pictures/brazil.jpg"
printf 'Titre;Affiche\r\nBrazil;%s\r\n' "$scratch/pictures/brazil.jpg" >posters.csv
usage 0 "Importé : 1 ajoutée(s)" "hors du dossier de la collection, elle est ignorée (--posters-anywhere" \
  --import posters.csv --film-dir "$scratch/anywhere"
[ ! -e "$scratch/anywhere/brazil.jpg" ] ||
  { echo "FAIL a poster outside the table was taken unasked"; failures=$((failures + 1)); }
rm -f "$scratch/anywhere/"*
want_out="Importé : 1 ajoutée(s)" want_err="n'est pas une image lisible" want_status=0
check --import posters.csv --posters-anywhere --film-dir "$scratch/anywhere"

for file in alien.film amelie.film; do
  cmp -s "$films/$file" "$empty/$file" ||
    { echo "FAIL $file changed on its way through the table"; failures=$((failures + 1)); }
done
[ ! -e "$scratch/dehors.film" ] || { echo "FAIL a card was written outside"; failures=$((failures + 1)); }
! grep -rqi "http" web || { echo "FAIL the web catalogue names an outside address"; failures=$((failures + 1)); }

# The settings' film directory when no --film-dir is given; the settings stay as they were.
mkdir -p "$XDG_CONFIG_HOME/Brisavel"
printf '[General]\nFilmPath=%s/\n' "$films" >"$XDG_CONFIG_HOME/Brisavel/Ombrelune.conf"
before="$(cat "$XDG_CONFIG_HOME/Brisavel/Ombrelune.conf")"
"$program" --export-csv from-settings.csv >"$scratch/out" 2>"$scratch/err"
status=$?
if [ "$status" -ne 0 ] || ! grep -qF "Exporté : 2 fiche(s)" "$scratch/out" ||
  [ "$before" != "$(cat "$XDG_CONFIG_HOME/Brisavel/Ombrelune.conf")" ]; then
  echo "FAIL export from the settings' film directory: $status $(cat "$scratch/out" "$scratch/err")"
  failures=$((failures + 1))
else
  echo "ok   ombrelune --export-csv from-settings.csv (settings' film directory)"
fi
rm -rf "$XDG_CONFIG_HOME"

echo "$failures failure(s)"
[ "$failures" -eq 0 ]
