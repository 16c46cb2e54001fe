#!/usr/bin/env bash
# Builds the Debian package of Tavlix from a release build:
#
#   scripts/make-package.sh [BUILD_DIR]        (default: build; `make package` runs it)
#
# writes BUILD_DIR/tavlix_VERSION_ARCH.deb. The package holds what `cmake --install` puts
# beneath /usr (the programs and their data in /usr/lib/tavlix, the commands in /usr/bin, the
# desktop entry, MIME types and icons in /usr/share), stripped, with the manual pages, the
# copyright file and the changelog from packaging/. Its dependencies are found from the
# executables by dpkg-shlibdeps. lintian checks the package when it is installed; an error it
# reports fails the build.
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-build}" && pwd)
for tool in dpkg-shlibdeps dpkg-deb; do
  if ! command -v "$tool" >/dev/null; then
    echo "make-package: $tool is missing (scripts/install-deps.sh --package installs it)" >&2
    exit 2
  fi
done
for program in tavlix tavlix-cli tavlix-diagram; do
  if [ ! -x "$build/bin/$program" ]; then
    echo "make-package: build first ($build/bin/$program is missing)" >&2
    exit 2
  fi
done

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
changelog_version=$(sed -n '1s/^tavlix (\([^)]*\)).*/\1/p' "$here/packaging/debian/changelog")
if [ -z "$version" ] || [ "$version" != "$changelog_version" ]; then
  echo "make-package: the project's version ($version) has no entry at the top of" \
    "packaging/debian/changelog ($changelog_version)" >&2
  exit 2
fi
arch=$(dpkg --print-architecture)
work="$build/package"
stage="$work/root"
deb="$build/tavlix_${version}_${arch}.deb"
rm -rf "$work" "$deb"
mkdir -p "$stage"

# 1. The installation beneath /usr, the executables stripped of their symbols and notes.
DESTDIR="$stage" cmake --install "$build" --prefix /usr >"$work/install.log"
programs=("$stage/usr/lib/tavlix/tavlix" "$stage/usr/lib/tavlix/tavlix-cli"
  "$stage/usr/lib/tavlix/tavlix-diagram")
strip --strip-unneeded --remove-section=.comment --remove-section=.note "${programs[@]}"

# 2. Manual pages, copyright and changelog.
mkdir -p "$stage/usr/share/man/man6" "$stage/usr/share/doc/tavlix"
for page in tavlix.6 tavlix-cli.6; do
  gzip -9n <"$here/packaging/man/$page" >"$stage/usr/share/man/man6/$page.gz"
done
cp "$here/packaging/debian/copyright" "$stage/usr/share/doc/tavlix/copyright"
gzip -9n <"$here/packaging/debian/changelog" >"$stage/usr/share/doc/tavlix/changelog.gz"

# 3. Owners and modes as a package has them: folders and programs 755, every other file 644.
find "$stage" -type d -exec chmod 755 {} +
find "$stage" -type f -exec chmod 644 {} +
chmod 755 "${programs[@]}"

# 4. The dependencies of the executables. dpkg-shlibdeps reads them from a source tree's
#    debian/ folder, so it runs in a scratch one that names the package.
mkdir -p "$work/source/debian"
printf 'Source: tavlix\n\nPackage: tavlix\nArchitecture: any\n' >"$work/source/debian/control"
depends=$(cd "$work/source" &&
  dpkg-shlibdeps -O "${programs[@]/#/-e}" 2>"$work/shlibdeps.log" |
  sed -n 's/^shlibs:Depends=//p')
if [ -z "$depends" ]; then
  cat "$work/shlibdeps.log" >&2
  echo "make-package: dpkg-shlibdeps found no dependencies" >&2
  exit 1
fi

# 5. The control file and the files' checksums.
size=$(du -sk --apparent-size "$stage" | cut -f1)
mkdir -p "$stage/DEBIAN"
sed -e "s/@VERSION@/$version/" -e "s/@ARCH@/$arch/" -e "s/@SIZE@/$size/" \
  -e "s/@DEPENDS@/$depends/" "$here/packaging/debian/control.in" >"$stage/DEBIAN/control"
(cd "$stage" && find usr -type f -print0 | sort -z | xargs -0 md5sum) >"$stage/DEBIAN/md5sums"
chmod 644 "$stage/DEBIAN/control" "$stage/DEBIAN/md5sums"

dpkg-deb --root-owner-group -Zxz --build "$stage" "$deb" >/dev/null
echo "make-package: $deb"
echo "  Depends: $depends"

# 6. lintian, when it is installed.
if command -v lintian >/dev/null; then
  lintian "$deb" | tee "$work/lintian.log" || true
  if grep -q '^E:' "$work/lintian.log"; then
    echo "make-package: lintian reports errors" >&2
    exit 1
  fi
  echo "make-package: lintian reports no error"
fi
