#!/bin/sh
# Runs one Qt Test program for CTest and passes its output and exit code on,
# except that a program whose cases all passed or were skipped, with at least
# one skipped ("SKIP   :" lines), exits with 77: CTest's SKIP_RETURN_CODE, so
# that a skipped case shows as skipped and never as a pass. A failure stays a
# failure whatever else was skipped.
#   RunQtTest.sh <test program> [arguments...]
out=$(mktemp) || exit 1
trap 'rm -f "$out"' EXIT
"$@" >"$out" 2>&1
status=$?
cat "$out"
if [ "$status" -eq 0 ] && grep -q '^SKIP   :' "$out"; then
    exit 77
fi
# Qt Test exits with the number of failed cases: 77 of them is no skip.
[ "$status" -eq 77 ] && exit 1
exit "$status"
