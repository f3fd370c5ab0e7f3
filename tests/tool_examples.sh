#!/usr/bin/env bash
# Runs the examples of the README's section on cardivex-dict as written, in their order, in one
# folder that holds an Access file old.mdb; any example that fails fails the test.
#   tool_examples.sh <README.md> <cardivex-dict> <an Access file with the tables tarot and cards>
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
readme="$1"
tool="$(realpath "$2")"
access="$3"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
. "$here/support/places.sh"
use_temp_places "$work/places"

mkdir "$work/bin" "$work/run"
ln -s "$tool" "$work/bin/cardivex-dict"
cp "$access" "$work/run/old.mdb"
export PATH="$work/bin:$PATH"

# The shell blocks between the section's heading and the next one.
examples="$(awk '/^## The maintainer.s tool/ { inside = 1; next }
                 /^## / { inside = 0 }
                 inside && /^```sh$/ { block = 1; next }
                 block && /^```$/ { block = 0; next }
                 inside && block' "$readme")"
[ -n "$examples" ] || { echo "no examples found in $readme" >&2; exit 1; }
cd "$work/run"
printf '%s\n' "$examples" | bash -euo pipefail -x
