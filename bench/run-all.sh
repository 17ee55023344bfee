#!/bin/sh
# Builds the benchmark programs, then runs every benchmark at 100,000 and at
# 1,000,000 sheets (five intervention lines and a fifth as many patients per
# sheet); each program makes its own data set in a temporary folder and prints
# its figures beside the sqlite3 tool's. The output of each run is kept in
# bench-results/<sheets>/<program>.txt as well.
#
#     bench/run-all.sh [build folder] [sheet counts ...]
set -eu

build=${1:-build}
[ $# -gt 0 ] && shift
sizes=${*:-"100000 1000000"}
results=bench-results

cmake --build "$build" -j4 --target lumaren_hu print_bench sheet_bench collation_bench grid_bench report_bench \
    stats_bench search_bench exchange_bench backup_reader_bench sheet_memory_bench

run() {
    name=$1
    shift
    echo "== $name $*"
    case $name in
    # They time what their real window paints: on a display of their own.
    stats_bench | report_bench) "$(dirname "$0")/xrun.sh" "$build/bench/$name" "$@" | tee "$out/$name.txt" ;;
    *) QT_QPA_PLATFORM=offscreen "$build/bench/$name" "$@" | tee "$out/$name.txt" ;;
    esac
    echo
}

for sheets in $sizes; do
    out=$results/$sheets
    mkdir -p "$out"
    patients=$((sheets / 5))
    echo "######## $sheets sheets"
    run grid_bench "$sheets" 5 "$patients"
    run sheet_bench "$sheets" "$patients"
    run search_bench "$sheets" "$patients"
    run collation_bench "$sheets" 5
    run report_bench "$sheets"
    run stats_bench "$sheets" 5
    run exchange_bench 30000 "$sheets"
done
# None depends on the size of the data set.
out=$results
run print_bench 20000
run sheet_memory_bench 2000
run backup_reader_bench 300000 3
