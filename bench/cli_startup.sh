#!/usr/bin/env bash
# Wall time of one call of each small program, start-up included, on a full snapshot (300
# processes), beside `cat` of the same file as the floor that any reader of the file pays.
# Goal: each of `tavry`, `tavry --json`, `tavry apps` and `tavry-mcp` answering `initialize`
# within 1.5 times that floor. Prints each command's median time and its ratio to `cat`, then
# the instructions of each call (callgrind), which do not depend on what else the machine does.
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
mcp="$build/bin/tavry-mcp"
init="$data/initialize.jsonl"
echo '{"jsonrpc":"2.0","id":1,"method":"initialize","params":{"protocolVersion":"2025-06-18","capabilities":{},"clientInfo":{"name":"bench","version":"1"}}}' >"$init"
echo "snapshot: $(stat -c %s "$file") bytes, $(grep -o '"pid":' "$file" | wc -l) pid fields"

# Each call is started straight (no shell) with its standard input from a file, as a user's
# shell or an AI app starts it; the floor first, then the calls in turn, round after round, so
# that a change in the machine's load touches them all alike.
commands=("$(command -v cat) $file" "$tavry" "$tavry --json" "$tavry apps" "$mcp")
inputs=(/dev/null /dev/null /dev/null /dev/null "$init")
names=("cat" "tavry" "tavry --json" "tavry apps" "tavry-mcp initialize")

python3 - "${#commands[@]}" "${commands[@]}" "${inputs[@]}" "${names[@]}" <<'PY'
import os, statistics, sys, time
n = int(sys.argv[1])
commands = [c.split() for c in sys.argv[2:2 + n]]
inputs = sys.argv[2 + n:2 + 2 * n]
names = sys.argv[2 + 2 * n:2 + 3 * n]
null = os.open(os.devnull, os.O_WRONLY)

def run(i):
    fd = os.open(inputs[i], os.O_RDONLY)
    start = time.perf_counter_ns()
    pid = os.posix_spawn(commands[i][0], commands[i], os.environ,
                         file_actions=[(os.POSIX_SPAWN_DUP2, fd, 0), (os.POSIX_SPAWN_DUP2, null, 1)])
    os.waitpid(pid, 0)
    elapsed = time.perf_counter_ns() - start
    os.close(fd)
    return elapsed / 1000

times = [[] for _ in range(n)]
for round in range(320):
    for i in range(n):
        t = run(i)
        if round >= 20:
            times[i].append(t)
floor = statistics.median(times[0])
print("wall time per call (median of 300; least in brackets), and its ratio to cat (goal: at most 1.5):")
for i in range(n):
    t = statistics.median(times[i])
    print(f"  {t:8.0f} us ({min(times[i]):6.0f})  {t / floor:5.2f}x  {names[i]}")
PY

# Instruction counts do not depend on what else the machine is doing.
if command -v valgrind >/dev/null; then
    echo "instructions per call (callgrind):"
    for i in "${!names[@]}"; do
        count=$(valgrind --tool=callgrind --callgrind-out-file=/dev/null ${commands[$i]} \
            <"${inputs[$i]}" 2>&1 >/dev/null | sed -n 's/.*refs: *//p')
        echo "  $count  ${names[$i]}"
    done
    count=$(valgrind --tool=callgrind --callgrind-out-file=/dev/null "$tavry" help 2>&1 >/dev/null |
        sed -n 's/.*refs: *//p')
    echo "  $count  tavry help (start-up alone)"
fi
