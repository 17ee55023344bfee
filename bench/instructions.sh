#!/usr/bin/env bash
# Counts the instructions of the weekly sick-pay report's or the EU report's
# runs under callgrind, for several builds on one data set: the run function
# on the window's thread (what the window's progress and closing callbacks
# paint left out, as it depends on how often the window is let paint), per
# run. A count does not change with the machine's load, as a time does;
# valgrind's processor has no SHA instructions, so a sum costs there many
# times what it costs on the machine.
#
#     bench/instructions.sh SICKPAY|EU sheets label=build-folder ...
#     REPORT_BENCH_DATA   the data sets (a copy: the runs change its files)
#     BENCH_RUNS          runs of each build (default 3 for SICKPAY, 1 for EU)
set -euo pipefail
[ $# -ge 3 ] || { sed -n 2,12p "$0" >&2; exit 2; }
report=$1
sheets=$2
shift 2
here=$(cd "$(dirname "$0")" && pwd)
case $report in
SICKPAY) function='lum::sickpay::runReport' runs=${BENCH_RUNS:-3} ;;
EU) function='lum::fundreport::runEuReport' runs=${BENCH_RUNS:-1} ;;
*) echo "instructions.sh: SICKPAY or EU" >&2; exit 2 ;;
esac
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
for build in "$@"; do
  label=${build%%=*}
  folder=${build#*=}
  env REPORT_BENCH_ONLY="$report" "$here/xrun.sh" valgrind --tool=callgrind --separate-threads=yes \
    --collect-atstart=no --toggle-collect="$function*" --callgrind-out-file="$out/$label.%p" \
    "$folder/bench/report_bench" --runs "$runs" "$sheets" >"$out/$label.log" 2>&1 || true
  for file in "$out/$label".*; do
    case $file in *.log) continue ;; esac
    grep -q '^summary: [1-9]' "$file" || grep -q '^totals: [1-9]' "$file" || continue
    callgrind_annotate --inclusive=yes --threshold=100 "$file" 2>/dev/null |
      python3 -c '
import re, sys
label, function, runs = sys.argv[1], sys.argv[2], int(sys.argv[3])
total = 0
callbacks = {}
for line in sys.stdin:
    m = re.match(r"\s*([\d,]+) \([^)]*\)\s+(.*)$", line)
    if not m:
        continue
    count, where = int(m.group(1).replace(",", "")), m.group(2)
    name = where.split(":", 1)[1] if ":" in where else where
    if name.startswith(function + "(") and total == 0:
        total = count
    # The window callbacks the run calls (progress, delivering): one entry
    # per lambda, however many lines callgrind gives it.
    c = re.search(r"_Function_handler<void \([^)]*\), (lum::\w+::\w+::\w+\(\)::\{lambda[^}]*\})>::_M_invoke", name)
    if c:
        callbacks[c.group(1)] = max(callbacks.get(c.group(1), 0), count)
window = sum(callbacks.values())
print(f"{label:10} {runs} run(s): {total:>15,} in the run function, {window:>15,} in the window callbacks, "
      f"{(total - window) // runs:>15,} per run without them")
' "$label" "$function" "$runs"
  done
done
