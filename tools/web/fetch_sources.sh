#!/usr/bin/env bash
# Fetches a Debian source package of the same version as the installed desktop library, through
# apt's own tools with a private configuration: the system's apt sources stay untouched.
#   fetch_sources.sh APT_DIR DEST_DIR BINARY_PACKAGE
# Prints the unpacked source folder. Reuses it when it is already there.
set -euo pipefail
apt_dir="$1" dest="$2" binary="$3"

read -r src version < <(dpkg-query -W -f='${source:Package} ${source:Version}\n' "$binary")
upstream="${version#*:}"
folder="$dest/$src-$upstream"
if [ -f "$folder/.fetched" ]; then echo "$folder"; exit 0; fi

apt_opts=(-o Dir::Etc::SourceList=/dev/null -o Dir::Etc::SourceParts="$apt_dir/sources.list.d"
          -o Dir::State::Lists="$apt_dir/lists" -o Dir::Cache="$apt_dir/cache"
          -o Dir::State::Status=/var/lib/dpkg/status -o Debug::NoLocking=1 -o APT::Sandbox::User=root)
if [ ! -f "$apt_dir/updated" ]; then
  mkdir -p "$apt_dir/sources.list.d" "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial"
  # The same archives as the system's, asked for their sources.
  found=0
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    sed -e 's/^Types:.*/Types: deb-src/' "$f" > "$apt_dir/sources.list.d/$(basename "$f")"; found=1
  done
  if [ -f /etc/apt/sources.list ]; then
    grep -E '^deb ' /etc/apt/sources.list | sed 's/^deb /deb-src /' > "$apt_dir/sources.list.d/system.list" || true
    [ -s "$apt_dir/sources.list.d/system.list" ] && found=1
  fi
  [ "$found" = 1 ] || { echo "web: no apt sources found to mirror" >&2; exit 1; }
  apt-get "${apt_opts[@]}" update -q >&2
  touch "$apt_dir/updated"
fi
mkdir -p "$dest/download"
# The installed version first; if the archive no longer offers its sources (a security update
# superseded or not mirrored), another Debian revision of the same upstream release.
fetched=""
for v in "$version" $(apt-cache "${apt_opts[@]}" showsrc "$src" 2>/dev/null | awk '/^Version:/{print $2}'); do
  [ "${v%-*}" = "${version%-*}" ] || continue
  if (cd "$dest/download" && apt-get "${apt_opts[@]}" source -q --download-only "$src=$v" >&2); then
    fetched="$v"; break
  fi
done
[ -n "$fetched" ] || { echo "web: no sources of $src ${version%-*} in the archive" >&2; exit 1; }
[ "$fetched" = "$version" ] || echo "web: $src: using the sources of $fetched (installed: $version)" >&2
rm -rf "$folder"
dsc="$dest/download/${src}_${fetched#*:}.dsc"
(cd "$dest/download" && dpkg-source --no-check -x "$dsc" "$folder" >&2)
touch "$folder/.fetched"
echo "$folder"
