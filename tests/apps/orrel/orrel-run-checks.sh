#!/bin/sh
# Runs `orrel run` as a user would and checks its exit statuses and streams.
# Usage: orrel-run-checks.sh ORREL SCRIPTS_DIR
orrel=$1
scripts=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

# holds FILE TEXT: the file holds the text; an empty text asks for an empty file.
holds() {
    if [ -z "$2" ]; then
        [ ! -s "$1" ]
    else
        grep -qF -- "$2" "$1"
    fi
}

# expect STATUS STDOUT-TEXT STDERR-TEXT ARGUMENT...: the status, and texts the streams hold.
expect() {
    status=$1 out=$2 err=$3
    shift 3
    "$orrel" "$@" >"$work/out" 2>"$work/err"
    got=$?
    if [ "$got" -ne "$status" ] || ! holds "$work/out" "$out" || ! holds "$work/err" "$err"; then
        echo "FAILED: orrel $* gave $got (expected $status)"
        sed 's/^/  out: /' "$work/out"
        sed 's/^/  err: /' "$work/err"
        failures=$((failures + 1))
    fi
}

printf 'print("hello", 6 * 7);\n' >"$work/ok.js"
printf 'print("start");\n\nnull.x;\n' >"$work/bad.js"
printf 'Orrel.create("KvLibrary.TesseraPPg");\n' >"$work/page.js"
printf 'var t = Orrel.table(Orrel.load(Orrel.args[0] + "/cases.csv"));\nt.select([0, 2]);\nprint(t.selected(), t.length);\n' >"$work/table.js"

expect 0 "hello 42" "" run "$work/ok.js"
expect 1 "start" "bad.js:3: TypeError" run "$work/bad.js"
expect 1 "" "no control is registered for KvLibrary.TesseraPPg" run "$work/page.js"
expect 0 "0,2 4" "" run "$work/table.js" "$scripts"
expect 2 "" "no script given" run
expect 2 "" "orrel run: Cannot read the script" run "$work/absent.js"
expect 0 "run SCRIPT.js" "" --help
expect 0 "--load NAME=FILE" "" --help

[ "$failures" -eq 0 ]
