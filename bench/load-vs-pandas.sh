#!/usr/bin/env bash
# Times KvFileReader (bench-load) and pandas.read_csv on the same 1e6-row CSV and prints both
# times and their ratio. Usage: bench/load-vs-pandas.sh [build folder, default: build]
# Both readers run on one thread, so besides the wall time the processor time is shown: on a
# machine busy with other work it is the fairer of the two. Each figure is the best of five.
# pandas is Debian's python3-pandas, so the system interpreter runs it, not one first on PATH.
set -euo pipefail

build=${1:-build}
bench="$build/bin/bench-load"
python=/usr/bin/python3
if [ ! -x "$bench" ]; then
    echo "load-vs-pandas: $bench is missing; build the bench-load target first" >&2
    exit 1
fi

csv=$("$bench" --print-data-file)

read -r ours_wall ours_cpu < <("$bench" --benchmark_repetitions=5 --benchmark_format=json |
    "$python" -c '
import json, sys
runs = [r for r in json.load(sys.stdin)["benchmarks"] if r.get("run_type") == "iteration"]
print(min(r["real_time"] for r in runs) / 1000.0, min(r["cpu_time"] for r in runs) / 1000.0)')

# pandas with dates left as text (its default), then with the date column parsed as we do.
read -r plain_wall plain_cpu dated_wall dated_cpu < <("$python" - "$csv" <<'PY'
import sys, time
import pandas

def best(**options):
    wall, cpu = [], []
    for _ in range(5):
        w, c = time.perf_counter(), time.process_time()
        pandas.read_csv(sys.argv[1], **options)
        wall.append(time.perf_counter() - w)
        cpu.append(time.process_time() - c)
    return min(wall), min(cpu)

print(*best(), *best(parse_dates=["day"]))
PY
)

"$python" - "$csv" "$ours_wall" "$ours_cpu" "$plain_wall" "$plain_cpu" "$dated_wall" "$dated_cpu" <<'PY'
import sys
csv = sys.argv[1]
ow, oc, pw, pc, dw, dc = map(float, sys.argv[2:])
print(f"file: {csv}")
print(f"{'':38} {'wall s':>8} {'cpu s':>8} {'ratio wall':>11} {'ratio cpu':>10}")
print(f"{'KvFileReader::Read':38} {ow:8.3f} {oc:8.3f}")
print(f"{'pandas.read_csv':38} {pw:8.3f} {pc:8.3f} {pw / ow:10.2f}x {pc / oc:9.2f}x")
print(f"{'pandas.read_csv, parse_dates=[day]':38} {dw:8.3f} {dc:8.3f} {dw / ow:10.2f}x {dc / oc:9.2f}x")
PY
