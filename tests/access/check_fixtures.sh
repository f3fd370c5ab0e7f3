#!/usr/bin/env bash
# Checks the Access fixtures with two readers that are not ours: mdbtools (mdb-tables,
# mdb-export) and the mdb-reader package under node. The fixtures are made again from the writer
# first, so the committed files and the writer cannot drift apart.
#   check_fixtures.sh <make_access_fixtures> <build folder>
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
maker="$1"
build="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

"$maker" "$work"

# mdb-reader comes from the npm registry into the build folder, once; npm's cache stays there too,
# out of the user's home.
node_dir="$build/node"
if [ ! -d "$node_dir/node_modules/mdb-reader" ]; then
  mkdir -p "$node_dir"
  (cd "$node_dir" && npm install --cache "$node_dir/cache" --no-audit --no-fund --silent mdb-reader@3 >/dev/null)
fi
# Node finds a module's packages from the module's own folder.
cp "$here/read_with_mdb_reader.mjs" "$node_dir/"

status=0
fail() { echo "FAIL $1: $2" >&2; status=1; }

for made in "$work"/*.mdb; do
  name="$(basename "$made")"
  committed="$here/fixtures/$name"
  expected="$made.json"
  [ -f "$committed" ] || { fail "$name" "not committed in tests/access/fixtures"; continue; }
  cmp -s "$made" "$committed" || fail "$name" "the writer now makes other bytes; run make_access_fixtures tests/access/fixtures"

  # mdbtools: the user tables, then each table as CSV (NULL and empty text both print as nothing).
  tables="$(mdb-tables -1 "$committed" | sort)"
  want_tables="$(python3 -c 'import json,sys; print("\n".join(sorted(json.load(open(sys.argv[1]))["tables"])))' "$expected")"
  [ "$tables" = "$want_tables" ] || fail "$name" "mdb-tables lists \"$tables\", expected \"$want_tables\""
  for table in $want_tables; do
    got="$(mdb-export "$committed" "$table")"
    want="$(python3 - "$expected" "$table" <<'PY'
import json, sys
t = json.load(open(sys.argv[1]))["tables"][sys.argv[2]]
print(",".join(t["columns"]))
for row in t["rows"]:
    print(",".join('"%s"' % v if v else "" for v in row))
PY
)"
    [ "$got" = "$want" ] || fail "$name" "mdb-export $table differs:"$'\n'"$got"$'\n'"expected:"$'\n'"$want"
  done

  # mdb-reader: tables, columns, rows with NULL kept apart from empty text, and the password.
  node "$node_dir/read_with_mdb_reader.mjs" "$committed" >"$work/$name.reader.json" 2>"$work/err" \
    || { fail "$name" "mdb-reader: $(cat "$work/err")"; continue; }
  python3 - "$expected" "$work/$name.reader.json" <<'PY' || fail "$name" "mdb-reader finds other contents"
import json, sys
want, got = (json.load(open(p)) for p in sys.argv[1:3])
if want != got:
    print("expected", json.dumps(want, ensure_ascii=False)[:400], "\nfound   ", json.dumps(got, ensure_ascii=False)[:400], file=sys.stderr)
    sys.exit(1)
PY
  echo "ok $name"
done
exit $status
