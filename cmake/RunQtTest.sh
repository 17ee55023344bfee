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
#   RunQtTest.sh <test program> [arguments...]
marker='RunQtTest.sh: the program exited with'
{
    {
        "$@" 2>&1
        echo "$marker $?"
    } | tee /dev/fd/4 4>&1 >&3 | LC_ALL=C awk -v marker="$marker" '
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
        }'
} 3>&1
