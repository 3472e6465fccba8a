#!/usr/bin/env bash
# Rebuilds the sample data of examples/data from the npm package vega-datasets (BSD-3-Clause,
# https://github.com/vega/vega-datasets): cars.csv from cars.json, weather.csv as it is,
# penguins.csv from penguins.json, and stocks.csv from stocks.csv with its dates written as
# yyyy-mm-dd and each company's sector added, for the time table's groups. Needs npm and python3; the CSV files are kept in the
# repository, so running the examples never needs this script.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
version=2.11.0
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

(cd "$work" && npm pack "vega-datasets@$version" --silent >/dev/null && tar xzf "vega-datasets-$version.tgz")
data="$work/package/data"

python3 - "$data" "$here" <<'PY'
import csv, json, sys, os
data, out = sys.argv[1], sys.argv[2]

def records_to_csv(name, target):
    with open(os.path.join(data, name), encoding="utf-8") as f:
        records = json.load(f)
    fields = []
    for r in records:
        for k in r:
            if k not in fields:
                fields.append(k)
    with open(os.path.join(out, target), "w", newline="", encoding="utf-8") as f:
        w = csv.writer(f, lineterminator="\n")
        w.writerow(fields)
        for r in records:
            w.writerow(["" if r.get(k) is None else r[k] for k in fields])

records_to_csv("cars.json", "cars.csv")
records_to_csv("penguins.json", "penguins.csv")

from datetime import datetime
sectors = {"MSFT": "software", "GOOG": "software", "IBM": "hardware", "AAPL": "hardware",
           "AMZN": "retail"}
with open(os.path.join(data, "stocks.csv"), encoding="utf-8") as f, \
        open(os.path.join(out, "stocks.csv"), "w", newline="", encoding="utf-8") as g:
    w = csv.writer(g, lineterminator="\n")
    w.writerow(["symbol", "sector", "date", "price"])
    for row in csv.DictReader(f):
        day = datetime.strptime(row["date"], "%b %d %Y").strftime("%Y-%m-%d")
        w.writerow([row["symbol"], sectors[row["symbol"]], day, row["price"]])
PY
cp "$data/weather.csv" "$here/weather.csv"
echo "examples/data: cars.csv, penguins.csv, stocks.csv, weather.csv from vega-datasets $version"
