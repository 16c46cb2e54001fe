#!/usr/bin/env bash
# Checks an installation of Tavlix as a package would make it: installs a build with DESTDIR
# into a scratch folder under the prefix /usr, then looks at what was installed and starts the
# installed programs through their links in bin/:
#
#  1. the layout: tavlix, tavlix-cli and tavlix-diagram in lib/tavlix with every data file of the build's
#     program directory and no other program of the build, the links in bin/, the desktop
#     entry, the MIME packages (read by update-mime-database when it is installed) and icons;
#  2. tavlix-cli finds its data beside its executable: it draws the start position with the
#     installed piece set, and its engine reads the installed opening book without a complaint;
#  3. tavlix, started with a game file by a user who cannot write the program folder, with HOME
#     and XDG_CONFIG_HOME in the scratch folder, on Xvfb when it is installed (else Qt's
#     offscreen platform): it starts, says in its run log that its settings are kept in
#     $XDG_CONFIG_HOME/tavlix/ and its own files in $XDG_DATA_HOME/tavlix/, closes on SIGTERM writing tavlix.ini there, and leaves the
#     program folder as it was.
#
#   scripts/check-install.sh [BUILD_DIR]      (default: build)
#
# With SHOTS=DIR, and xdotool and ImageMagick's import installed, the installed program's
# windows are also saved as pictures into DIR. Prints one line per check; the exit status is the
# number of failed checks (0: all passed).
set -uo pipefail

build=${1:-build}
if [ ! -x "$build/bin/tavlix" ] || [ ! -x "$build/bin/tavlix-cli" ]; then
  echo "check-install: build first ($build/bin/tavlix or tavlix-cli is missing)" >&2
  exit 2
fi
build=$(cd "$build" && pwd)
scratch=$(mktemp -d "${TMPDIR:-/tmp}/tavlix-install.XXXXXX")
xvfb_pid=""
cleanup() {
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  chmod -R u+w "$scratch" 2>/dev/null
  rm -rf "$scratch"
}
trap cleanup EXIT

. "$(dirname "$0")/checks.sh"

# The data files of the build's program directory now (tests running meanwhile may add some).
expected=$(cd "$build/bin" && find . -mindepth 2 -type f ! -path './Analysis/*.dat' | sort)
stage="$scratch/stage"
root="$stage/usr"
program="$root/lib/tavlix"
if ! DESTDIR="$stage" cmake --install "$build" --prefix /usr >"$scratch/install.log" 2>&1; then
  cat "$scratch/install.log" >&2
  echo "FAIL cmake --install"
  exit 1
fi
echo "ok   installed $build into DESTDIR with the prefix /usr"

# ---- 1. The layout ----
check "tavlix, tavlix-cli and tavlix-diagram in lib/tavlix" test -x "$program/tavlix" -a \
  -x "$program/tavlix-cli" -a -x "$program/tavlix-diagram"
check "bin/tavlix and bin/tavlix-cli link to them" \
  test "$(readlink "$root/bin/tavlix")" = ../lib/tavlix/tavlix -a \
  "$(readlink "$root/bin/tavlix-cli")" = ../lib/tavlix/tavlix-cli
programs=$(cd "$program" && find . -maxdepth 1 -type f -perm -u+x | sort | tr '\n' ' ')
check "no other program of the build installed (found: $programs)" \
  test "$programs" = "./tavlix ./tavlix-cli ./tavlix-diagram "
missing=$(while read -r f; do [ -e "$program/$f" ] || echo "$f"; done <<<"$expected")
check "every data file of the build's program directory installed${missing:+ (missing: $missing)}" \
  test -z "$missing"
for f in ECO/ECO.txt ECO/ECO.dat ECO/ECONames.txt Graphics/Chess/Ftoz.png Sounds/Move.wav \
  Graphics/Icons/tavlix-48.png; do
  check "lib/tavlix/$f" test -s "$program/$f"
done
for d in Data Analysis Rules; do check "lib/tavlix/$d/" test -d "$program/$d"; done

share="$root/share"
entry="$share/applications/tavlix.desktop"
check "desktop entry starts /usr/bin/tavlix with the files" contains "$entry" 'Exec="/usr/bin/tavlix" %F'
check "desktop entry is a game" contains "$entry" "Categories=Game;BoardGame;"
check "desktop entry names the four types" contains "$entry" \
  "MimeType=application/vnd.chess-pgn;application/x-chess-pgn;application/x-tavlix-pdn;application/x-tavlix-fen;application/x-tavlix-epd;"
if command -v desktop-file-validate >/dev/null; then
  check "desktop-file-validate accepts the entry" desktop-file-validate "$entry"
fi
for ext in pgn pdn fen epd; do
  check "MIME package and icons of .$ext" test -s "$share/mime/packages/tavlix-$ext.xml" -a \
    -s "$share/icons/hicolor/48x48/mimetypes/tavlix-$ext.png" -a \
    -s "$share/icons/hicolor/scalable/mimetypes/tavlix-$ext.svg"
done
check "program icon in every size" test -s "$share/icons/hicolor/16x16/apps/tavlix.png" -a \
  -s "$share/icons/hicolor/256x256/apps/tavlix.png" -a -s "$share/icons/hicolor/scalable/apps/tavlix.svg"
if command -v update-mime-database >/dev/null; then
  cp -r "$share/mime" "$scratch/mime"
  update-mime-database "$scratch/mime" 2>"$scratch/mime.err"
  check "update-mime-database reads the packages" contains "$scratch/mime/globs2" ":application/x-tavlix-pdn:*.pdn"
fi

# ---- The installed folder is read-only, and its user is not root ----
before=$(cd "$program" && find . | sort)
chmod -R a+rX "$scratch"
chmod -R a-w "$program"
home="$scratch/home"
mkdir -p "$home/runtime"
chmod 700 "$home/runtime"
as_user=()
if [ "$(id -u)" -eq 0 ]; then
  # Root may write anywhere: the programs run as nobody.
  chown -R 65534:65534 "$home"
  as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups --)
fi
run() {
  "${as_user[@]}" env HOME="$home" XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data" \
    XDG_RUNTIME_DIR="$home/runtime" ASAN_OPTIONS=detect_leaks=0 "$@"
}
# The same in the background, the job becoming the program itself (for its process id).
run_in_background() {
  exec "${as_user[@]}" env HOME="$home" XDG_CONFIG_HOME="$home/config" \
    XDG_DATA_HOME="$home/data" XDG_RUNTIME_DIR="$home/runtime" ASAN_OPTIONS=detect_leaks=0 "$@"
}
check "the program folder is not writable for its user" \
  test "$(run sh -c "touch '$program/probe' 2>/dev/null && echo writable")" = ""

# ---- 2. tavlix-cli through its link ----
run "$root/bin/tavlix-cli" diagram --out "$home/start.png" >"$scratch/cli.out" 2>&1
run "$root/bin/tavlix-cli" diagram --fen "4k3/8/8/8/8/8/8/4K3 w - - 0 1" --out "$home/kings.png" \
  >>"$scratch/cli.out" 2>&1
check "tavlix-cli draws positions" test -s "$home/start.png" -a -s "$home/kings.png"
# With the piece set found, the full board and the two kings differ; without it both would be
# empty boards.
check "tavlix-cli draws the installed pieces" test -s "$home/start.png" -a -s "$home/kings.png" -a \
  "$(cmp -s "$home/start.png" "$home/kings.png" && echo same)" = ""
check "tavlix-cli itself does not load Qt (tavlix-diagram draws)" \
  test "$(readelf -d "$program/tavlix-cli" | grep -c 'NEEDED.*Qt')" = 0
printf 'uci\nisready\nquit\n' | run "$root/bin/tavlix-cli" uci >"$scratch/uci.out" 2>&1
check "tavlix-cli reads the installed opening book (no book message)" \
  test "$(grep -c '^readyok' "$scratch/uci.out")" = 1 -a "$(grep -c '^info string' "$scratch/uci.out")" = 0
grep '^info string' "$scratch/uci.out"

# ---- 3. tavlix through its link ----
printf '[Event "Install check"]\n[White "A"]\n[Black "B"]\n[Result "*"]\n\n1. e4 e5 2. Nf3 Nc6 *\n' \
  >"$home/game.pgn"
[ "$(id -u)" -eq 0 ] && chown 65534:65534 "$home/game.pgn"
platform=()
if [ -z "${QT_QPA_PLATFORM:-}" ] && command -v Xvfb >/dev/null; then
  display=$((100 + RANDOM % 400))
  Xvfb ":$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
  xvfb_pid=$!
  sleep 1
  platform=(DISPLAY=":$display" QT_QPA_PLATFORM=xcb)
  echo "ok   display: Xvfb :$display"
else
  platform=(QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}")
  echo "ok   display: Qt platform ${QT_QPA_PLATFORM:-offscreen}"
fi
run_in_background env "${platform[@]}" "$root/bin/tavlix" "$home/game.pgn" >"$scratch/tavlix.out" 2>&1 &
pid=$!
log="$home/config/tavlix/tavlix.log"
for _ in $(seq 60); do
  [ -s "$log" ] && break
  sleep 0.5
done
sleep 3
check "tavlix is running" kill -0 "$pid"
check "the run log is in \$XDG_CONFIG_HOME/tavlix/" test -s "$log"
check "the run log says where the settings are kept" contains "$log" \
  "is not writable; settings are kept in $home/config/tavlix/tavlix.ini"
check "the program's own files (analysis, figures) go to \$XDG_DATA_HOME/tavlix/" \
  test -d "$home/data/tavlix/Analysis"
check "the run log names that folder" contains "$log" "the program's files in $home/data/tavlix"
if [ -n "${SHOTS:-}" ] && [ -n "$xvfb_pid" ] && command -v xdotool >/dev/null &&
  command -v import >/dev/null; then
  mkdir -p "$SHOTS"
  DISPLAY=":$display" import -window root "$SHOTS/installed-screen.png" 2>/dev/null
  for w in $(DISPLAY=":$display" xdotool search --onlyvisible --pid "$pid" 2>/dev/null); do
    name=$(DISPLAY=":$display" xdotool getwindowname "$w" | tr -c 'A-Za-z0-9._-' '_')
    DISPLAY=":$display" import -window "$w" "$SHOTS/installed-$name.png" 2>/dev/null
  done
  echo "ok   pictures of the installed program in $SHOTS"
fi
kill -TERM "$pid" 2>/dev/null
status=""
for _ in $(seq 60); do
  if ! kill -0 "$pid" 2>/dev/null; then
    wait "$pid"
    status=$?
    break
  fi
  sleep 0.5
done
[ -z "$status" ] && kill -KILL "$pid" 2>/dev/null
check "tavlix closes on SIGTERM (exit status ${status:-none})" test "$status" = 0
ini="$home/config/tavlix/tavlix.ini"
check "the settings are written to \$XDG_CONFIG_HOME/tavlix/tavlix.ini" contains "$ini" "RunCount=1"
check "the settings remember the opened game" contains "$ini" "$home/game.pgn"
after=$(cd "$program" && find . | sort)
check "nothing was written into the program folder" test "$before" = "$after"
if grep -q "AddressSanitizer\|runtime error" "$scratch/tavlix.out" "$scratch/cli.out"; then
  check "no sanitizer report" false
  cat "$scratch/tavlix.out"
fi

if [ "$failures" -eq 0 ]; then
  echo "check-install: all checks passed"
else
  echo "check-install: $failures check(s) failed"
  sed 's/^/  tavlix: /' "$scratch/tavlix.out" | tail -20
fi
exit "$failures"
