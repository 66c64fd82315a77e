#!/usr/bin/env bash
# The systemd units of the package's examples as an administrator takes
# them (run by check_deb.sh on the unpacked package): systemd-analyze
# verify on each, with the packaged program and manual pages in the
# places the units name; systemd-analyze security --offline=true on the
# services, whose exposure must stay at 2.5 or below; then the service's
# own command line (its environment, directory, umask, user and program
# line, read from the unit) run on the packaged sample board under what
# its restrictions come to: a mount namespace in which every mount is
# read-only but the board (ReadWritePaths=) and the state directory, no
# network, an unprivileged user without capabilities or new privileges.
# Each part that lacks its tool (systemd-analyze; root and unshare for
# the last) says so and is left out.
#
# usage: check_units.sh ROOT [EMULATOR...]   (ROOT: the unpacked package)
set -euo pipefail
root=${1:?usage: check_units.sh ROOT [EMULATOR...]}
shift
emulator=("$@")
fail() { echo "check_units: $*" >&2; exit 1; }
examples=$root/usr/share/doc/qdlbanr/examples
services=(qdlbanr.service qdlbanr@.service qdlbanr-failure@.service)
units=("${services[@]}" qdlbanr.timer qdlbanr@.timer)
max_exposure=2.5

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

if command -v systemd-analyze > /dev/null 2>&1; then
  # The units as installed, their program where the package put it (the
  # unpacked root stands for /), and man: in Documentation= looked up in
  # the package's pages.
  mkdir "$scratch/units"
  for unit in "${units[@]}"; do
    [ -f "$examples/$unit" ] || fail "the package lacks examples/$unit"
    sed "s#=/usr/bin/qdlbanr #=$root/usr/bin/qdlbanr #" "$examples/$unit" > "$scratch/units/$unit"
  done
  # A template is verified as one of its instances.
  cp "$scratch/units/qdlbanr@.service" "$scratch/units/qdlbanr@2.service"
  (cd "$scratch/units" && MANPATH=$root/usr/share/man systemd-analyze verify \
     ./qdlbanr.service ./qdlbanr@2.service ./qdlbanr.timer ./qdlbanr@.timer ./qdlbanr-failure@.service) \
    || fail "systemd-analyze verify finds fault with the units"
  for unit in qdlbanr.service qdlbanr@2.service; do
    report=$(cd "$scratch/units" && systemd-analyze security --offline=true "./$unit")
    exposure=$(sed -n 's/^→ Overall exposure level for [^:]*: \([0-9.]*\) .*/\1/p' <<< "$report")
    [ -n "$exposure" ] || fail "systemd-analyze security gives no exposure for $unit: $report"
    echo "check_units: $unit: exposure $exposure"
    awk -v e="$exposure" -v max="$max_exposure" 'BEGIN { exit !(e <= max) }' \
      || { echo "$report"; fail "$unit is exposed $exposure, more than $max_exposure"; }
  done
else
  echo "check_units: systemd-analyze is missing (apt-get install systemd); the units were not verified"
fi

if [ "$(id -u)" -ne 0 ] || ! command -v unshare > /dev/null 2>&1 || ! command -v setpriv > /dev/null 2>&1 \
   || [ ${#emulator[@]} -gt 0 ] || [ ! -d /srv ] || [ ! -d /var/lib ]; then
  echo "check_units: the service's run under its restrictions needs root, unshare, setpriv, /srv," \
    "/var/lib and this machine's own package; left out"
  exit 0
fi

# The service's settings, as systemd reads them (a backslash written
# twice stands for one).
service=$examples/qdlbanr.service
setting() { sed -n "s/^$1=//p" "$service"; }
mapfile -t environment < <(setting Environment | sed 's/\\\\/\\/g')
directory=$(setting WorkingDirectory)
read -r -a command_line <<< "$(setting ExecStart)"
umask_value=$(setting UMask)
state=/var/lib/$(setting StateDirectory)
read -r -a writable <<< "$(setting ReadWritePaths)"
[ "$(setting ProtectSystem)" = strict ] || fail "the service's system is not read-only (ProtectSystem=strict)"
if [ "${writable[*]}" != /srv/bbs ] || [ "$directory" != /srv/bbs ]; then
  fail "the service's board is not /srv/bbs, where this test puts the sample board"
fi
[ "${command_line[0]}" = /usr/bin/qdlbanr ] || fail "the service runs ${command_line[0]}, not /usr/bin/qdlbanr"

# The packaged program and the sample board where the unprivileged user
# (nobody, for the board's user of the unit) reaches them.
chmod 755 "$scratch"
cp "$root/usr/bin/qdlbanr" "$scratch/qdlbanr"
command_line[0]=$scratch/qdlbanr
"$root/usr/bin/qdlbanr-sample-board" "$scratch/board" > /dev/null
chown -R 65534:65534 "$scratch/board"
board_log=$scratch/board/LOGS/QDL1.LOG
log_before=0
[ -f "$board_log" ] && log_before=$(wc -c < "$board_log")

# In the namespace: every mount read-only (the kernel's /proc, /sys and
# /dev aside, as ProtectSystem=strict leaves them), then the board's
# directory and the state directory writable mounts of their own; the
# run as nobody, without capabilities, with the unit's umask, environment
# and directory; then a write beside the board, which must fail.
cat > "$scratch/restricted.sh" << 'EOF'
set -eu
board=$1 state=$2 umask_value=$3 directory=$4
shift 4
awk '{ print $5 }' /proc/self/mountinfo | grep -v -e '^/proc' -e '^/sys' -e '^/dev' | sort -u |
  while read -r point; do mount -o remount,bind,ro "$point" 2> /dev/null || true; done
mount -t tmpfs -o mode=755 qdl-srv /srv
mkdir /srv/bbs
mount --bind "$board" /srv/bbs
mount -o remount,bind,rw /srv/bbs
mount -t tmpfs -o mode=755 qdl-state "${state%/*}"
install -d -o 65534 -g 65534 -m 755 "$state"
as_service() {
  setpriv --reuid=65534 --regid=65534 --clear-groups --no-new-privs --bounding-set=-all --inh-caps=-all \
    -- sh -c 'umask "$1"; cd "$2"; shift 2; exec "$@"' sh "$umask_value" "$directory" "$@"
}
status=0
as_service "$@" > "$state/run.out" 2>&1 || status=$?
if [ "$status" -ne 0 ]; then
  cat "$state/run.out" >&2
  echo "the service's run failed with exit code $status" >&2
  exit 1
fi
[ -s "$state/stats.json" ] || { echo "the run wrote no figures to $state" >&2; exit 1; }
if as_service sh -c ': > /srv/qdl-probe' 2> /dev/null || as_service sh -c ': > /var/tmp/qdl-probe' 2> /dev/null; then
  echo "a file beside the board could be written: the system is not read-only" >&2
  exit 1
fi
EOF
unshare --mount --net --propagation private -- sh "$scratch/restricted.sh" "$scratch/board" "$state" \
  "$umask_value" "$directory" env -i "${environment[@]}" "${command_line[@]}" \
  || fail "the service's command line does not run under its restrictions"
# The banners written, by the board's user, for the board's user and group
# only (UMask=); the run in the board's log.
banner=$scratch/board/FILES/AREA1/FL00001.ASC
[ -s "$banner" ] || fail "the restricted run wrote no banner"
[ "$(stat -c '%u %a' "$banner")" = "65534 660" ] \
  || fail "the banner is $(stat -c '%u %a' "$banner"), not the board user's 660"
[ "$(wc -c < "$board_log")" -gt "$log_before" ] || fail "the restricted run logged nothing"
echo "check_units: the units verified, exposed at most $max_exposure, the service's run restricted"
