#!/usr/bin/env bash
# Checks the Debian package as a user meets it. Run by hand as root (it installs and removes
# packages), not by the test suite:
#
#   scripts/check-package.sh [--fresh] [BUILD_DIR]      (default: build)
#
# builds the package (make-package.sh, which runs lintian), then installs it with apt on this
# machine, or with --fresh on a fresh minimal Debian system that debootstrap makes in a scratch
# folder from the release and the package source this machine's apt uses, and checks:
#
#  1. the commands tavlix and tavlix-cli in /usr/bin and their manual pages;
#  2. tavlix-cli counts moves, and draws a position with the installed piece set;
#  3. the desktop program, started from /usr/bin/tavlix by a user who is not root: on Qt's
#     offscreen platform it starts with nothing but the package's dependencies (fresh system);
#     then on a virtual display (Xvfb and xdotool, installed for it) it opens a game, its
#     engine plays a move (Analysis, "Analyse, Do Move"), the game is saved with that move,
#     and the program closes on SIGTERM;
#  4. apt removes the package with its configuration (purge): no file of it is left, nor anything
#     named after it in /usr, /etc, /var or /opt.
#
# With SHOTS=DIR, a picture of the screen after the engine's move is saved into DIR. Prints one
# line per check; the exit status is the number of failed checks (0: all passed).
set -uo pipefail

fresh=""
if [ "${1:-}" = "--fresh" ]; then
  fresh=1
  shift
fi
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-build}
case "$build" in /*) ;; *) build="$here/$build" ;; esac
if [ "$(id -u)" -ne 0 ]; then
  echo "check-package: run as root (apt installs and removes the package)" >&2
  exit 2
fi
if [ -z "$fresh" ] && dpkg-query -W -f='${Status}' tavlix 2>/dev/null | grep -q installed; then
  echo "check-package: the tavlix package is installed on this machine; remove it first" >&2
  exit 2
fi

. "$(dirname "$0")/checks.sh"

# ---- The package ----
make -C "$here" --no-print-directory package RELEASE_DIR="$build" >"$build/package.log" 2>&1
status=$?
sed -n '/^make-package:/,$p' "$build/package.log"
if [ "$status" -ne 0 ]; then
  tail -20 "$build/package.log"
  echo "FAIL make package"
  exit 1
fi
deb=$(ls "$build"/tavlix_*.deb)
echo "ok   built $(basename "$deb")"

scratch=$(mktemp -d "${TMPDIR:-/tmp}/tavlix-package.XXXXXX")
root=""
mounted=()
cleanup() {
  for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do umount -l "${mounted[i]}" 2>/dev/null; done
  rm -rf "$scratch"
}
trap cleanup EXIT

# Runs a command on the system under test: this machine, or the fresh one.
on_system() {
  if [ -n "$root" ]; then
    chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin DEBIAN_FRONTEND=noninteractive "$@"
  else
    env DEBIAN_FRONTEND=noninteractive "$@"
  fi
}
apt_get() { on_system apt-get -y -q -o Dpkg::Use-Pty=0 "$@" >>"$scratch/apt.log" 2>&1; }

if [ -n "$fresh" ]; then
  # The release and the package source of this machine's apt.
  . /etc/os-release
  mirror=$(sed -n 's/^URIs: *\([^ ]*\).*/\1/p' /etc/apt/sources.list.d/*.sources 2>/dev/null | head -1)
  [ -z "$mirror" ] && mirror=$(awk '$1 == "deb" { print $2; exit }' /etc/apt/sources.list 2>/dev/null)
  command -v debootstrap >/dev/null || apt-get install -y -q debootstrap >/dev/null 2>&1
  root="$scratch/system"
  echo "..   debootstrap $VERSION_CODENAME (minbase) into a scratch folder"
  if ! debootstrap --variant=minbase "$VERSION_CODENAME" "$root" "$mirror" >"$scratch/debootstrap.log" 2>&1; then
    tail -20 "$scratch/debootstrap.log"
    echo "FAIL debootstrap"
    exit 1
  fi
  mount -t proc proc "$root/proc" && mounted+=("$root/proc")
  mount --bind /dev "$root/dev" && mounted+=("$root/dev")
  mount --bind /dev/pts "$root/dev/pts" && mounted+=("$root/dev/pts")
  # No service of a package starts inside.
  printf '#!/bin/sh\nexit 101\n' >"$root/usr/sbin/policy-rc.d"
  chmod 755 "$root/usr/sbin/policy-rc.d"
  echo "ok   a fresh $PRETTY_NAME in a scratch folder"
  apt_get update
fi

# ---- 1. Install ----
target_tmp="${root}/tmp/tavlix-check"
mkdir -p "$target_tmp"
chmod 755 "$target_tmp"
cp "$deb" "$target_tmp/"
installed_deb="/tmp/tavlix-check/$(basename "$deb")"
[ -z "$root" ] && installed_deb="$target_tmp/$(basename "$deb")"
if ! apt_get install "$installed_deb"; then
  tail -20 "$scratch/apt.log"
  echo "FAIL apt install ./$(basename "$deb")"
  exit 1
fi
echo "ok   apt install ./$(basename "$deb")"
dpkg-deb -c "$deb" | awk '{ print $6 }' | sed 's|^\./|/|; s|/$||' | grep -v '^/\?$' |
  sort >"$scratch/package-files.txt"
check "the package is installed" \
  test "$(on_system dpkg-query -W -f='${Status}' tavlix)" = "install ok installed"
check "/usr/bin/tavlix and /usr/bin/tavlix-cli" on_system test -x /usr/bin/tavlix -a -x /usr/bin/tavlix-cli
check "the manual pages of tavlix and tavlix-cli" on_system test -s /usr/share/man/man6/tavlix.6.gz -a \
  -s /usr/share/man/man6/tavlix-cli.6.gz

# ---- 2. tavlix-cli ----
nodes=$(on_system /usr/bin/tavlix-cli perft --depth 3 2>&1 | sed -n 's/^nodes[: ]*\([0-9]*\).*/\1/p')
check "tavlix-cli perft --depth 3 counts 8902 positions (got ${nodes:-nothing})" test "$nodes" = 8902
on_system /usr/bin/tavlix-cli diagram --out /tmp/tavlix-check/start.png >/dev/null 2>&1
on_system /usr/bin/tavlix-cli diagram --fen "4k3/8/8/8/8/8/8/4K3 w - - 0 1" \
  --out /tmp/tavlix-check/kings.png >/dev/null 2>&1
# With the piece set found the two positions differ; without it both would be empty boards.
check "tavlix-cli draws positions with the installed pieces" test -s "$target_tmp/start.png" -a \
  -s "$target_tmp/kings.png" -a "$(cmp -s "$target_tmp/start.png" "$target_tmp/kings.png" && echo same)" = ""

# ---- 3. The desktop program, as a user who is not root ----
cat >"$target_tmp/desktop.sh" <<'EOF'
#!/bin/bash
# In: $1 the platform ("offscreen" or "xcb"). Starts /usr/bin/tavlix with a game as nobody in a
# home of its own; on xcb lets the engine play a move and saves the game. Prints what it saw.
set -u
home=/tmp/tavlix-check/home-$1
rm -rf "$home"
mkdir -p "$home/runtime"
chmod 700 "$home/runtime"
printf '[Event "Package check"]\n[White "A"]\n[Black "B"]\n[Result "*"]\n\n1. e4 e5 2. Nf3 Nc6 *\n' \
  >"$home/game.pgn"
chown -R 65534:65534 "$home"
platform=(QT_QPA_PLATFORM=offscreen)
if [ "$1" = xcb ]; then
  export DISPLAY=:$((100 + RANDOM % 400))
  Xvfb "$DISPLAY" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
  xvfb=$!
  sleep 1
  platform=(QT_QPA_PLATFORM=xcb DISPLAY="$DISPLAY")
fi
setpriv --reuid=65534 --regid=65534 --clear-groups -- env HOME="$home" \
  XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data" XDG_RUNTIME_DIR="$home/runtime" \
  "${platform[@]}" /usr/bin/tavlix -NoGame "$home/game.pgn" >"$home/out.txt" 2>&1 &
pid=$!
for _ in $(seq 60); do
  [ -s "$home/config/tavlix/tavlix.log" ] && break
  sleep 0.5
done
sleep 2
kill -0 "$pid" 2>/dev/null && echo "running"
# Waits up to 30 s for the focused window to be named $1.
focused() {
  for _ in $(seq 60); do
    [ "$(xdotool getwindowfocus getwindowname 2>/dev/null)" = "$1" ] && return 0
    sleep 0.5
  done
  return 1
}
if [ "$1" = xcb ]; then
  main=$(xdotool search --onlyvisible --pid "$pid" --name '^TVX' 2>/dev/null | head -1)
  if [ -n "$main" ]; then
    echo "main window"
    # Analysis, "Analyse, Do Move": the engine plays for White; then File, Save, "Yes".
    xdotool windowfocus --sync "$main"
    sleep 0.5
    xdotool key ctrl+alt+t
    sleep 5
    xdotool windowfocus --sync "$main"
    sleep 0.5
    xdotool key ctrl+s
    focused Confirm && xdotool key Return
    for _ in $(seq 20); do
      grep -q '^1\. e4 e5 2\. Nf3 Nc6 3\. [A-Za-z]' "$home/game.pgn" && break
      sleep 0.5
    done
    grep -o '^1\. e4 e5 2\. Nf3 Nc6 3\. [^ ]*' "$home/game.pgn" | sed 's/^/saved: /'
    [ -n "${SHOT:-}" ] && command -v import >/dev/null && import -window root "$SHOT" 2>/dev/null
  fi
fi
kill -TERM "$pid" 2>/dev/null
for _ in $(seq 40); do
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.5
done
if kill -0 "$pid" 2>/dev/null; then
  kill -KILL "$pid"
  echo "closed: no"
else
  wait "$pid"
  echo "closed: $?"
fi
[ -n "${xvfb:-}" ] && kill "$xvfb"
grep -q "RunCount=1" "$home/config/tavlix/tavlix.ini" 2>/dev/null && echo "settings written"
sed 's/^/  tavlix: /' "$home/out.txt" | grep -v 'pa_context_connect\|no audio output' | tail -5
EOF
chmod 755 "$target_tmp/desktop.sh"

if [ -n "$root" ]; then
  on_system /tmp/tavlix-check/desktop.sh offscreen >"$scratch/offscreen.txt" 2>&1
  check "tavlix starts with only its dependencies (offscreen)" grep -q '^running$' "$scratch/offscreen.txt"
  check "tavlix closes on SIGTERM and writes its settings (offscreen)" \
    grep -qx 'settings written' "$scratch/offscreen.txt"
  grep '^  tavlix:' "$scratch/offscreen.txt"
fi
apt_get install xvfb xdotool
[ -n "${SHOTS:-}" ] && mkdir -p "$SHOTS" && apt_get install imagemagick
shot=""
[ -n "${SHOTS:-}" ] && shot=/tmp/tavlix-check/played.png
on_system env SHOT="$shot" /tmp/tavlix-check/desktop.sh xcb >"$scratch/xcb.txt" 2>&1
check "tavlix starts on a display" grep -q '^main window$' "$scratch/xcb.txt"
check "its engine plays a move that is saved with the game ($(sed -n 's/^saved: //p' "$scratch/xcb.txt"))" \
  grep -q '^saved: ' "$scratch/xcb.txt"
check "tavlix closes on SIGTERM ($(sed -n 's/^closed: //p' "$scratch/xcb.txt"))" \
  grep -qx 'closed: 0' "$scratch/xcb.txt"
grep '^  tavlix:' "$scratch/xcb.txt"
[ -n "$shot" ] && cp "$target_tmp/played.png" "$SHOTS/package-played.png" 2>/dev/null &&
  echo "ok   picture: $SHOTS/package-played.png"

# ---- 4. Remove ----
apt_get purge tavlix
check "apt purge tavlix" test "$(on_system dpkg-query -W -f='${Status}' tavlix 2>/dev/null)" != "install ok installed"
left=$(while read -r f; do [ -e "$root$f" ] || [ -L "$root$f" ] && [ ! -d "$root$f" ] && echo "$f"; done \
  <"$scratch/package-files.txt")
check "no file of the package is left${left:+ (left: $left)}" test -z "$left"
check "/usr/lib/tavlix and /usr/share/doc/tavlix are gone" \
  test ! -e "$root/usr/lib/tavlix" -a ! -e "$root/usr/share/doc/tavlix"
named=$(cd "$root/" && find usr etc var opt -xdev -iname '*tavlix*' 2>/dev/null | head -20)
check "nothing named after it is left in /usr, /etc, /var and /opt${named:+: $named}" test -z "$named"

if [ "$failures" -eq 0 ]; then
  echo "check-package: all checks passed"
else
  echo "check-package: $failures check(s) failed"
  tail -20 "$scratch/apt.log"
fi
exit "$failures"
