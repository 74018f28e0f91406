#!/usr/bin/env bash
# Builds the game for the browser into build/web/dist (index.html, janken.js, janken.wasm,
# janken.data, web.js, the manifest, its icons and the service worker that keeps the build
# offline); the game server serves that folder at / when it is there.
# The libraries are built from Debian's sources once per version, into a cache folder outside the
# clone that every clone on the machine shares (tools/web/build_deps.sh; JANKEN_WEB_LIBS_CACHE).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${JANKEN_BUILD_DIR:-$here/build}"
web="$build/web"
jobs="${JANKEN_JOBS:-$(nproc)}"
started=$(date +%s)

if ! command -v emcmake >/dev/null || ! command -v dpkg-source >/dev/null; then
  bash "$here/tools/setup.sh"
fi
mkdir -p "$web"
# emscripten's JavaScript optimizer needs Debian's node-acorn, where a Node.js from elsewhere
# does not look by itself.
export NODE_PATH="/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}"
JANKEN_JOBS="$jobs" bash "$here/tools/web/build_deps.sh" "$web"
prefix="$(readlink -f "$web/prefix")"

# Header-only libraries are the desktop's own (same versions); only their folders are shared,
# never /usr/include as a whole.
host="$web/host-include"
mkdir -p "$host"
ln -sfn /usr/include/nlohmann "$host/nlohmann"
ln -sfn /usr/include/boost "$host/boost"
# Asio's TLS declarations, which the shared network code names; the browser does TLS itself, so
# nothing of OpenSSL is compiled or linked.
mkdir -p "$host/openssl"
for h in /usr/include/openssl/*.h /usr/include/"$(gcc -dumpmachine)"/openssl/*.h; do ln -sfn "$h" "$host/openssl/"; done

# The fonts: the page starts with them cut down to what it shows (a few hundred kB instead of
# 6.9 MB) and fetches the full ones after its first frame. A file is replaced only when it changed,
# so an unchanged set does not relink the game.
mplus=/usr/share/fonts/opentype/mplus
fonts=(Mplus1-Black Mplus1-Bold Mplus2-Black Mplus2-Bold)
full=(); for f in "${fonts[@]}"; do full+=("$mplus/$f.otf"); done
first="$web/fonts-first"
mkdir -p "$first" "$web/fonts-new"
/usr/bin/python3 "$here/tools/web/subset_fonts.py" "$web/fonts-new" "${full[@]}" >/dev/null
for f in "${fonts[@]}"; do cmp -s "$web/fonts-new/$f.otf" "$first/$f.otf" || cp "$web/fonts-new/$f.otf" "$first/$f.otf"; done

# The configure keeps the libraries' paths it found: a new prefix configures afresh.
if [ "$(cat "$web/game/.prefix" 2>/dev/null)" != "$prefix" ]; then rm -f "$web/game/CMakeCache.txt"; fi
emcmake cmake -S "$here" -B "$web/game" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix" \
  -DJANKEN_WEB_HOST_INCLUDE="$host" -DJANKEN_WEB_FIRST_FONTS="$first" >"$web/game-configure.log" 2>&1 ||
  { tail -30 "$web/game-configure.log" >&2; exit 1; }
echo "$prefix" > "$web/game/.prefix"
cmake --build "$web/game" -j "$jobs" --target janken

dist="$web/dist"
mkdir -p "$dist"
cp "$web/game/janken.js" "$web/game/janken.wasm" "$web/game/janken.data" \
   "$here/tools/web/index.html" "$here/tools/web/web.js" "$here/tools/web/offline.js" "$here/tools/web/loading.js" \
   "$here/tools/web/resolution.js" \
   "$here/tools/web/manifest.webmanifest" "$dist/"
# The page's own mechanisms, one file each.
cp "$here/tools/web/viewport.js" "$here/tools/web/page_audio.js" "$here/tools/web/hidden_tab.js" \
   "$here/tools/web/save_owner.js" "$dist/"
# The icons the manifest and the page name, from the game's own hand art.
node "$here/tools/web/icons.js" "$here/assets" "$dist"
# The full fonts in one file, and where each lies in it, for the page to fetch after its first frame.
node -e '
  const fs = require("fs"), [out, ...paths] = process.argv.slice(1);
  const index = {}, parts = [];
  let at = 0;
  for (const p of paths) {
    const bytes = fs.readFileSync(p);
    index[p] = [at, bytes.length];
    parts.push(bytes);
    at += bytes.length;
  }
  fs.writeFileSync(out + "/fonts.data", Buffer.concat(parts));
  fs.writeFileSync(out + "/fonts.json", JSON.stringify(index));
' "$dist" "${full[@]}"
# The assets the page fetches after its first frame, in one file, and where each lies in it.
node "$here/tools/web/later_files.js" "$dist" "$here/assets"
# Compressed once here, at the best ratio (brotli's quality 11 and 16 MB window: 190 kB fewer
# before the first frame than quality 9), for the server to send as they are.
node -e '
  const fs = require("fs"), zlib = require("zlib"), dir = process.argv[1];
  for (const name of ["janken.data", "janken.wasm", "janken.js", "web.js", "fonts.data"]) {
    const plain = fs.readFileSync(dir + "/" + name);
    fs.writeFileSync(dir + "/" + name + ".br", zlib.brotliCompressSync(plain, { params: {
      [zlib.constants.BROTLI_PARAM_QUALITY]: 11, [zlib.constants.BROTLI_PARAM_LGWIN]: 24,
      [zlib.constants.BROTLI_PARAM_SIZE_HINT]: plain.length } }));
    fs.writeFileSync(dir + "/" + name + ".gz", zlib.gzipSync(plain, { level: 9 }));
  }' "$dist"
# The loading screen's logo and the sizes of what it downloads, into the page.
node "$here/tools/web/page_parts.js" "$dist" "$here/assets" janken.js janken.wasm janken.data
# The build's id, into the page and the service worker that keeps exactly these files offline.
build_id=$(node "$here/tools/web/stamp_build.js" "$dist" "$here/tools/web/sw.js" index.html web.js offline.js loading.js resolution.js \
  viewport.js page_audio.js hidden_tab.js save_owner.js \
  janken.js janken.wasm janken.data later.data fonts.json fonts.data manifest.webmanifest \
  favicon.ico apple-touch-icon.png icon-192.png icon-512.png icon-maskable-512.png)
echo "web: $dist ready (build $build_id) in $(( $(date +%s) - started )) s"
