#!/usr/bin/env bash
# Installs what Lumaren needs, builds it, prepares a working folder and starts
# the program in it.
#   scripts/run.sh                 the demo folder demo/, made from the sample data on first use
#   scripts/run.sh --empty         a fresh, empty installation in empty-install/ (first-start questions)
#   scripts/run.sh --folder DIR    any working folder (made empty when it holds no databases)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

folder="$root/demo"
init=(--sample)
own=1
case "${1:-}" in
  --empty) folder="$root/empty-install"; init=() ;;
  --folder) folder=$(realpath -m "${2:?--folder needs a folder}"); init=(); own=0 ;;
  "") ;;
  *) echo "usage: $0 [--empty | --folder DIR]" >&2; exit 2 ;;
esac

bash "$root/scripts/install-deps.sh"
cmake -S "$root" -B "$root/build" -G Ninja >/dev/null
# lumaren_hu: the collation for the sqlite3 tool (build/data/libhu.so, see the README)
cmake --build "$root/build" --target lumaren lumaren_hu

# Our own folders are completed when an earlier set-up was interrupted (a
# complete folder is left alone); another folder is only made when it holds
# no databases, as the program never creates a missing database by itself.
if [ "$own" = 1 ] || [ ! -f "$folder/lumdata.mdb" ]; then
  "$root/build/app/lumaren" --init-folder "$folder" "${init[@]}"
fi
cd "$folder"
exec "$root/build/app/lumaren"
