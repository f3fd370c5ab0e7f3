#!/usr/bin/env bash
# Runs a test program as on the machine of a tester who installed the package and uses the
# program (see use_tester_home in places.sh), and fails when the program fails or changes anything
# in that home or in the installed dictionary.
# Usage: keeps_out_of_home.sh DICTIONARY TEST_PROGRAM [ARGUMENT...]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/places.sh"
dictionary="$1"
shift
tester="$(mktemp -d)"
trap 'chmod -R u+w "$tester"; rm -rf "$tester"' EXIT
use_tester_home "$tester" "$dictionary"
before="$(places_fingerprint "$tester")"
status=0
"$@" || status=$?
after="$(places_fingerprint "$tester")"
if [ "$before" != "$after" ]; then
  echo "FAIL: $(basename "$1") changed the tester's home or installed dictionary:" >&2
  diff <(echo "$before") <(echo "$after") >&2 || true
  status=1
fi
exit "$status"
