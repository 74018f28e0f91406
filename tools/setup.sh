#!/usr/bin/env bash
# Installs everything the build, the game, the server and the tests need on Debian 12.
# Works as root or through sudo; safe to run again.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

packages=(
  build-essential cmake pkg-config ninja-build
  libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev
  libbox2d-dev libvorbis-dev libzstd-dev nlohmann-json3-dev libboost-dev libssl-dev
  libgtest-dev libgmock-dev
  fonts-mplus fonttools librsvg2-bin
  clang libclang-rt-14-dev clang-format
  emscripten chromium
  nodejs npm curl ca-certificates
  redis-server redis-sentinel haproxy
)

as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; elif command -v sudo >/dev/null; then sudo "$@"; else
    echo "setup: need root or sudo to install packages" >&2; exit 1; fi
}

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
# Node.js may come from elsewhere than Debian's packages; only ask apt for it when absent.
if command -v node >/dev/null && command -v npm >/dev/null; then
  filtered=(); for p in "${missing[@]}"; do [[ "$p" == nodejs || "$p" == npm ]] || filtered+=("$p"); done
  missing=("${filtered[@]+"${filtered[@]}"}")
fi
if [ "${#missing[@]}" -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  as_root env DEBIAN_FRONTEND=noninteractive apt-get update -q
  as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# The game server and the test peers (socket.io, socket.io-client).
if [ -f "$here/server/package.json" ]; then
  (cd "$here/server" && { [ -f package-lock.json ] && npm ci --no-audit --no-fund || npm install --no-audit --no-fund; } && npm run build)
fi

# The browser tests' driver (playwright-core, pointed at Debian's chromium: no browser download).
if [ -f "$here/tests/web/package.json" ]; then
  (cd "$here/tests/web" && { [ -f package-lock.json ] && npm ci --no-audit --no-fund || npm install --no-audit --no-fund; })
fi

# The real socket.io peers of the C++ client's tests and benchmark.
if [ -f "$here/tests/node/package.json" ]; then
  (cd "$here/tests/node" && { [ -f package-lock.json ] && npm ci --no-audit --no-fund || npm install --no-audit --no-fund; })
fi
