#!/usr/bin/env bash
# Builds the libraries the game links (SDL2, SDL2_image, FreeType, SDL2_ttf, Box2D, Ogg, Vorbis, zstd)
# to WebAssembly from the Debian source packages of the desktop build's versions, into one prefix.
#   build_deps.sh WEB_DIR            (WEB_DIR/prefix is made a link to the prefix)
#
# The prefix lives outside the clone, in a cache folder keyed by what it is built from: the
# libraries' and emscripten's package versions and this script with its helper. Every clone and
# work tree of the project on the machine shares it, and a key that changes builds a new prefix
# beside the old. JANKEN_WEB_LIBS_CACHE moves the cache (default ~/.cache/janken/web-libs, or under
# $XDG_CACHE_HOME). Two builds of one key at the same time take turns: the second reuses the first's.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
web="$1"
jobs="${JANKEN_JOBS:-$(nproc)}"

libraries=(libsdl2-dev libogg-dev libvorbis-dev libfreetype-dev libsdl2-ttf-dev libsdl2-image-dev libzstd-dev
           libbox2d-dev emscripten)
cache="${JANKEN_WEB_LIBS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/janken/web-libs}"
key=$( { for p in "${libraries[@]}"; do dpkg-query -W -f='${Package} ${source:Version}\n' "$p"; done
         cat "$here/build_deps.sh" "$here/fetch_sources.sh"; } | sha256sum | cut -c1-16)
prefix="$cache/$key" work="$cache/.work-$key"
mkdir -p "$cache" "$web"
exec 9>"$cache/$key.lock"
if ! flock -n 9; then
  echo "web: waiting for another build of the WebAssembly libraries ($prefix)"
  flock 9
fi
# A prefix folder of the clone's own, from before the cache, gives way to the link.
if [ -d "$web/prefix" ] && [ ! -L "$web/prefix" ]; then rm -rf "$web/prefix"; fi
ln -sfn "$prefix" "$web/prefix.new" && mv -Tf "$web/prefix.new" "$web/prefix"
if [ -f "$prefix/.complete" ]; then
  echo "web: WebAssembly libraries from the cache ($prefix)"
  exit 0
fi
mkdir -p "$prefix/.built" "$work"
for p in "${libraries[@]}"; do dpkg-query -W -f='${Package} ${source:Version}\n' "$p"; done > "$prefix/versions.txt"

# Configure checks cost a compile and a link each under emscripten, so each library is built
# once per version and kept (a cache shared between the libraries' configures is still to do).
common=(-G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=OFF -DCMAKE_INSTALL_PREFIX="$prefix"
        -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix" -DBUILD_TESTING=OFF
        -DCMAKE_POSITION_INDEPENDENT_CODE=OFF -Wno-dev)

# build NAME DEBIAN_BINARY_PACKAGE[:CMAKE_FOLDER_IN_SOURCE] [cmake options...]
build() {
  local name="$1" binary="${2%%:*}" sub=""; [[ "$2" == *:* ]] && sub="/${2#*:}"; shift 2
  local src version stamp started
  version=$(dpkg-query -W -f='${source:Version}' "$binary")
  stamp="$prefix/.built/$name-${version#*:}"
  if [ -f "$stamp" ]; then return 0; fi
  src=$(bash "$here/fetch_sources.sh" "$work/apt" "$work/src" "$binary")
  started=$(date +%s)
  echo "web: building $name ${version#*:} for WebAssembly"
  rm -rf "${work:?}/$name"
  emcmake cmake -S "$src$sub" -B "$work/$name" "${common[@]}" "$@" >"$work/$name.log" 2>&1 ||
    { tail -30 "$work/$name.log" >&2; exit 1; }
  { cmake --build "$work/$name" -j "$jobs" && cmake --install "$work/$name"; } >>"$work/$name.log" 2>&1 ||
    { tail -30 "$work/$name.log" >&2; exit 1; }
  rm -f "$prefix/.built/$name-"*
  touch "$stamp"
  echo "web: $name built in $(( $(date +%s) - started )) s"
}

build sdl2 libsdl2-dev -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_PTHREADS=OFF
# CMake's type-size probe cannot read emscripten's output; wasm32's sizes are fixed anyway.
sizes=()
for t in INT16:2 UINT16:2 U_INT16:2 INT32:4 UINT32:4 U_INT32:4 INT64:8 SHORT:2 INT:4 LONG:4 LONG_LONG:8; do
  sizes+=("-DHAVE_${t%%:*}_SIZE=TRUE" "-D${t%%:*}_SIZE=${t#*:}")
done
build ogg libogg-dev -DINSTALL_DOCS=OFF "${sizes[@]}"
build vorbis libvorbis-dev
build freetype libfreetype-dev -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON \
  -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON
build sdl2_ttf libsdl2-ttf-dev -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=OFF -DSDL2TTF_SAMPLES=OFF
# PNG and SVG through the decoders SDL2_image carries itself (stb_image, nanosvg).
build sdl2_image libsdl2-image-dev -DSDL2IMAGE_VENDORED=OFF -DSDL2IMAGE_BACKEND_STB=ON -DSDL2IMAGE_DEPS_SHARED=OFF \
  -DSDL2IMAGE_SAMPLES=OFF -DSDL2IMAGE_JPG=OFF -DSDL2IMAGE_GIF=OFF -DSDL2IMAGE_LBM=OFF -DSDL2IMAGE_PCX=OFF \
  -DSDL2IMAGE_PNM=OFF -DSDL2IMAGE_QOI=OFF -DSDL2IMAGE_TGA=OFF -DSDL2IMAGE_XCF=OFF -DSDL2IMAGE_XPM=OFF -DSDL2IMAGE_XV=OFF \
  -DSDL2IMAGE_PNG=ON -DSDL2IMAGE_SVG=ON -DSDL2IMAGE_BMP=ON
build zstd libzstd-dev:build/cmake -DZSTD_BUILD_PROGRAMS=OFF -DZSTD_BUILD_SHARED=OFF -DZSTD_BUILD_STATIC=ON \
  -DZSTD_BUILD_TESTS=OFF -DZSTD_MULTITHREAD_SUPPORT=OFF -DZSTD_LEGACY_SUPPORT=OFF
build box2d libbox2d-dev -DBOX2D_BUILD_UNIT_TESTS=OFF -DBOX2D_BUILD_TESTBED=OFF -DBOX2D_BUILD_DOCS=OFF

# What was fetched and built along the way is not needed again.
rm -rf "$work"
touch "$prefix/.complete"
