#!/usr/bin/env bash
# The Windows operator's zip of `make package-windows` (the CTest test
# package.windows_zip): made by the Windows build (configured first where
# it is not), named with the version, holding what a Windows operator
# needs, every text with CR LF line ends, nothing but printable ASCII
# (QDLBANR.CTL holds its colour codes' 0x0B) and no line wider than 79
# columns (an 80-column TYPE or MORE); README.TXT saying what a Windows
# operator must know, the manuals what holds on Windows alone, and
# COPYRIGHT.TXT the project's licence and nothing of the Linux build;
# the programs stripped, each with its version resource and manifest,
# read back out of it. Exit code 77: mingw-w64 or groff is missing, and
# the test is skipped.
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
printf '%s\n' COPYRIGHT.TXT QDLBANR.CTL QDLBANR.TXT QDLVIEW.TXT README.TXT qdlbanr-sample-board.exe \
  qdlbanr.exe qdlview.exe \
  | diff - "$scratch/contents.txt" || fail "$zip holds other files (above)"
mkdir "$scratch/zip"
(cd "$scratch/zip" && "$cmake" -E tar xf "$zip")
for f in COPYRIGHT.TXT QDLBANR.CTL QDLBANR.TXT QDLVIEW.TXT README.TXT; do
  text=$scratch/zip/$f
  [ -s "$text" ] && [ "$(tail -c 2 "$text" | od -An -c | tr -d ' ')" = '\r\n' ] \
    || fail "$f does not end with CR LF"
  if LC_ALL=C grep -n -v $'\r$' "$text"; then fail "$f has lines without CR LF (above)"; fi
  if LC_ALL=C grep -n $'[^ -~\r\v]' "$text"; then fail "$f holds bytes that are not text (above)"; fi
  if tr -d '\r' < "$text" | LC_ALL=C grep -n '.\{80\}'; then fail "$f has lines wider than 79 columns (above)"; fi
done
# What a text must say, and what it must not (a text of the Linux build).
says() {
  grep -qF -- "$2" "$scratch/zip/$1" || fail "$1 does not say '$2'"
}
never_says() {
  if grep -nF -- "$2" "$scratch/zip/$1"; then fail "$1 says '$2' (above), which does not hold on Windows"; fi
}
for word in 'SET QDL=' 'SET TASK=' 'IF ERRORLEVEL' 'QDLBANR.CTL' '10  uploader' 'What differs from Linux' \
  'qdlbanr-sample-board C:\' 'qdlbanr --preview=C:\' 'schtasks /Create' 'Start in' 'Unblock-File' \
  'SHA256SUMS' 'Get-FileHash' 'Windows Vista or later'; do
  says README.TXT "$word"
done
for manual in QDLBANR.TXT QDLVIEW.TXT; do
  for word in QDL_DRIVE UTF-8 SIGTERM SIGNALS --png /dev/null crontab umask FIFO /usr/ 'qdlbanr(1)' 'qdlview(1)'; do
    never_says $manual "$word"
  done
done
says QDLBANR.TXT 'SET QDL=C:\QDL'
says QDLBANR.TXT '--preview=NUL'
says QDLVIEW.TXT 'FILES\AREA*\FL*.ASC'
license=$(cat "$source/LICENSE")
copyright=$(tr -d '\r' < "$scratch/zip/COPYRIGHT.TXT")
[[ "$copyright" == *"$license"* ]] || fail "COPYRIGHT.TXT does not hold LICENSE"
for word in /usr/ u_vga16 console-setup Debian; do
  never_says COPYRIGHT.TXT "$word"
done

# Each program stripped, and what Windows shows of it read back out of it.
version=${zip##*/qdlbanr-}
version=${version%-windows-*.zip}
# The machine the zip's name gives: each program built for it, and its
# manifest saying so.
machine=${zip##*-windows-}
machine=${machine%.zip}
case $machine in
  x64) format=pei-x86-64 manifest_machine=amd64 ;;
  x86) format=pei-i386 manifest_machine=x86 ;;
  *) fail "$zip names no machine (x64 or x86)" ;;
esac
for exe in qdlbanr.exe qdlview.exe qdlbanr-sample-board.exe; do
  program=$scratch/zip/$exe
  x86_64-w64-mingw32-objdump -t "$program" | grep -q '^no symbols' || fail "$exe is not stripped"
  if x86_64-w64-mingw32-objdump -h "$program" | grep -n '\.debug'; then fail "$exe has debugging sections (above)"; fi
  x86_64-w64-mingw32-objdump -f "$program" | grep -q "file format $format\$" || fail "$exe is not $format"
  x86_64-w64-mingw32-windres -i "$program" -O rc > "$scratch/$exe.rc" || fail "no resources in $exe"
  for line in "VALUE \"ProductName\", \"qdlbanr\"" "VALUE \"ProductVersion\", \"$version\"" \
    "VALUE \"FileVersion\", \"$version\"" "VALUE \"OriginalFilename\", \"$exe\"" \
    "VALUE \"FileDescription\", \"${exe%.exe}, " 'MIT License"' '1 24 /* RT_MANIFEST */' \
    'level=""asInvoker""' '>true</longPathAware>' "processorArchitecture=\"\"$manifest_machine\"\""; do
    grep -qF -- "$line" "$scratch/$exe.rc" || fail "$exe's resources do not hold '$line' (in $(cat "$scratch/$exe.rc"))"
  done
done
# The checksum beside it, as an operator checks the download.
(cd "$(dirname "$zip")" && sha256sum --strict -c SHA256SUMS) || fail "SHA256SUMS does not check $zip"
[ "$(wc -l < "$(dirname "$zip")/SHA256SUMS")" -eq 1 ] || fail "SHA256SUMS names other files"
echo "check_windows_zip: $zip checked"
