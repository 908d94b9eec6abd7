#!/usr/bin/env bash
# The exported web catalogue in a real browser, headless and offline: the
# page's own script sorts and filters, the thumbnails decode, and nothing
# is fetched from elsewhere.
#   web_catalogue_browser_test.sh PROGRAM SAMPLES_DIR
set -euo pipefail
program="$1"
samples="$2"
browser=$(command -v chromium || command -v chromium-browser || true)
if [ -z "$browser" ]; then
  echo "chromium is missing: apt-get install chromium"
  exit 1
fi
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
export HOME="$scratch/home" XDG_CONFIG_HOME="$scratch/config" XDG_CACHE_HOME="$scratch/cache"
mkdir -p "$scratch/films" "$HOME"

# card FILE LINE...: a Windows-1252 card with CR LF line ends.
card() {
  local file="$1"
  shift
  local line
  for line in "$@"; do printf '%s\r\n' "$line"; done | iconv -f UTF-8 -t WINDOWS-1252 \
    >"$scratch/films/$file"
}
card ete.film "Été meurtrier" "Jean Becker" "1983" "France" "Drame" "130 min" "Isabelle Adjani" "Une vengeance."
card eden.film "eden" "Mia Hansen-Løve" "2014" "France" "Drame" "131 min" "Félix de Givry" "La nuit."
card zorro.film "Zorro" "Martin Campbell" "1998" "États-Unis" "Aventure" "136 min" "Antonio Banderas" "Un masque."
card abyss.film "Abyss" "James Cameron" "1989" "États-Unis" "Science-fiction" "140 min" "Ed Harris" "Sous la mer."
card neuf.film "9 semaines" "Adrian Lyne" "1986" "États-Unis" "Drame" "117 min" "Kim Basinger" "Neuf."
card dix.film "10 films" "Anonyme" "2001" "France" "Documentaire" "90 min" "Personne" "Dix."
cp "$samples/Alien.jpg" "$scratch/films/abyss.jpg"

"$program" --export-web "$scratch/web" --film-dir "$scratch/films/" >/dev/null

# The probe runs after the page's script, in a copy beside index.html.
python3 - "$scratch/web" <<'EOF'
import sys
folder = sys.argv[1]
page = open(folder + "/index.html", encoding="utf-8").read()
probe = """<script>
window.addEventListener('load', function () {
  var out = {errors: window.probeErrors};
  var heads = document.querySelectorAll('#films th');
  var body = document.querySelector('#films tbody');
  var column = function (n) {
    return Array.prototype.map.call(body.rows, function (row) { return row.cells[n].textContent; });
  };
  heads[1].click();
  out.up = column(1);
  out.upSort = heads[1].getAttribute('aria-sort');
  heads[1].click();
  out.down = column(1);
  out.downSort = heads[1].getAttribute('aria-sort');
  heads[3].click();
  out.years = column(3);
  out.titleSortAfter = heads[1].getAttribute('aria-sort');
  var image = document.querySelector('img.vignette');
  out.thumbnail = image ? image.naturalWidth + 'x' + image.naturalHeight : 'none';
  out.link = document.querySelector('#films tbody a').getAttribute('href');
  var filter = document.getElementById('filtre');
  filter.value = 'ETE';
  filter.dispatchEvent(new Event('input'));
  setTimeout(function () {
    out.shown = Array.prototype.filter.call(body.rows, function (row) {
      return row.getClientRects().length > 0;
    }).map(function (row) { return row.cells[1].textContent; });
    out.count = document.getElementById('compte').textContent;
    out.resources = performance.getEntriesByType('resource').map(function (r) {
      return r.name;
    }).filter(function (name) { return name.indexOf('file:') !== 0; });
    document.title = 'PROBE' + JSON.stringify(out);
  }, 500);
});
</script>"""
page = page.replace("<head>", "<head><script>window.probeErrors = [];"
                    "window.onerror = function (m) { window.probeErrors.push(String(m)); };"
                    "</script>", 1)
page = page.replace("</body>", probe + "</body>")
open(folder + "/probe.html", "w", encoding="utf-8").write(page)
EOF

timeout 120 "$browser" --headless=new --no-sandbox --disable-gpu --disable-dev-shm-usage \
  --no-first-run --user-data-dir="$scratch/browser" --virtual-time-budget=10000 \
  --dump-dom "file://$scratch/web/probe.html" 2>"$scratch/browser.log" >"$scratch/dom.html" || {
  echo "FAIL the browser did not finish:"
  tail -20 "$scratch/browser.log"
  exit 1
}

python3 - "$scratch/dom.html" <<'EOF'
import html, json, re, sys
dom = open(sys.argv[1], encoding="utf-8").read()
found = re.search(r"<title>PROBE(.*?)</title>", dom, re.S)
if not found:
    print("FAIL the page's probe did not run")
    sys.exit(1)
out = json.loads(html.unescape(found.group(1)))
want = {
    "errors": [],
    # French order, numbers by value, accents and case aside.
    "up": ["9 semaines", "10 films", "Abyss", "eden", "Été meurtrier", "Zorro"],
    "upSort": "ascending",
    "down": ["Zorro", "Été meurtrier", "eden", "Abyss", "10 films", "9 semaines"],
    "downSort": "descending",
    "years": ["1983", "1986", "1989", "1998", "2001", "2014"],
    "titleSortAfter": None,
    "thumbnail": "90x135",
    "shown": ["Été meurtrier"],
    "count": "1 film(s)",
    "resources": [],
}
failures = 0
for key, value in want.items():
    if out.get(key) != value:
        print(f"FAIL {key}: {out.get(key)!r}, not {value!r}")
        failures += 1
if not re.fullmatch(r"films/f\d{6}\.html", out.get("link", "")):
    print(f"FAIL the first link: {out.get('link')!r}")
    failures += 1
if failures == 0:
    print("ok   sorted, filtered and shown in a headless browser")
sys.exit(1 if failures else 0)
EOF
