#!/bin/sh
# Runs one Qt Test program for CTest and passes its output and exit code on,
# except that a program whose cases all passed or were skipped, with at least
# one skipped ("SKIP   :" lines), exits with 77: CTest's SKIP_RETURN_CODE, so
# that a skipped case shows as skipped and never as a pass. A failure stays a
# failure whatever else was skipped.
#
# The output goes on to CTest as the program writes it, never kept back until
# it ends: a program that CTest ends at its time limit (which kills it and
# this script with it) still shows everything it printed, so where it stood
# can be told. tee passes each line on and gives a copy to awk, which looks
# for skips and the exit code (the output's last line); no file is kept
# aside, so such a kill leaves none behind.
#
# The program runs in a session and process group of its own (setsid), with
# everything it starts: when this script is told to end (TERM, INT or HUP:
# an interrupted CTest, a CI run that gives up), the whole group is told to
# end, and killed if it has not after a while. Whatever the program left
# beside its group (a FUSE server) its reaper ends (mountnamespace.h).
#   RunQtTest.sh <test program> [arguments...]
marker='RunQtTest.sh: the program exited with'
export marker
ended=
trap 'ended=1' TERM INT HUP
setsid sh -c '
    {
        {
            "$@" 2>&1
            echo "$marker $?"
        } | tee /dev/fd/4 4>&1 >&3 | LC_ALL=C awk -v marker="$marker" '\''
            {
                at = index($0, marker)
                if (at > 0) { # after a last line without its line end too
                    status = substr($0, at + length(marker) + 1) + 0
                    exited = 1
                } else if ($0 ~ /^SKIP   :/) {
                    skipped = 1
                }
            }
            END {
                if (!exited)
                    exit 1 # the program was ended from outside
                if (status == 0 && skipped)
                    exit 77
                # Qt Test exits with the number of failed cases: 77 of them is no skip.
                if (status == 77)
                    exit 1
                exit status
            }'\''
    } 3>&1' sh "$@" &
group=$!
wait "$group"
status=$?
if [ -n "$ended" ]; then
    kill -TERM "-$group" 2>/dev/null
    tries=0
    while kill -0 "-$group" 2>/dev/null && [ "$tries" -lt 100 ]; do
        sleep 0.1
        tries=$((tries + 1))
    done
    kill -KILL "-$group" 2>/dev/null
    exit 1
fi
exit "$status"
