#!/usr/bin/env bash
# The .deb of `make package` as an operator gets it (the CTest test
# package.deb): made by the build, the files it holds, its programs run
# from a scratch root (through the emulator when the package is another
# machine's), the packaged sample board previewed and run on as the README
# tries it, and lintian with no error or warning. Exit code 77: a tool to
# make or check packages is missing, and the test is skipped.
#
# usage: check_deb.sh CMAKE BUILD_DIR DEB [EMULATOR...]
set -euo pipefail
[ $# -ge 3 ] || { echo "usage: $0 CMAKE BUILD_DIR DEB [EMULATOR...]" >&2; exit 2; }
cmake=$1 build=$2 deb=$3
shift 3
emulator=("$@")
fail() { echo "check_deb: $*" >&2; exit 1; }

for tool in dpkg-deb dpkg-shlibdeps lintian; do
  if ! command -v "$tool" > /dev/null 2>&1; then
    echo "skipped: $tool is missing (apt-get install dpkg-dev lintian)"
    exit 77
  fi
done

rm -f "$deb"
"$cmake" --build "$build" --target qdl_deb
[ -f "$deb" ] || fail "the build made no $deb"

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
dpkg-deb -c "$deb" > "$scratch/contents.txt"
cat "$scratch/contents.txt"
for f in usr/bin/qdlbanr usr/bin/qdlview usr/bin/qdlbanr-sample-board \
         usr/share/man/man1/qdlbanr.1.gz usr/share/man/man1/qdlview.1.gz \
         usr/share/man/man1/qdlbanr-sample-board.1.gz usr/share/doc/qdlbanr/README.md \
         usr/share/doc/qdlbanr/copyright usr/share/doc/qdlbanr/changelog.gz \
         usr/share/doc/qdlbanr/examples/QDLBANR.CTL; do
  grep -q " \./$f\$" "$scratch/contents.txt" || fail "$deb lacks /$f"
done

root=$scratch/root
dpkg-deb -x "$deb" "$root"
# The version the package has is the one its changelog ends with and its
# manual pages name.
version=$(dpkg-deb -f "$deb" Version)
zcat "$root/usr/share/doc/qdlbanr/changelog.gz" | head -n 1 | grep -qF "qdlbanr ($version)" \
  || fail "doc/changelog has no entry for $version at its top"
for page in qdlbanr qdlview qdlbanr-sample-board; do
  zcat "$root/usr/share/man/man1/$page.1.gz" | head -n 1 | grep -qF "\"qdlbanr $version\"" \
    || fail "the manual page $page.1 does not name $version"
done
run() { "${emulator[@]}" "$@"; }
run "$root/usr/bin/qdlbanr" --version
run "$root/usr/bin/qdlview" --version
mkdir "$scratch/empty"
(cd "$scratch/empty" && run "$root/usr/bin/qdlbanr" --help > /dev/null)
[ -z "$(ls -A "$scratch/empty")" ] || fail "qdlbanr --help created files"

# The packaged sample board, as the README tries it: previewed (which
# changes nothing of it), then run on; never written over a board.
sample=$scratch/sample
run "$root/usr/bin/qdlbanr-sample-board" "$sample" > /dev/null
board_sums() { (cd "$sample" && find . -type f -exec sha256sum {} + | sort); }
before=$(board_sums)
QDL_DRIVE_C=$sample QDL='C:\QDL' run "$root/usr/bin/qdlbanr" --preview="$scratch/banners.html" \
  > /dev/null 2>&1
grep -q 'Area 1: Utilities' "$scratch/banners.html" || fail "the sample board's preview lacks its areas"
[ "$before" = "$(board_sums)" ] || fail "the preview changed the sample board"
QDL_DRIVE_C=$sample QDL='C:\QDL' run "$root/usr/bin/qdlbanr" > /dev/null 2>&1
banner=$(run "$root/usr/bin/qdlview" --plain "$sample/FILES/AREA1/FL00001.ASC")
[[ $banner == *Utilities* ]] || fail "no banner in the sample board after a run"
if run "$root/usr/bin/qdlbanr-sample-board" "$sample" > /dev/null 2>&1; then
  fail "qdlbanr-sample-board wrote over a board"
fi

lintian --fail-on error,warning "$deb"
echo "check_deb: $deb checked"
