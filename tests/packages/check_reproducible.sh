#!/usr/bin/env bash
# The packages are reproducible (the CTest test package.reproducible): two
# clones of the repository at different paths, each with the work tree's
# files as they are now, each built clean as a packager builds it (the
# package's targets only); their .deb, and their Windows zip where
# mingw-w64 is here, must be the same bytes. Their timestamps are the last
# commit's date (cmake/source_date.sh). Then the warnings: errors in a
# clone, warnings in a release's sources (no .git). Exit code 77: the
# sources are no clone, or a tool to build the .deb is missing.
#
# usage: check_reproducible.sh CMAKE SOURCE_DIR JOBS
set -euo pipefail
[ $# -eq 3 ] || { echo "usage: $0 CMAKE SOURCE_DIR JOBS" >&2; exit 2; }
cmake=$1 source_dir=$2 jobs=$3
fail() { echo "check_reproducible: $*" >&2; exit 1; }

if [ ! -e "$source_dir/.git" ] || ! command -v git > /dev/null 2>&1; then
  echo "skipped: the sources are no git clone"
  exit 77
fi
for tool in dpkg-deb dpkg-shlibdeps; do
  if ! command -v "$tool" > /dev/null 2>&1; then
    echo "skipped: $tool is missing (apt-get install dpkg-dev)"
    exit 77
  fi
done
windows=yes
command -v x86_64-w64-mingw32-g++-posix > /dev/null 2>&1 && command -v groff > /dev/null 2>&1 || windows=

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
# Two places of different depths and lengths.
clones=("$scratch/a" "$scratch/second/place/of/qdlbanr")
# copy_work_tree DIR: the work tree's files as they are now (tracked and
# new ones, what .gitignore leaves out aside) into DIR.
copy_work_tree() {
  git -C "$source_dir" ls-files -z -co --exclude-standard |
    (cd "$source_dir" && while IFS= read -r -d '' f; do [ -f "$f" ] && printf '%s\0' "$f"; done) |
    tar -C "$source_dir" --null -T - -cf - | tar -C "$1" -xf -
}
for clone in "${clones[@]}"; do
  mkdir -p "$(dirname "$clone")"
  git clone -q "$source_dir" "$clone"
  copy_work_tree "$clone"
  (cd "$clone" && git ls-files -z --deleted | xargs -0 -r rm -f --)
done

for clone in "${clones[@]}"; do
  "$cmake" -S "$clone" -B "$clone/build" -DCMAKE_BUILD_TYPE=Release -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON \
    > "$clone/configure.log" 2>&1 || { cat "$clone/configure.log"; fail "$clone does not configure"; }
  "$cmake" --build "$clone/build" -j"$jobs" --target qdl_deb > "$clone/build.log" 2>&1 \
    || { tail -n 40 "$clone/build.log"; fail "$clone builds no .deb"; }
  grep -q '^QDL_WERROR:BOOL=ON$' "$clone/build/CMakeCache.txt" || fail "a clone builds without -Werror"
done
debs=()
for clone in "${clones[@]}"; do
  debs+=("$(ls "$clone"/build/package/*.deb)")
done
if ! cmp "${debs[0]}" "${debs[1]}"; then
  # What differs: the members, then the files and their listings.
  for i in 0 1; do
    mkdir "$scratch/deb$i"
    (cd "$scratch/deb$i" && ar x "${debs[$i]}" && dpkg-deb -R "${debs[$i]}" tree \
       && dpkg-deb --fsys-tarfile "${debs[$i]}" | tar tv --full-time > listing)
  done
  diff -r "$scratch/deb0" "$scratch/deb1" | head -n 40 >&2 || true
  fail "the .deb built at ${clones[0]} and at ${clones[1]} differ"
fi
echo "check_reproducible: the same .deb from both clones ($(basename "${debs[0]}"))"

if [ -n "$windows" ]; then
  for clone in "${clones[@]}"; do
    "$cmake" -S "$clone" -B "$clone/build-win" -DCMAKE_BUILD_TYPE=Release \
      -DCMAKE_TOOLCHAIN_FILE="$clone/cmake/mingw-w64-x86_64.cmake" > "$clone/configure-win.log" 2>&1 \
      || { cat "$clone/configure-win.log"; fail "$clone does not configure for Windows"; }
    "$cmake" --build "$clone/build-win" -j"$jobs" --target qdl_windows_zip > "$clone/build-win.log" 2>&1 \
      || { tail -n 40 "$clone/build-win.log"; fail "$clone builds no Windows zip"; }
  done
  zips=()
  for clone in "${clones[@]}"; do
    zips+=("$(ls "$clone"/build-win/qdlbanr-*-windows*.zip)")
  done
  if ! cmp "${zips[0]}" "${zips[1]}"; then
    for i in 0 1; do
      mkdir "$scratch/zip$i"
      (cd "$scratch/zip$i" && "$cmake" -E tar xf "${zips[$i]}")
    done
    diff -r "$scratch/zip0" "$scratch/zip1" >&2 || true
    fail "the Windows zips built at ${clones[0]} and at ${clones[1]} differ"
  fi
  echo "check_reproducible: the same Windows zip from both clones ($(basename "${zips[0]}"))"
else
  echo "check_reproducible: mingw-w64 or groff is missing; the Windows zip was not built twice"
fi

# A release's sources (the files without the repository, as git archive
# gives them): warnings stay warnings.
release=$scratch/release
mkdir "$release"
copy_work_tree "$release"
"$cmake" -S "$release" -B "$release/build" -DCMAKE_BUILD_TYPE=Release -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON \
  > "$release/configure.log" 2>&1 || { cat "$release/configure.log"; fail "a release's sources do not configure"; }
grep -q '^QDL_WERROR:BOOL=OFF$' "$release/build/CMakeCache.txt" || fail "a release's sources build with -Werror"
echo "check_reproducible: -Werror in a clone, not in a release's sources"
