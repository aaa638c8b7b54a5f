#!/usr/bin/env bash
# Builds the patched library source: Debian's 1.8.5 tree (include/ and source/Irrlicht/ only),
# then our quilt series, then our wholly new files. The result is synced into OUT by content,
# so a changed patch only touches the files it changes and the build recompiles just those.
# usage: prepare-source.sh PRISTINE_DIR REPO_IRRLICHT_DIR OUT_DIR
set -euo pipefail
pristine=$1; ours=$2; out=$3
work="$out.work"
rm -rf "$work"; mkdir -p "$work/source"
cp -a "$pristine/include" "$work/"
cp -a "$pristine/source/Irrlicht" "$work/source/"
if [ -s "$ours/patches/series" ]; then
  while read -r p _; do
    case "$p" in ''|'#'*) continue ;; esac
    # A patch that is still empty (reserved in the series) has nothing to apply.
    [ -s "$ours/patches/$p" ] || continue
    if ! patch -d "$work" -p1 --batch --forward --quiet --no-backup-if-mismatch -F0 < "$ours/patches/$p" >"$work.log" 2>&1; then
      echo "prepare-source: patch $p does not apply:" >&2; cat "$work.log" >&2; exit 1
    fi
  done < "$ours/patches/series"
fi
[ -d "$ours/added" ] && cp -a "$ours/added/." "$work/"
find "$work" -name '*.orig' -o -name '*.rej' | xargs -r rm -f
mkdir -p "$out"
# Content decides: files that did not change keep their times, so nothing rebuilds needlessly.
rsync -r --links --checksum --delete "$work/" "$out/"
rm -rf "$work" "$work.log"
