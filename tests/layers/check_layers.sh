#!/bin/sh
# Libraries link downward only: no symbol a lower library needs may come from a library of a
# higher layer. Usage: check_layers.sh LOWER... -- HIGHER...
# Fails, naming the symbols, when a lower library refers to something a higher one defines.
set -eu
lower=""
while [ $# -gt 0 ] && [ "$1" != "--" ]; do lower="$lower $1"; shift; done
[ $# -gt 0 ] && shift
[ -n "$lower" ] && [ $# -gt 0 ] || { echo "usage: $0 LOWER... -- HIGHER..."; exit 2; }

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
# Symbols defined in the higher libraries (text, data, bss, read-only, weak and unique ones).
for lib in "$@"; do
  nm --defined-only -g "$lib" 2>/dev/null | awk 'NF == 3 { print $3 }'
done | sort -u > "$tmp/higher"
[ -s "$tmp/higher" ] || { echo "no symbols found in the higher libraries: $*"; exit 2; }

status=0
for lib in $lower; do
  nm -u "$lib" | awk '{ print $NF }' | sort -u > "$tmp/needed"
  [ -s "$tmp/needed" ] || { echo "no undefined symbols read from $lib"; exit 2; }
  comm -12 "$tmp/needed" "$tmp/higher" > "$tmp/up"
  if [ -s "$tmp/up" ]; then
    echo "$lib refers to symbols of a higher layer:"
    c++filt < "$tmp/up" | sed 's/^/  /'
    status=1
  fi
done
[ $status = 0 ] && echo "layers: every lower library links downward only"
exit $status
