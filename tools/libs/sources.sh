# Sourced by the scripts that compile the game's libraries for another system
# (tools/web/build-libs.sh, tools/windows/build-libs.sh): fetching Debian's
# source packages, and the cache of what was compiled from them.
#
# The cache keeps every library under its Debian version, so a later build
# compiles only the game, and a new Debian version is compiled once when it
# comes:
#   $DUSKMARROW_SOURCES/<package>-<version>/   the unpacked source package, shared
#                                             by every system (default
#                                             ${XDG_CACHE_HOME:-~/.cache}/duskmarrow-sources)
#   <cache>/lib/<package>-<version>/          one system's build: include/, lib/
#                                             (and bin/ where it makes DLLs), the
#                                             package's copyright file, and the
#                                             stamp .built once it is whole
# The fetching needs deb-src entries in apt's sources (tools/web/setup.sh makes them).

sources_root="${DUSKMARROW_SOURCES:-${XDG_CACHE_HOME:-$HOME/.cache}/duskmarrow-sources}"
lib_jobs="${lib_jobs:-2}"

# The version apt-get source would fetch: the highest one any source entry offers.
debian_version() {
  apt-cache showsrc "$1" | sed -n 's/^Version: //p' | sort -V | tail -n1
}

# fetch PACKAGE VERSION: unpacks the source package once and prints its folder.
fetch() {
  local pkg="$1" version="$2" dir="$sources_root/$1-$2"
  if [ ! -f "$dir/.unpacked" ]; then
    mkdir -p "$sources_root"
    rm -rf "$dir" "$dir.tmp.$$"
    mkdir -p "$dir.tmp.$$"
    # The archive's signature files may be missing from the pool; the .dsc's
    # checksums still vouch for every file.
    (cd "$dir.tmp.$$" && apt-get source -qq --download-only "$pkg=$version" >/dev/null 2>&1 || true)
    local dsc
    dsc="$(ls "$dir.tmp.$$"/*.dsc 2>/dev/null | head -n1)"
    if [ -z "$dsc" ] || ! (cd "$dir.tmp.$$" && dpkg-source -x --no-check "$(basename "$dsc")" tree >/dev/null); then
      rm -rf "$dir.tmp.$$"
      echo "libraries: could not fetch the source package $pkg $version (is there a deb-src entry? see tools/web/setup.sh)" >&2
      exit 1
    fi
    touch "$dir.tmp.$$/tree/.unpacked"
    # Another build may have unpacked it meanwhile; either copy will do.
    mv -T "$dir.tmp.$$/tree" "$dir" 2>/dev/null || true
    rm -rf "$dir.tmp.$$"
  fi
  echo "$dir"
}

# start_lib CACHE PACKAGE VERSION: 1 (false) when that build is already whole in
# the cache; otherwise clears its folder for a fresh build and says so.
start_lib() {
  local out="$1/lib/$2-$3"
  if [ -f "$out/.built" ]; then return 1; fi
  rm -rf "$out"
  mkdir -p "$out/include" "$out/lib"
  echo "libraries: compiling $2 $3 into $out" >&2
  return 0
}

# finish_lib OUT SOURCE: keeps the package's copyright file beside the build
# (the licence the build's users are given) and marks the build whole.
finish_lib() {
  cp "$2/debian/copyright" "$1/copyright"
  touch "$1/.built"
}

# compile OUT LIB-NAME FLAGS... -- SOURCES...: every source compiled with $lib_cc
# (two at a time), then one archive OUT/lib/LIB-NAME.a made with $lib_ar. The
# flags in $lib_cflags come first.
compile() {
  local out="$1" name="$2"
  shift 2
  local flags=()
  while [ "$1" != -- ]; do flags+=("$1"); shift; done
  shift
  mkdir -p "$out/obj"
  printf '%s\n' "$@" | xargs -P"$lib_jobs" -I{} sh -c '
    cc="$1"; src="$2"; shift 2; obj="$0/obj/$(echo "$src" | tr / _ ).o"
    $cc -c "$src" -o "$obj" "$@" || { echo "failed: $src" >&2; exit 255; }
  ' "$out" "$lib_cc" {} "${lib_cflags[@]}" "${flags[@]}"
  rm -f "$out/lib/$name.a"
  $lib_ar rcs "$out/lib/$name.a" "$out"/obj/*.o
  rm -rf "$out/obj"
}
