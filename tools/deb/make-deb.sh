#!/usr/bin/env bash
# Makes the game's Debian package, duskmarrow_<version>_amd64.deb: a release
# build installed under /usr (the program in /usr/games, its data in
# /usr/share/duskmarrow/data, the launcher, the icons, the software centre's
# description, the manual page, the copyright and changelog), its dependencies
# computed by dpkg-shlibdeps from the libraries the program links. Debian puts
# games' programs in /usr/games (still on every user's PATH).
#   bash tools/deb/make-deb.sh [output folder]     (default: build/deb)
# Prints the package's path on the last line. The version is the newest
# release in the metainfo file.
set -euo pipefail
cd "$(dirname "$0")/../.."
root="$PWD"
out="$(mkdir -p "${1:-build/deb}" && cd "${1:-build/deb}" && pwd)"
tree="$root/build/deb-tree"

# One maker at a time in the release tree: the test command makes the package
# in the background while its test may make it again; the later one waits.
mkdir -p "$root/build"
exec 9>"$tree.lock"
flock -w 900 9 || { echo "make-deb: $tree stayed busy for 15 minutes" >&2; exit 1; }

bash tools/setup.sh deb

metainfo=dist/io.github.duskmarrow.Duskmarrow.metainfo.xml
version="$(sed -n 's/.*<release version="\([^"]*\)".*/\1/p' "$metainfo" | head -n1)"
release_date="$(sed -n 's/.*<release version="[^"]*" date="\([^"]*\)".*/\1/p' "$metainfo" | head -n1)"
[ -n "$version" ] || { echo "make-deb: no release version in $metainfo" >&2; exit 1; }

# A unity build (the game's sources compiled a few at a time in one file): a
# third of the compile time of one file at a time, for the same program.
cmake -S . -B "$tree" -DCMAKE_BUILD_TYPE=Release -DDUSKMARROW_TESTS=OFF -DCMAKE_UNITY_BUILD=ON \
  -DCMAKE_INSTALL_PREFIX=/usr -DCMAKE_INSTALL_BINDIR=games >/dev/null
# The game, and the leaderboard with the runner it re-plays replays in.
programs=(duskmarrow duskmarrow-headless duskmarrow-board)
cmake --build "$tree" -j"$(nproc)" --target "${programs[@]}"

# A package newer than the program and every file it is made from is already
# made (the test command makes it before its test asks for it again).
deb="$out/duskmarrow_${version}_amd64.deb"
if [ -f "$deb" ] && [ -z "$(find "$tree/duskmarrow" "$tree/duskmarrow-board" data dist tools/deb board/page CMakeLists.txt \
                            -newer "$deb" -print -quit)" ]; then
  echo "$deb"
  exit 0
fi

stage="$tree/stage"
rm -rf "$stage"
DESTDIR="$stage" cmake --install "$tree" >/dev/null
for program in "${programs[@]}"; do
  strip --strip-unneeded --remove-section=.comment --remove-section=.note "$stage/usr/games/$program"
done

doc="$stage/usr/share/doc/duskmarrow"
mkdir -p "$doc" "$stage/usr/share/man/man6"
cp tools/deb/copyright "$doc/copyright"
{
  echo "duskmarrow ($version) unstable; urgency=medium"
  echo
  echo "  * Release $version of the game."
  echo
  echo " -- Duskmarrow developers <duskmarrow@users.noreply.github.com>  $(date -R -u -d "$release_date 12:00")"
} | gzip -9n >"$doc/changelog.gz"
gzip -9n <tools/deb/duskmarrow.6 >"$stage/usr/share/man/man6/duskmarrow.6.gz"

# Files readable by all, folders and the program executable; owned by root in the package.
find "$stage" -type d -exec chmod 0755 {} +
find "$stage" -type f -exec chmod 0644 {} +
chmod 0755 "${programs[@]/#/$stage/usr/games/}"

# dpkg-shlibdeps reads a control file from debian/ in the folder it runs in.
work="$tree/shlibs"
rm -rf "$work"
mkdir -p "$work/debian"
printf 'Source: duskmarrow\n\nPackage: duskmarrow\nArchitecture: amd64\n' >"$work/debian/control"
libs="$(cd "$work" && dpkg-shlibdeps -O "${programs[@]/#/-e$stage/usr/games/}" 2>/dev/null |
  sed -n 's/^shlibs:Depends=//p')"
[ -n "$libs" ] || { echo "make-deb: dpkg-shlibdeps found no libraries" >&2; exit 1; }

# The font is found through fontconfig (its library comes with the ones above);
# the font itself is DejaVu, which only the package names.
mkdir -p "$stage/DEBIAN"
(cd "$stage" && find usr -type f -print0 | sort -z | xargs -0 md5sum) >"$stage/DEBIAN/md5sums"
chmod 0644 "$stage/DEBIAN/md5sums"
size="$(du -sk --exclude=DEBIAN "$stage" | cut -f1)"
cat >"$stage/DEBIAN/control" <<CONTROL
Package: duskmarrow
Version: $version
Architecture: amd64
Maintainer: Duskmarrow developers <duskmarrow@users.noreply.github.com>
Installed-Size: $size
Depends: $libs, fonts-dejavu-core
Section: games
Priority: optional
Description: side-scrolling action game at the end of the day
 A small 2D side-scrolling action game: a lone wanderer in black runs, jumps
 and shoots through twelve segments of a dusk-lit land, past ordinary enemies
 and four bosses, from the title screen to the ending picture.
 .
 Play with the keyboard or a game controller; the keys can be rebound, and
 the picture scales to any window or to the full screen.
CONTROL

dpkg-deb --root-owner-group -Zxz --build "$stage" "$deb.tmp" >/dev/null
mv "$deb.tmp" "$deb"
echo "$deb"
