# Sourced by the footprint benchmarks after they set `top` (the checkout): their first two
# arguments (the run's length in seconds, 60 unless given, and the build folder), the built app,
# and the readers of the clock and of processor time they report with.

seconds=${1:-60}
build=${2:-$top/build}
app=$build/app/vellicor
[[ -x $app ]] || { echo "no $app: build first (bash scripts/build.sh)" >&2; exit 1; }
(( seconds > 10 )) || { echo "run for more than 10 seconds" >&2; exit 1; }

# Ends the benchmark unless every tool named is installed.
need_tools() {
    local tool
    for tool in "$@"; do
        command -v "$tool" >/dev/null || { echo "$tool is missing (scripts/packages)" >&2; exit 1; }
    done
}

ticks=$(getconf CLK_TCK)
now() { date +%s.%N; }
# utime + stime of process $1, in clock ticks (fields 14 and 15 after the name).
cputicks() { sed 's/.*) //' "/proc/$1/stat" | awk '{print $12 + $13}'; }
# Per thread of the app ($pid): id, name, user + system ticks.
# A thread that ends while it is read (one of Qt's pooled painting threads) is left out rather
# than ending the run.
threadticks() {
    local task comm stat
    for task in /proc/$pid/task/*; do
        comm=$(tr ' ' _ <"$task/comm" 2>/dev/null) || continue
        stat=$(cat "$task/stat" 2>/dev/null) || continue
        printf '%s %s ' "${task##*/}" "$comm"
        sed 's/.*) //' <<<"$stat" | awk '{print $12 + $13}'
    done
}
# Each thread's share of one core between two threadticks files $1 and $2, taken at times $3
# and $4; threads that used none are left out.
report_threads() {
    echo "  per thread, after start-up (% of one core; threads that used none left out):"
    awk -v hz="$ticks" -v span="$(awk -v a="$3" -v b="$4" 'BEGIN { print b - a }')" '
        NR == FNR { before[$1] = $3; next }
        { used = $3 - before[$1]; if (used > 0) printf "    %-16s %6.3f %%\n", $2, 100 * used / hz / span }
    ' "$1" "$2"
}
