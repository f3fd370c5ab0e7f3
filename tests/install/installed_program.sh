#!/usr/bin/env bash
# Starts the installed program as a new user on a virtual display: it finds the installed
# dictionary through XDG_DATA_DIRS, works on a copy in the user's data folder, and an update
# through File > Update changes that copy only. Driven with real key presses, as a user would.
# Usage: installed_program.sh BUILD_DIR   (run under a display of its own: see CMakeLists)
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="$1"
work="$(mktemp -d)"
program=""
cleanup() {
  [ -n "$program" ] && kill "$program" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
# Waits up to a minute for a shown window whose whole title is $1 and prints its id (nothing when
# none shows). A window that goes while xdotool looks at it makes xdotool fail: it looks again.
window() {
  local deadline=$((SECONDS + 60)) id
  while [ "$SECONDS" -lt "$deadline" ]; do
    id="$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -1)" || true
    [ -n "$id" ] && echo "$id" && return
    sleep 0.2
  done
}

# A network namespace of its own keeps the program from every web site.
unshare -n true 2>/dev/null || { echo "SKIP: needs unshare -n"; exit 77; }

DESTDIR="$work/root" cmake --install "$build" --prefix /usr >/dev/null
installed="$work/root/usr/share/cardivex/tarot.dll"
# Read-only, as for a normal user (root may still write it: what counts is that nothing does).
chmod a-w "$installed"
cp "$installed" "$work/installed-before"
printf 'Key,Link\n"Three-card spread",https://example.org/three-card-spread\n' >"$work/new.csv"
"$work/root/usr/bin/cardivex-dict" update "$work/new.csv" "$work/update.dll" >/dev/null

. "$here/../support/places.sh"
use_temp_places "$work"
# A new user's folders are those under the home that XDG names when nothing says otherwise.
export XDG_DATA_DIRS="$work/root/usr/share"
unset XDG_DATA_HOME XDG_CONFIG_HOME XDG_CACHE_HOME XDG_STATE_HOME
export QT_QPA_PLATFORM=xcb
user_copy="$HOME/.local/share/cardivex/tarot.dll"

# As root with the web engine's sandbox on, a box and standard error say why the program cannot
# run and how to turn the sandbox off, before it writes anything or starts the web engine.
if [ "$(id -u)" -eq 0 ]; then
  env -u QTWEBENGINE_DISABLE_SANDBOX unshare -n -- "$work/root/usr/bin/cardivex" 2>"$work/root.err" &
  program=$!
  box="$(window Cardivex)"
  [ -n "$box" ] || fail "started as root, the program showed no message"
  xdotool windowfocus --sync "$box" key Return
  status=0
  wait "$program" || status=$?
  program=""
  [ "$status" -eq 1 ] || fail "started as root, the program ended with status $status"
  grep -q 'cannot run as root' "$work/root.err" || fail "started as root, standard error said: $(cat "$work/root.err")"
  grep -q 'QTWEBENGINE_DISABLE_SANDBOX=1' "$work/root.err" || fail "the root message does not name the way out"
  ! grep -q 'without --no-sandbox' "$work/root.err" || fail "started as root, the web engine was started"
  [ ! -e "$HOME/.local/share/cardivex" ] || fail "started as root, the program made a user copy"
  [ ! -e "$XDG_RUNTIME_DIR/cardivex.lock" ] || fail "started as root, the program marked itself running"
fi

# A start from a terminal prints nothing of the web engine's set-up or the pages' consoles.
unshare -n -- "$work/root/usr/bin/cardivex" 2>"$work/start.err" &
program=$!
main="$(window 'Cardivex v1.10')"
[ -n "$main" ] || fail "the main window did not open (is the dictionary missing?)"
[ -f "$user_copy" ] || fail "no user copy at $user_copy"
cmp -s "$installed" "$user_copy" || fail "the user copy differs from the installed dictionary"

wm_class="$(xprop -id "$main" WM_CLASS)"
startup_class="$(sed -n 's/^StartupWMClass=//p' "$work/root/usr/share/applications/com.cardivex.Cardivex.desktop")"
[[ "$wm_class" == *", \"$startup_class\"" ]] || fail "window class $wm_class, desktop entry says $startup_class"

xdotool windowfocus --sync "$main" key alt+f key u
dialog="$(window Open)"
[ -n "$dialog" ] || fail "File > Update showed no file dialog"
xdotool windowfocus --sync "$dialog" type --delay 5 "$work/update.dll"
xdotool key Return
box="$(window Cardivex)"
[ -n "$box" ] || fail "the update showed no message"
xdotool windowfocus --sync "$box" key Return
sleep 0.5
xdotool windowfocus --sync "$main" key alt+f key x
timeout 60 tail --pid="$program" -f /dev/null || fail "the program did not end"
wait "$program" || fail "the program ended with status $?"
program=""
! grep -E -q '^(qt\.webenginecontext|js):' "$work/start.err" || fail "the start printed the web engine's log: $(cat "$work/start.err")"

cmp -s "$installed" "$work/installed-before" || fail "the installed dictionary changed"
"$work/root/usr/bin/cardivex-dict" dump "$user_copy" |
  grep -qx 'Three-card spread,https://example.org/three-card-spread,astro' || fail "the update is not in the user copy"
echo "installed program: fine"
