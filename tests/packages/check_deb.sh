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
         usr/share/man/man1/qdlbanr-sample-board.1.gz \
         usr/share/man/man5/qdlbanr.ctl.5.gz usr/share/man/man5/qdlbanr-stats.5.gz \
         usr/share/doc/qdlbanr/README.md.gz usr/share/doc/qdlbanr/README.Debian \
         usr/share/doc/qdlbanr/copyright usr/share/doc/qdlbanr/changelog.gz \
         usr/share/doc/qdlbanr/qdlbanr-stats.schema.json \
         usr/share/doc/qdlbanr/examples/QDLBANR.CTL usr/share/doc/qdlbanr/examples/qdlbanr.service \
         usr/share/doc/qdlbanr/examples/qdlbanr.timer usr/share/doc/qdlbanr/examples/crontab \
         usr/share/doc/qdlbanr/examples/qdlbanr@.service usr/share/doc/qdlbanr/examples/qdlbanr@.timer \
         usr/share/doc/qdlbanr/examples/qdlbanr-failure@.service \
         usr/share/bash-completion/completions/qdlbanr usr/share/bash-completion/completions/qdlview; do
  grep -q " \./$f\$" "$scratch/contents.txt" || fail "$deb lacks /$f"
done

root=$scratch/root
dpkg-deb -x "$deb" "$root"
# Built as Debian builds its packages: each program has the hardening that
# dpkg-buildflags asks for (the stack protector, fortified libc calls,
# read-only relocations bound at start-up) and no .comment section.
buildflags=$(DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get CXXFLAGS)
for program in qdlbanr qdlview qdlbanr-sample-board; do
  binary=$root/usr/bin/$program
  symbols=$(nm -D "$binary")
  if [[ $buildflags == *-fstack-protector-strong* ]]; then
    grep -q ' U __stack_chk_fail' <<< "$symbols" || fail "$program has no stack protector"
  fi
  grep -q ' U __[a-z_]*_chk' <<< "$symbols" || fail "$program calls no fortified libc function"
  readelf -lW "$binary" | grep -q GNU_RELRO || fail "$program has no read-only relocations"
  readelf -dW "$binary" | grep -q 'FLAGS.*BIND_NOW' || fail "$program is not bound at start-up"
  if readelf -SW "$binary" | grep -q ' \.comment '; then fail "$program keeps its .comment section"; fi
done
# The version the package has is the one its changelog ends with and its
# manual pages name.
version=$(dpkg-deb -f "$deb" Version)
zcat "$root/usr/share/doc/qdlbanr/changelog.gz" | head -n 1 | grep -qF "qdlbanr ($version)" \
  || fail "doc/changelog has no entry for $version at its top"
for page in man1/qdlbanr.1 man1/qdlview.1 man1/qdlbanr-sample-board.1 man5/qdlbanr.ctl.5 man5/qdlbanr-stats.5; do
  zcat "$root/usr/share/man/$page.gz" | head -n 1 | grep -qF "\"qdlbanr $version\"" \
    || fail "the manual page $page does not name $version"
done
# jq suggested, as the manuals read the figures with it; the README's
# figure of libc6 for the package's architecture, where it gives one, the
# one the package depends on.
[[ $(dpkg-deb -f "$deb" Suggests) == *jq* ]] || fail "the package does not suggest jq"
arch=$(dpkg-deb -f "$deb" Architecture)
libc=$(dpkg-deb -f "$deb" Depends | sed -n 's/.*libc6 (>= \([0-9.]*\)).*/\1/p')
[ -n "$libc" ] || fail "the package depends on no libc6 version"
readme_libc=$(zcat "$root/usr/share/doc/qdlbanr/README.md.gz" | tr '\n' ' ' |
  sed -n "s/.*\`$arch\`: libc6 \([0-9.]*\) or later.*/\1/p")
if [ -n "$readme_libc" ] && [ "$readme_libc" != "$libc" ]; then
  fail "README.md says the $arch package needs libc6 $readme_libc, its Depends says $libc"
fi
# The licence: the copyright file in Debian's machine-readable format
# names MIT (Expat) for the programs, and every program's --version says it.
grep -q '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' \
  "$root/usr/share/doc/qdlbanr/copyright" || fail "the copyright file is not machine-readable"
grep -q '^License: Expat$' "$root/usr/share/doc/qdlbanr/copyright" || fail "the copyright file names no MIT licence"
run() { "${emulator[@]}" "$@"; }
for program in qdlbanr qdlview qdlbanr-sample-board; do
  version_text=$(run "$root/usr/bin/$program" --version)
  echo "$version_text"
  grep -q '^License MIT (Expat)' <<< "$version_text" || fail "$program --version names no licence"
  grep -q '^Copyright (C) ' <<< "$version_text" || fail "$program --version names no copyright"
done
mkdir "$scratch/empty"
for option in --help -h --version; do
  (cd "$scratch/empty" && run "$root/usr/bin/qdlbanr" "$option" > /dev/null \
     && run "$root/usr/bin/qdlbanr-sample-board" "$option" > /dev/null) || fail "$option failed"
done
# A name that begins with "-" is an option mistyped, never a board's directory.
if (cd "$scratch/empty" && run "$root/usr/bin/qdlbanr-sample-board" -x 2> /dev/null); then
  fail "qdlbanr-sample-board took -x for a directory"
fi
[ -z "$(ls -A "$scratch/empty")" ] || fail "--help, -h, --version or -x created files"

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

# The systemd units of the examples, verified, scored and run restricted.
bash "$(dirname "$0")/check_units.sh" "$root" "${emulator[@]}"

lintian --fail-on error,warning "$deb"
echo "check_deb: $deb checked"
