#!/usr/bin/env bash
# Draws the about box's logo (167 x 125, 24-bit colour) with ImageMagick:
# a night sky with a crescent moon, a strip of film and the name on top.
set -euo pipefail
out="${1:-$(dirname "$0")/logo.png}"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT

# The moon: a disc with a second, shifted disc cut out of it.
convert -size 167x125 xc:none -fill '#f3e6a2' -draw 'circle 128,30 128,50' \
  \( -size 167x125 xc:none -fill black -draw 'circle 138,24 138,43' \) \
  -compose DstOut -composite "$tmp/moon.png"

# The film strip with three small pictures.
convert -size 167x34 xc:'#141414' "$tmp/strip.png"
draw=()
for x in $(seq 3 10 163); do
  draw+=(-draw "rectangle $x,3 $((x + 5)),7" -draw "rectangle $x,27 $((x + 5)),31")
done
convert "$tmp/strip.png" -fill '#e8e8e8' "${draw[@]}" \
  -fill '#3b6fb6' -draw 'rectangle 8,10 54,24' \
  -fill '#c0492f' -draw 'rectangle 60,10 106,24' \
  -fill '#4f9a4a' -draw 'rectangle 112,10 158,24' \
  -fill '#f3e6a2' -draw 'circle 22,17 22,21' \
  -fill '#2b2b2b' -draw 'polygon 64,24 80,13 96,24' \
  -fill '#f7d45c' -draw 'circle 140,16 140,19' \
  "$tmp/strip.png"

convert -size 167x125 gradient:'#0b1a3a-#41306a' \
  -fill white -draw 'point 12,9' -draw 'point 40,22' -draw 'point 75,8' \
  -draw 'point 96,27' -draw 'point 24,38' -draw 'point 58,33' -draw 'point 150,60' \
  -draw 'point 6,60' -draw 'point 104,11' \
  "$tmp/moon.png" -compose Over -composite \
  "$tmp/strip.png" -geometry +0+88 -compose Over -composite \
  -font Liberation-Sans-Bold-Italic -pointsize 27 -gravity North \
  -fill '#00000099' -annotate +2+48 'Ombrelune' \
  -fill '#ffd86b' -annotate +0+46 'Ombrelune' \
  -alpha off -depth 8 -type TrueColor -define png:color-type=2 "$out"
