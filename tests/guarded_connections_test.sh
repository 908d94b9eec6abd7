#!/bin/bash
# Every signal a window connects reaches its handler through ConnectGuarded,
# so that nothing a handler throws escapes into Qt's event loop.
# Usage: guarded_connections_test.sh SOURCE_DIR
set -u
cd "$1" || exit 1
found=$(grep -nE '(^|[^A-Za-z_])connect\(' app/*.cpp editors/*.cpp viewer/*.cpp dialogs/*.cpp search/*.cpp wall/*.cpp views/*.cpp exchange/*.cpp online/lookup_dialog.cpp online/api_key_dialog.cpp)
if [ -n "$found" ]; then
  echo "FAIL connections that bypass ConnectGuarded:"
  echo "$found"
  exit 1
fi
echo "PASS"
