#!/usr/bin/env bash
# The ThreadSanitizer suppressions name Qt's libraries (and GLib) only, through
# called_from_lib: a race: line (even one naming a library) hides a report
# when any frame of any of its stacks matches, ours included.
set -euo pipefail
file="$1/tests/tsan_suppressions.txt"
bad=$(grep -vnE '^[[:space:]]*(#.*)?$|^called_from_lib:lib(Qt6[A-Za-z]+\.so\.6|qoffscreen\.so|glib-2\.0\.so\.0)$' "$file" || true)
if [ -n "$bad" ]; then
  echo "tsan_suppressions.txt: only called_from_lib:<Qt or GLib library> lines belong here:" >&2
  echo "$bad" >&2
  exit 1
fi
