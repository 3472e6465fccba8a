#!/usr/bin/env bash
# Times whole processes drawing the same scatter plot of generated points (800 x 600 PNG):
# `orrel render` (CSV load included), gnuplot (pngcairo, small filled points) and matplotlib
# (Agg, scatter then savefig), for 1e5 and 1e6 points, and prints the ratios.
# Usage: bench/scatter-vs-tools.sh [build folder]
set -euo pipefail
build="${1:-build}"
orrel="$(cd "$build" && pwd)/bin/orrel"
work="${TMPDIR:-/tmp}/orrel-bench-scatter"
mkdir -p "$work"

# The wall time of a command that must write the picture OUTPUT, in seconds. It runs inside
# $(...), where set -e does not reach, so it checks for itself: a command that fails or
# leaves no picture stops the benchmark with its output, rather than timing as fast.
seconds() { # OUTPUT COMMAND...
    local output="$1" start end
    shift
    rm -f "$output"
    start=$(date +%s.%N)
    if ! "$@" >"$work/run.log" 2>&1; then
        echo "scatter-vs-tools: this failed: $*" >&2
        cat "$work/run.log" >&2
        return 1
    fi
    end=$(date +%s.%N)
    if [ ! -s "$output" ]; then
        echo "scatter-vs-tools: no picture in $output from: $*" >&2
        cat "$work/run.log" >&2
        return 1
    fi
    echo "$end - $start" | bc -l
}

for n in 100000 1000000; do
    data="$work/points-$n.csv"
    if [ ! -f "$data" ]; then
        /usr/bin/python3 - "$n" "$data" <<'PY'
import random, sys
n, path = int(sys.argv[1]), sys.argv[2]
rng = random.Random(42)
with open(path, "w") as f:
    f.write("x,y\n")
    for _ in range(n):
        x = rng.gauss(0, 1)
        f.write(f"{x:.6f},{0.5 * x + rng.gauss(0, 1):.6f}\n")
PY
    fi
    table="points-$n"
    t_orrel=$(seconds "$work/orrel-$n.png" "$orrel" render --load "$data" --control scatter \
        --set "Data=$table x y" --size 800x600 -o "$work/orrel-$n.png")
    t_gnuplot=$(seconds "$work/gnuplot-$n.png" gnuplot -e "set terminal pngcairo size 800,600; set output '$work/gnuplot-$n.png'; set datafile separator ','; plot '$data' every ::1 using 1:2 with points pt 7 ps 0.3 notitle")
    t_mpl=$(seconds "$work/mpl-$n.png" /usr/bin/python3 -c "
import matplotlib
matplotlib.use('Agg')
import matplotlib.pyplot as plt, numpy as np
d = np.loadtxt('$data', delimiter=',', skiprows=1)
fig = plt.figure(figsize=(8, 6), dpi=100)
plt.scatter(d[:, 0], d[:, 1], s=1)
fig.savefig('$work/mpl-$n.png')
")
    printf '%8d points: orrel %.2f s, gnuplot %.2f s, matplotlib %.2f s; orrel/matplotlib %.2f, orrel/gnuplot %.2f\n' \
        "$n" "$t_orrel" "$t_gnuplot" "$t_mpl" "$(echo "$t_orrel / $t_mpl" | bc -l)" "$(echo "$t_orrel / $t_gnuplot" | bc -l)"
done
