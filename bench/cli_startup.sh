#!/usr/bin/env bash
# Wall time of one tavry call, start-up included, on a full snapshot (300 processes), beside
# `cat` of the same file as the floor that any reader of the file pays. Goal: under 5 ms.
# Uses hyperfine (scripts/packages); falls back to a plain loop without it.
#   bash bench/cli_startup.sh            (builds first through scripts/build.sh)
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
bash "$top/scripts/build.sh" >/dev/null
build="$top/build"

data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
mkdir -p "$data/Vellicor"
"$build/bench/bench_snapshot" "$data/Vellicor/snapshot.json"
export XDG_DATA_HOME="$data"
file="$data/Vellicor/snapshot.json"
tavry="$build/bin/tavry-cli"
echo "snapshot: $(stat -c %s "$file") bytes, $(grep -o '"pid":' "$file" | wc -l) pid fields"

if command -v hyperfine >/dev/null; then
    hyperfine -N --warmup 20 --runs 300 --style basic \
        "cat $file" "$tavry --json" "$tavry apps" "$tavry" 2>&1 |
        grep -E 'Benchmark|Time \(mean'
else
    runs=300
    for cmd in "cat $file" "$tavry --json" "$tavry apps" "$tavry"; do
        start=$(date +%s%N)
        for ((i = 0; i < runs; i++)); do $cmd >/dev/null; done
        end=$(date +%s%N)
        echo "$cmd: $(( (end - start) / runs / 1000 )) us per call (loop of $runs)"
    done
fi

# Instruction counts do not depend on what else the machine is doing.
if command -v valgrind >/dev/null; then
    echo "instructions per call (callgrind):"
    for cmd in "cat $file" "$tavry help" "$tavry --json" "$tavry apps" "$tavry"; do
        count=$(valgrind --tool=callgrind --callgrind-out-file=/dev/null $cmd 2>&1 >/dev/null |
            sed -n 's/.*refs: *//p')
        echo "  $count  $cmd"
    done
fi
