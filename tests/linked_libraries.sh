#!/usr/bin/env bash
# Reads the NEEDED entries of the programs' dynamic sections. The window program must not be
# linked with libmdb, nor with libmdbsql or glib, which only libmdb brings, whatever the linker
# drops on its own. The tool must be linked with libmdb, which shows the entries are read right.
# Usage: linked_libraries.sh <cardivex> <cardivex-dict>
set -euo pipefail
program="$1"
tool="$2"

needed() {
  readelf --dynamic --wide "$1" | sed -n 's/.*(NEEDED).*\[\(.*\)\]$/\1/p'
}

reader_libraries='^lib(mdb|mdbsql|glib-2\.0)\.so'
faults=0

tool_needs="$(needed "$tool")"
if ! grep -q '^libmdb\.so' <<<"$tool_needs"; then
  echo "$tool is not linked with libmdb; its NEEDED entries read: ${tool_needs//$'\n'/ }"
  faults=1
fi

program_needs="$(needed "$program")"
if linked="$(grep -E "$reader_libraries" <<<"$program_needs")"; then
  echo "$program is linked with the Access reader's libraries: ${linked//$'\n'/ }"
  faults=1
fi
exit "$faults"
