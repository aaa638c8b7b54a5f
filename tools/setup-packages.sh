#!/usr/bin/env bash
# Installs the Debian packages the project builds and tests with, and fetches the engine
# library's source package into the cache. Safe to run again: it only does what is missing.
set -euo pipefail

packages=(
  build-essential cmake ninja-build ccache pkg-config git rsync dpkg-dev quilt zip unzip
  libvulkan-dev mesa-vulkan-drivers vulkan-validationlayers vulkan-tools
  libshaderc-dev glslang-dev glslang-tools spirv-cross libspirv-cross-c-shared-dev spirv-tools
  libsdl2-dev libx11-dev libxrandr-dev libmpg123-dev lame liblua5.3-dev libiniparser-dev liblodepng-dev libmuparser-dev
  libzip-dev zipcmp zipmerge ziptool
  libpng-dev libjpeg-dev zlib1g-dev libbz2-dev
  libgtest-dev libgmock-dev xvfb xauth clang libclang-rt-14-dev
  # The desktop's dialog program and what the tests drive it and the window with: three window
  # managers (openbox; metacity, which reframes a full-screen window; fluxbox, which leaves one
  # framed), RandR's client for a display mode of the tests' own, and a synthetic keyboard.
  zenity xdotool openbox metacity fluxbox x11-xserver-utils x11-utils
)

as_root() { if [ "$(id -u)" = 0 ]; then "$@"; else sudo "$@"; fi; }

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

# Source entries mirror the machine's own binary entries, so no package host is named here.
enable_source_entries() {
  local changed=0 f
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -e "$f" ] || continue
    case "$f" in *-src.sources) continue ;; esac
    grep -qE '^Types:.*deb-src' "$f" && continue
    local out="${f%.sources}-src.sources"
    [ -e "$out" ] && continue
    sed -E 's/^Types:.*/Types: deb-src/' "$f" | as_root tee "$out" >/dev/null
    changed=1
  done
  if [ -f /etc/apt/sources.list ] && ! grep -qE '^deb-src' /etc/apt/sources.list; then
    if grep -qE '^deb ' /etc/apt/sources.list && [ ! -e /etc/apt/sources.list.d/ryno-src.list ]; then
      grep -E '^deb ' /etc/apt/sources.list | sed -E 's/^deb /deb-src /' | as_root tee /etc/apt/sources.list.d/ryno-src.list >/dev/null
      changed=1
    fi
  fi
  return $((1 - changed))
}

cache="${RYNO_CACHE:-$HOME/.cache/ryno}"
irr_dir="$cache/irrlicht"
need_source=0
[ -f "$irr_dir/ready" ] || need_source=1

updated=0
if [ ${#missing[@]} -gt 0 ] || [ $need_source = 1 ]; then
  if enable_source_entries; then :; fi
  as_root apt-get update -qq
  updated=1
fi
if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

if [ $need_source = 1 ]; then
  rm -rf "$irr_dir.tmp"; mkdir -p "$irr_dir.tmp"
  ( cd "$irr_dir.tmp" && apt-get source -qq irrlicht >/dev/null 2>&1 ) || {
    echo "setup: 'apt-get source irrlicht' failed; are source entries reachable?" >&2; exit 1; }
  src=$(find "$irr_dir.tmp" -maxdepth 1 -mindepth 1 -type d -name 'irrlicht-*' | head -n 1)
  version=$(cd "$src" && dpkg-parsechangelog -S Version)
  case "$version" in
    1.8.5*) ;;
    *) echo "setup: expected Irrlicht 1.8.5, the package source gives $version" >&2; exit 1 ;;
  esac
  rm -rf "$irr_dir"; mv "$irr_dir.tmp" "$irr_dir"
  ln -sfn "$(basename "$src")" "$irr_dir/source"
  echo "$version" > "$irr_dir/ready"
  echo "setup: Irrlicht $version source in $irr_dir/source"
fi
