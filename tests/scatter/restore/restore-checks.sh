#!/bin/sh
# A scatter plot saved after its data was loaded through the host comes back in a fresh
# process, with its data, its size and the settings a user changed, from every form.
# Usage: restore-checks.sh ORREL SCRIPTS_DIR
orrel=$1
scripts=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

fail() {
    echo "FAILED: $*"
    failures=$((failures + 1))
}

printf 'x,y\n1,2\n3,5\n4,1\n' >"$work/points.csv"
mkdir "$work/saved"
"$orrel" run "$scripts/save.js" "$work/points.csv" "$work/saved" >"$work/save.out" 2>&1 ||
    fail "save.js: $(cat "$work/save.out")"
grep -qxF "files $work/points.csv" "$work/save.out" || fail "Files after Orrel.load: $(cat "$work/save.out")"
grep -qxF "named files renamed=$work/points.csv" "$work/save.out" ||
    fail "Files of a named table: $(cat "$work/save.out")"

"$orrel" run "$scripts/restore.js" "$work/saved" >"$work/restore.out" 2>&1 ||
    fail "restore.js: $(cat "$work/restore.out")"
for form in bag stream stg; do
    grep -qxF "$form: points x y|2|3|0|0x202020|0xFFCC00|n/a|true|2" "$work/restore.out" ||
        fail "$form restored: $(cat "$work/restore.out")"
    grep -qx '_cx = ui4:900' "$work/saved/again-$form.bag" &&
        grep -qx '_cy = ui4:700' "$work/saved/again-$form.bag" ||
        fail "$form extent: $(grep '^_c' "$work/saved/again-$form.bag")"
done

grep -qxF "named: renamed y x from renamed=$work/points.csv" "$work/restore.out" ||
    fail "named table restored: $(cat "$work/restore.out")"

[ "$failures" -eq 0 ]
