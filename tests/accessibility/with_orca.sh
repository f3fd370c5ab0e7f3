#!/bin/sh
# Runs a command while Orca, the desktop's screen reader, listens on the current session bus (run it
# under on_bus.sh) and speaks through a speech-dispatcher of its own whose one voice writes each
# utterance as a line to the file named by ORCA_SPEECH, which it empties first. Nothing is heard,
# and the user's own Orca and speech settings are neither read nor changed.
# Usage: ORCA_SPEECH=<file> with_orca.sh <command> [arguments]
set -eu
: "${ORCA_SPEECH:?names the file that receives what Orca says}"
home=$(mktemp -d)
orca=""
stop() {
  [ -z "$orca" ] || { kill "$orca"; wait "$orca"; } 2>/dev/null || true
  [ ! -s "$home/speechd.pid" ] || kill "$(cat "$home/speechd.pid")" 2>/dev/null || true
  rm -rf "$home"
}
trap stop EXIT
mkdir -p "$home/config/speech-dispatcher/modules" "$home/config/orca" "$home/runtime"
chmod 700 "$home/runtime"
: >"$ORCA_SPEECH"

cat >"$home/config/speech-dispatcher/speechd.conf" <<CONF
AddModule "capture" "sd_generic" "capture.conf"
DefaultModule capture
DefaultLanguage "en"
# The voice writes rather than plays; the sound device it must still open is a null one.
AudioOutputMethod "libao"
Timeout 0
CONF
# speech-dispatcher fills in \$DATA with the utterance, its quotes escaped for the shell.
cat >"$home/config/speech-dispatcher/modules/capture.conf" <<CONF
GenericExecuteSynth "printf '%s\\\\n' \\'\$DATA\\' >> '$ORCA_SPEECH'"
AddVoice "en" "MALE1" "capture"
GenericLanguage "en" "en" "utf-8"
CONF

echo "default_driver=null" >"$home/.libao"
export HOME="$home" XDG_CONFIG_HOME="$home/config" XDG_RUNTIME_DIR="$home/runtime" XDG_DATA_HOME="$home/data"
speech-dispatcher --run-daemon --timeout 0 --pid-file "$home/speechd.pid" >"$home/speechd.log" 2>&1 || { cat "$home/speechd.log" >&2; exit 1; }
orca --replace ${ORCA_DEBUG_FILE:+--debug-file="$ORCA_DEBUG_FILE"} >"$home/orca.log" 2>&1 &
orca=$!
# Orca has started once it has said its greeting.
tries=0
until [ -s "$ORCA_SPEECH" ]; do
  tries=$((tries + 1))
  [ $tries -lt 300 ] || { echo "Orca said nothing within 30 s" >&2; cat "$home/orca.log" >&2; exit 1; }
  sleep 0.1
done
"$@"
