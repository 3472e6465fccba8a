#!/usr/bin/env bash
# Compiles the IDL that `orrel typelib --widl` prints into a binary type library with Wine's
# IDL compiler, and checks that every interface, class and enumeration of the source made
# it into the library. Usage: compile-idl.sh ORREL WIDL IDL_INCLUDE_DIR WORK_DIR
set -euo pipefail

orrel=$1
widl=$2
include_dir=$3
work=$4

if [ ! -x "$widl" ]; then
    echo "compile-idl: the IDL compiler ($widl) is missing; run scripts/install-deps" >&2
    exit 1
fi

mkdir -p "$work"
idl="$work/OrrelLib.idl"
tlb="$work/OrrelLib.tlb"
rm -f "$idl" "$tlb"
"$orrel" typelib --widl >"$idl"

# widl also warns about duplicate uuids inside the platform's own IDL files; only a
# diagnostic that points into our source counts.
set +e
diagnostics=$("$widl" -t -o "$tlb" -I "$include_dir" "$idl" 2>&1)
status=$?
set -e
echo "$diagnostics"
if [ $status -ne 0 ]; then
    echo "compile-idl: widl failed with status $status" >&2
    exit 1
fi
if grep -q -e "^$idl:" -e 'error' <<<"$diagnostics"; then
    echo "compile-idl: widl reported problems in the printed IDL" >&2
    exit 1
fi

missing=0
while read -r name; do
    if ! grep -q -a -F "$name" "$tlb"; then
        echo "compile-idl: $name is missing from the type library" >&2
        missing=1
    fi
done < <(sed -n -E 's/^ *(interface|dispinterface|coclass|enum|library) ([A-Za-z0-9_]+) .*\{$/\2/p' "$idl")
exit $missing
