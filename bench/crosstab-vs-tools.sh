#!/usr/bin/env bash
# Times a cross-tabulation of 1e7 generated cases into 100 x 50 cells (each cell's count and sum
# of weights, over all cases and over the selected tenth) by our C++ loops (bench-crosstab) and
# by numpy bincount, pandas.crosstab, pandas groupby and sqlite GROUP BY, and prints one table
# of the best of three runs in ms with the ratio to the plain C++ loop over integer codes.
# Usage: bench/crosstab-vs-tools.sh [build folder, default: build] [cases, default: 10000000]
# bench-crosstab makes the cases and hands them over as raw arrays; the tools get them loaded
# (data frames built, sqlite tables filled) before any clock starts, with the categories once
# as integer codes and once as texts ("c017", "r42"). Every tool's grid must equal the plain
# loop's cell for cell, or the script stops. All of it runs on one thread. numpy and pandas are
# Debian's, so the system interpreter runs them, not one first on PATH.
set -euo pipefail

build=${1:-build}
cases=${2:-10000000}
bench="$build/bin/bench-crosstab"
python=/usr/bin/python3
if [ ! -x "$bench" ]; then
    echo "crosstab-vs-tools: $bench is missing; build the bench-crosstab target first" >&2
    exit 1
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/orrel-bench-crosstab.XXXXXX")
trap 'rm -rf "$work"' EXIT

"$bench" "$cases" --share "$work" >"$work/ours.tsv"

"$python" - "$work" <<'PY'
import sqlite3, sys, time
import numpy
import pandas

COLUMNS, ROWS = 100, 50
TASKS = ["count all", "count sel", "sum all", "sum sel"]
RUNS = 3
work = sys.argv[1]

ours, agreed = [], None
with open(f"{work}/ours.tsv") as f:
    for line in f:
        kind, *fields = line.rstrip("\n").split("\t")
        if kind == "row":
            ours.append((fields[0], [float(ms) for ms in fields[1:]]))
        elif kind == "agree":
            agreed = fields[0]
if not ours or agreed is None:
    sys.exit("crosstab-vs-tools: bench-crosstab gave no rows or no agreement")

columns = numpy.fromfile(f"{work}/columns.i32", dtype=numpy.int32)
rows = numpy.fromfile(f"{work}/rows.i32", dtype=numpy.int32)
weights = numpy.fromfile(f"{work}/weights.f64", dtype=numpy.float64)
selected = numpy.fromfile(f"{work}/selected.u8", dtype=numpy.uint8).astype(bool)
reference = numpy.fromfile(f"{work}/reference.f64", dtype=numpy.float64).reshape(len(TASKS), -1)

column_labels = [f"c{c:03d}" for c in range(COLUMNS)]
row_labels = [f"r{r:02d}" for r in range(ROWS)]
# One object per distinct text, shared by its cases, as pandas.read_csv leaves a text column.
column_texts = numpy.array(column_labels, dtype=object)[columns]
row_texts = numpy.array(row_labels, dtype=object)[rows]
ints = pandas.DataFrame({"col": columns, "row": rows, "w": weights, "sel": selected})
texts = pandas.DataFrame({"col": column_texts, "row": row_texts, "w": weights, "sel": selected})

db = sqlite3.connect(":memory:")
for table, col, row in (("ints", columns, rows), ("texts", column_texts, row_texts)):
    kind = "INTEGER" if table == "ints" else "TEXT"
    db.execute(f"CREATE TABLE {table} (col {kind}, row {kind}, w REAL, sel INTEGER)")
    db.executemany(f"INSERT INTO {table} VALUES (?, ?, ?, ?)",
                   zip(col.tolist(), row.tolist(), weights.tolist(), selected.astype(int).tolist()))
db.commit()

# Where a tool's category value goes in the grid: codes are their own index, texts are looked up.
column_index = {**{c: c for c in range(COLUMNS)}, **{t: c for c, t in enumerate(column_labels)}}
row_index = {**{r: r for r in range(ROWS)}, **{t: r for r, t in enumerate(row_labels)}}

def grid_of(items):
    grid = numpy.zeros(COLUMNS * ROWS)
    for (col, row), value in items:
        grid[column_index[col] * ROWS + row_index[row]] = value
    return grid

# Each peer gives, for a task, the tool's own call (the timed part) and how to read its answer
# into a grid (untimed).
def numpy_bincount(task):
    def run():
        cells = columns.astype(numpy.intp) * ROWS + rows
        wanted = weights if task.startswith("sum") else None
        if task.endswith("sel"):
            cells = cells[selected]
            wanted = None if wanted is None else wanted[selected]
        return numpy.bincount(cells, weights=wanted, minlength=COLUMNS * ROWS)
    return run, lambda cells: cells.astype(numpy.float64)

def pandas_crosstab(frame):
    def peer(task):
        def run():
            part = frame[frame["sel"]] if task.endswith("sel") else frame
            if task.startswith("sum"):
                return pandas.crosstab(part["col"], part["row"], values=part["w"], aggfunc="sum")
            return pandas.crosstab(part["col"], part["row"])
        return run, lambda table: grid_of(table.stack().items())
    return peer

def pandas_groupby(frame):
    def peer(task):
        def run():
            part = frame[frame["sel"]] if task.endswith("sel") else frame
            groups = part.groupby(["col", "row"])
            return groups["w"].sum() if task.startswith("sum") else groups.size()
        return run, lambda series: grid_of(series.items())
    return peer

def sqlite_group_by(table):
    def peer(task):
        measure = "SUM(w)" if task.startswith("sum") else "COUNT(*)"
        where = "WHERE sel = 1" if task.endswith("sel") else ""
        query = f"SELECT col, row, {measure} FROM {table} {where} GROUP BY col, row"
        def run():
            return db.execute(query).fetchall()
        return run, lambda found: grid_of(((col, row), value) for col, row, value in found)
    return peer

peers = [
    ("numpy bincount, int codes", numpy_bincount),
    ("pandas.crosstab, ints", pandas_crosstab(ints)),
    ("pandas.crosstab, texts", pandas_crosstab(texts)),
    ("pandas groupby, ints", pandas_groupby(ints)),
    ("pandas groupby, texts", pandas_groupby(texts)),
    ("sqlite GROUP BY, ints", sqlite_group_by("ints")),
    ("sqlite GROUP BY, texts", sqlite_group_by("texts")),
]

def check(name, task, grid, expected):
    if numpy.array_equal(grid, expected):
        return
    cell = int(numpy.flatnonzero(grid != expected)[0])
    sys.exit(f"crosstab-vs-tools: the peers DISAGREE: {name}, {task}: cell "
             f"({column_labels[cell // ROWS]}, {row_labels[cell % ROWS]}) is {grid[cell]}, "
             f"the plain loop's {expected[cell]}")

theirs = []
for name, peer in peers:
    best = []
    for t, task in enumerate(TASKS):
        run, read = peer(task)
        times = []
        for _ in range(RUNS):
            start = time.perf_counter()
            answer = run()
            times.append((time.perf_counter() - start) * 1000.0)
            check(name, task, read(answer), reference[t])
        best.append(min(times))
    theirs.append((name, best))

loop = ours[0][1]
print(f"{len(columns)} cases, {COLUMNS} x {ROWS} cells, {int(selected.sum())} selected; "
      f"best of {RUNS}, ms (ratio to the plain loop)")
print(f"{'':34}" + "".join(f" {task:>18}" for task in TASKS))
for name, times in ours + theirs:
    print(f"{name:34}" + "".join(f" {ms:10.1f} {ms / base:6.1f}x" for ms, base in zip(times, loop)))
print(agreed)
cell = 17 * ROWS + 42
print(f"the {len(peers)} tools agree with them on every cell: {int(reference[0].sum())} cases "
      f"({int(reference[1].sum())} selected), total weight {reference[2].sum():.4f} "
      f"({reference[3].sum():.4f} selected); cell (c017, r42): {reference[0][cell]:.0f} "
      f"({reference[1][cell]:.0f}), {reference[2][cell]:.4f} ({reference[3][cell]:.4f})")
PY
