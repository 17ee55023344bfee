#!/usr/bin/env bash
# Runs report_bench (and the daily backup's backup_reader_bench) of several
# builds in turn, one run of each report per start (--per-start), the builds' order turned
# round at every round, so that a change of the machine's load falls on all of
# them alike; then prints per report the median time of each build with its
# least and most, the tool's median beside it, the ratio of the medians of
# both and to the first build named, and the load the runs saw.
#
#     bench/compare.sh [options] label=build-folder ...
#       --rounds N         starts of each build (default 7)
#       --per-start N      runs of each report in one start (default 1: each
#                          run the first of its program, as after a start;
#                          more are the runs of one session)
#       --sizes "N ..."    sheet counts of report_bench (default "300000 1000000")
#       --media "M ..."    "folder" (an ordinary output folder) and/or "fat"
#                          (a FUSE FAT medium); default "folder fat"
#       --backup N         also the daily backup with nothing held at N sheets
#                          (BACKUP_BENCH_DATA kept beside the reports' data)
#       --no-reports       the backup only
#     REPORT_BENCH_DATA    where the data sets are made and kept (default bench-data)
#     BENCH_CPUS           the cores the runs are pinned to (default 6,7)
#     BENCH_OUT            the folder of the raw output (default bench-results/compare)
#
# Example, the working tree's build against an older release's:
#     bench/compare.sh --rounds 9 now=build ref=/work/wt-ref-76463af/build
set -euo pipefail

rounds=7
perStart=1
sizes="300000 1000000"
media="folder fat"
backup=""
reports=1
builds=()
while [ $# -gt 0 ]; do
  case $1 in
  --rounds) rounds=$2; shift 2 ;;
  --per-start) perStart=$2; shift 2 ;;
  --sizes) sizes=$2; shift 2 ;;
  --media) media=$2; shift 2 ;;
  --backup) backup=$2; shift 2 ;;
  --no-reports) reports=0; shift ;;
  *=*) builds+=("$1"); shift ;;
  *) echo "compare.sh: unknown argument $1" >&2; exit 2 ;;
  esac
done
[ ${#builds[@]} -gt 0 ] || { sed -n 2,24p "$0" >&2; exit 2; }

here=$(cd "$(dirname "$0")" && pwd)
data=$(realpath -m "${REPORT_BENCH_DATA:-bench-data}")
cpus=${BENCH_CPUS:-6,7}
out=$(realpath -m "${BENCH_OUT:-bench-results/compare}")
mkdir -p "$data" "$out"
raw=$out/runs.txt
: >"$raw"

# The builds in the order of the round: turned by one each round.
turned() {
  local r=$1 n=${#builds[@]} i
  for ((i = 0; i < n; i++)); do echo "${builds[$(((i + r) % n))]}"; done
}

if [ "$reports" = 1 ]; then
  for sheets in $sizes; do
    for medium in $media; do
      for ((r = 0; r < rounds; r++)); do
        for build in $(turned "$r"); do
          label=${build%%=*}
          folder=${build#*=}
          log=$out/report-$sheets-$medium-$label-$r.txt
          env REPORT_BENCH_DATA="$data" REPORT_BENCH_MEDIUM="$([ "$medium" = fat ] && echo fat || true)" \
            taskset -c "$cpus" "$here/xrun.sh" "$folder/bench/report_bench" --runs "$perStart" "$sheets" >"$log" 2>&1 || true
          # "  EU run 1: 371 ms, reference 266 ms; ..., load 1.02"
          sed -n 's/^  \([a-zA-Z-]*\) run [0-9]*: \([0-9]*\) ms, reference \([0-9]*\) ms;.*load \([0-9.]*\)$/\1 \2 \3 \4/p' "$log" |
            while read -r report ours tool load; do
              echo "report $sheets $medium $report $label $ours $tool $load" >>"$raw"
            done
          grep -h "unexpected answer" "$log" || true
          echo "$sheets $medium round $((r + 1)) $label: $(grep -c ' run 1:' "$log") reports, load $(cut -d' ' -f1 /proc/loadavg)"
        done
      done
    done
  done
fi

if [ -n "$backup" ]; then
  export BACKUP_BENCH_DATA="$data/backup"
  mkdir -p "$BACKUP_BENCH_DATA"
  for ((r = 0; r < rounds; r++)); do
    for build in $(turned "$r"); do
      label=${build%%=*}
      folder=${build#*=}
      log=$out/backup-$backup-$label-$r.txt
      env BACKUP_BENCH_ONLY=alone QT_QPA_PLATFORM=offscreen \
        taskset -c "$cpus" "$folder/bench/backup_reader_bench" "$backup" 1 >"$log" 2>&1 || true
      load=$(sed -n 's/.*load \([0-9.]*\).*/\1/p' "$log" | head -1)
      ms=$(sed -n 's/^  nothing held: *\([0-9.]*\) .*/\1/p' "$log" | head -1)
      [ -n "$ms" ] && echo "report $backup backup nothing-held $label $ms 0 ${load:-0}" >>"$raw"
      echo "backup $backup round $((r + 1)) $label: ${ms:-no figure} ms, load ${load:-?}"
    done
  done
fi

first=${builds[0]%%=*}
python3 - "$raw" "$first" <<'EOF'
import statistics, sys
from collections import defaultdict
runs = defaultdict(list)
for line in open(sys.argv[1]):
    _, sheets, medium, report, label, ours, tool, load = line.split()
    runs[(int(sheets), medium, report, label)].append((float(ours), float(tool), float(load)))
first = sys.argv[2]
print("\nmedian (least-most) ms of the runs; tool = the sqlite3 tool's reference; load = 1-minute load seen")
print(f"{'sheets':>8} {'medium':7} {'report':12} {'build':8} {'runs':>4} {'ours':>22} {'tool':>6} {'x tool':>7} {'x ' + first:>9} {'load':>10}")
for key in sorted(runs):
    sheets, medium, report, label = key
    r = runs[key]
    ours = [x[0] for x in r]
    tool = [x[1] for x in r]
    loads = [x[2] for x in r]
    base = runs.get((sheets, medium, report, first))
    against = statistics.median(ours) / statistics.median([x[0] for x in base]) if base else float('nan')
    ratio = statistics.median(ours) / statistics.median(tool) if statistics.median(tool) > 0 else float('nan')
    spread = f"{statistics.median(ours):.0f} ({min(ours):.0f}-{max(ours):.0f})"
    print(f"{sheets:>8} {medium:7} {report:12} {label:8} {len(r):>4} {spread:>22} {statistics.median(tool):>6.0f} "
          f"{ratio:>7.2f} {against:>9.2f} {min(loads):>4.1f}-{max(loads):<4.1f}")
EOF
