#!/usr/bin/env bash
# Supplies stb_image_resize2.h, the resampling library behind the module's
# resizer, in a local prefix that the build searches:
#
#   <repository>/build/deps/include/stb/stb_image_resize2.h
#
# (VANTORIX_DEPS_DIR overrides <repository>/build/deps; CMake is told the
# same folder with -DVANTORIX_DEPS_DIR=...). Nothing is done when that file or
# the distribution's /usr/include/stb/stb_image_resize2.h is already present.
#
# Otherwise the libstb-dev package of Debian's testing suite is fetched from
# the Debian mirror that this machine's apt sources already name, with a
# private apt configuration (its own source list, state and cache folders
# under <deps>/apt; the system's sources, lists and preferences are neither
# read for packages nor changed). The suite's signed index is checked by apt
# against the system keyring, the package against the index, as for any apt
# download. Only the one header is unpacked from the package; nothing is
# installed into the system.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
deps=${VANTORIX_DEPS_DIR:-$root/build/deps}
header=$deps/include/stb/stb_image_resize2.h
system_header=/usr/include/stb/stb_image_resize2.h
keyring=/usr/share/keyrings/debian-archive-keyring.gpg
suite=testing

version_of() { sed -n '1s/.*stb_image_resize2 - \(v[0-9.]*\).*/\1/p' "$1"; }

if [ -f "$header" ]; then
  echo "stb_image_resize2.h $(version_of "$header"): present in $deps/include/stb"
  exit 0
fi
if [ -f "$system_header" ]; then
  echo "stb_image_resize2.h $(version_of "$system_header"): provided by the system in /usr/include/stb"
  exit 0
fi
[ -f "$keyring" ] || { echo "fetch-stb-resize2: no Debian archive keyring at $keyring" >&2; exit 1; }

# Mirror URIs of the system's apt sources, in the order they appear: the
# 'URIs:' of deb822 stanzas (*.sources) of type deb, and the URI of classic
# 'deb' lines (sources.list, *.list). Entries for security suites are left
# out: they never carry the testing suite.
mirror_uris() {
  local f
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    awk '
      function flush() {
        if (types ~ /(^| )deb( |$)/ && enabled != "no" && suites !~ /security/)
          for (i = 1; i <= nu; ++i) print u[i]
        types = ""; suites = ""; enabled = ""; nu = 0
      }
      /^[ \t]*#/ { next }
      /^[ \t]*$/ { flush(); next }
      {
        line = $0; key = tolower(line); sub(/:.*/, "", key); sub(/^[^:]*:[ \t]*/, "", line)
        if (key == "types") types = line
        else if (key == "suites") suites = line
        else if (key == "enabled") enabled = tolower(line)
        else if (key == "uris") nu = split(line, u, /[ \t]+/)
      }
      END { flush() }' "$f"
  done
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$f" ] || continue
    awk '
      /^[ \t]*deb[ \t]/ {
        line = $0; sub(/^[ \t]*deb[ \t]+/, "", line)
        if (line ~ /^\[/) sub(/^\[[^]]*\][ \t]*/, "", line)
        n = split(line, w, /[ \t]+/)
        if (n >= 2 && w[2] !~ /security/) print w[1]
      }' "$f"
  done
}

mapfile -t uris < <(mirror_uris | awk 'NF && !seen[$0]++')
if [ ${#uris[@]} -eq 0 ]; then
  echo "fetch-stb-resize2: the system's apt sources name no Debian mirror" >&2
  exit 1
fi

apt_dir=$deps/apt
mkdir -p "$apt_dir"/etc/apt.conf.d "$apt_dir"/etc/preferences.d "$apt_dir"/etc/sources.list.d \
  "$apt_dir"/etc/trusted.gpg.d "$apt_dir"/state/lists/partial "$apt_dir"/cache/archives/partial
: >"$apt_dir/state/status"
apt_opts=(
  -o "Dir::Etc::SourceList=$apt_dir/etc/sources.list"
  -o "Dir::Etc::SourceParts=$apt_dir/etc/sources.list.d"
  -o "Dir::Etc::Preferences=$apt_dir/etc/preferences"
  -o "Dir::Etc::PreferencesParts=$apt_dir/etc/preferences.d"
  -o "Dir::Etc::Trusted=$apt_dir/etc/trusted.gpg"
  -o "Dir::Etc::TrustedParts=$apt_dir/etc/trusted.gpg.d"
  -o "Dir::State=$apt_dir/state"
  -o "Dir::State::status=$apt_dir/state/status"
  -o "Dir::Cache=$apt_dir/cache"
)

work=$(mktemp -d "$deps/fetch.XXXXXX")
trap 'rm -rf "$work"' EXIT
chmod 755 "$work"
# apt downloads as its unprivileged user where it can.
if [ "$(id -u)" -eq 0 ] && id _apt >/dev/null 2>&1; then chown _apt "$work"; fi

fetched=""
for uri in "${uris[@]}"; do
  echo "stb_image_resize2.h: fetching libstb-dev from $uri, suite $suite (private apt state in $apt_dir)"
  echo "deb [signed-by=$keyring] $uri $suite main" >"$apt_dir/etc/sources.list"
  rm -rf "$apt_dir"/state/lists/*_* 2>/dev/null || true
  if ! apt-get "${apt_opts[@]}" -q --error-on=any update; then
    echo "  the suite's index could not be fetched or verified from $uri" >&2
    continue
  fi
  if (cd "$work" && apt-get "${apt_opts[@]}" -q download "libstb-dev/$suite"); then
    fetched=$(ls "$work"/libstb-dev_*.deb 2>/dev/null | head -n 1)
    [ -n "$fetched" ] && break
  fi
  echo "  libstb-dev could not be downloaded from $uri" >&2
done
if [ -z "$fetched" ]; then
  echo "fetch-stb-resize2: no mirror of the system's apt sources gave libstb-dev of $suite" >&2
  exit 1
fi

echo "stb_image_resize2.h: unpacking it from $(basename "$fetched")"
dpkg-deb -x "$fetched" "$work/unpacked"
unpacked=$work/unpacked/usr/include/stb/stb_image_resize2.h
if [ ! -f "$unpacked" ]; then
  echo "fetch-stb-resize2: $(basename "$fetched") holds no stb_image_resize2.h" >&2
  exit 1
fi
mkdir -p "$(dirname "$header")"
cp "$unpacked" "$header.tmp"
mv "$header.tmp" "$header"
echo "stb_image_resize2.h $(version_of "$header"): installed in $deps/include/stb"
