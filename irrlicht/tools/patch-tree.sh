#!/usr/bin/env bash
# Makes a quilt working tree of the library for editing our patch series:
#   irrlicht/tools/patch-tree.sh DIR      then in DIR: quilt push/pop/new/edit/refresh
# DIR/patches points at the repository's series, so `quilt refresh` writes the patch in place.
set -euo pipefail
dir=${1:?usage: patch-tree.sh DIR}
here=$(cd "$(dirname "$0")/.." && pwd)
pristine="${RYNO_CACHE:-$HOME/.cache/ryno}/irrlicht/source"
[ -d "$pristine" ] || { echo "no library source; run tools/setup-packages.sh first" >&2; exit 1; }
[ -e "$dir" ] && { echo "$dir exists" >&2; exit 1; }
mkdir -p "$dir/source"
cp -a "$pristine/include" "$dir/"
cp -a "$pristine/source/Irrlicht" "$dir/source/"
ln -s "$here/patches" "$dir/patches"
cd "$dir"
# ./q is quilt with the project's settings; library files use CRLF line ends, keep them.
printf '#!/bin/sh\nexec quilt --quiltrc "%s" "$@"\n' "$here/tools/quiltrc" > q
chmod +x q
if [ -s patches/series ]; then ./q push -a -q; fi
echo "quilt tree ready in $dir: use ./q (quilt with the project's settings)"
