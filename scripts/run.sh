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
case "${1:-}" in
  --empty) folder="$root/empty-install"; init=() ;;
  --folder) folder=$(realpath -m "${2:?--folder needs a folder}"); init=() ;;
  "") ;;
  *) echo "usage: $0 [--empty | --folder DIR]" >&2; exit 2 ;;
esac

bash "$root/scripts/install-deps.sh"
cmake -S "$root" -B "$root/build" -G Ninja >/dev/null
cmake --build "$root/build" --target lumaren

if [ ! -f "$folder/lumdata.mdb" ]; then
  "$root/build/app/lumaren" --init-folder "$folder" "${init[@]}"
fi
cd "$folder"
exec "$root/build/app/lumaren"
