#!/bin/sh
# Runs test_speech from the build folder given (default: build): Orca listens to the main window
# while real keys are pressed, and what it says is checked. Needs orca and speech-dispatcher.
# Usage: tests/accessibility/speech.sh [build folder] [test function or row]...
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-build}
[ $# -gt 0 ] && shift
export QT_QPA_PLATFORM=xcb ORCA_SPEECH="${ORCA_SPEECH:-$(mktemp)}"
[ "$(id -u)" -eq 0 ] && export QTWEBENGINE_DISABLE_SANDBOX=1
"$here/on_bus.sh" "$here/with_orca.sh" "$build/tests/test_speech" "$@"
status=$?
echo "Orca said (in $ORCA_SPEECH):" && cat "$ORCA_SPEECH"
exit $status
