#!/usr/bin/env bash
# The Windows operator's zip of `make package-windows` (the CTest test
# package.windows_zip): made by the Windows build (configured first where
# it is not), named with the version, holding what a Windows operator
# needs, every text with CR LF line ends and nothing but printable ASCII
# (QDLBANR.CTL holds its colour codes' 0x0B), and README.TXT saying what a
# Windows operator must know. Exit code 77: mingw-w64 or groff is
# missing, and the test is skipped.
#
# usage: check_windows_zip.sh CMAKE SOURCE_DIR WINDOWS_BUILD_DIR ZIP JOBS
set -euo pipefail
[ $# -eq 5 ] || { echo "usage: $0 CMAKE SOURCE_DIR WINDOWS_BUILD_DIR ZIP JOBS" >&2; exit 2; }
cmake=$1 source=$2 build=$3 zip=$4 jobs=$5
fail() { echo "check_windows_zip: $*" >&2; exit 1; }

if ! command -v x86_64-w64-mingw32-g++-posix > /dev/null 2>&1 &&
   ! command -v x86_64-w64-mingw32-g++ > /dev/null 2>&1; then
  echo "skipped: mingw-w64 is missing (apt-get install g++-mingw-w64-x86-64)"
  exit 77
fi
if ! command -v groff > /dev/null 2>&1; then
  echo "skipped: groff is missing (apt-get install groff-base)"
  exit 77
fi

if [ ! -f "$build/CMakeCache.txt" ]; then
  "$cmake" -S "$source" -B "$build" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$source/cmake/mingw-w64-x86_64.cmake"
fi
"$cmake" --build "$build" --target qdl_windows_zip --parallel "$jobs"
[ -f "$zip" ] || fail "the Windows build made no $zip"

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
(cd "$scratch" && "$cmake" -E tar tf "$zip") | LC_ALL=C sort > "$scratch/contents.txt"
printf '%s\n' COPYRIGHT.TXT QDLBANR.CTL QDLBANR.TXT QDLVIEW.TXT README.TXT qdlbanr.exe qdlview.exe \
  | diff - "$scratch/contents.txt" || fail "$zip holds other files (above)"
mkdir "$scratch/zip"
(cd "$scratch/zip" && "$cmake" -E tar xf "$zip")
for f in COPYRIGHT.TXT QDLBANR.CTL QDLBANR.TXT QDLVIEW.TXT README.TXT; do
  text=$scratch/zip/$f
  [ -s "$text" ] && [ "$(tail -c 2 "$text" | od -An -c | tr -d ' ')" = '\r\n' ] \
    || fail "$f does not end with CR LF"
  if LC_ALL=C grep -n -v $'\r$' "$text"; then fail "$f has lines without CR LF (above)"; fi
  if LC_ALL=C grep -n $'[^ -~\r\v]' "$text"; then fail "$f holds bytes that are not text (above)"; fi
done
for word in 'SET QDL=' 'SET TASK=' 'IF ERRORLEVEL' 'QDLBANR.CTL' '| 10 | uploader |' 'What differs from Linux'; do
  grep -qF "$word" "$scratch/zip/README.TXT" || fail "README.TXT does not say '$word'"
done
echo "check_windows_zip: $zip checked"
