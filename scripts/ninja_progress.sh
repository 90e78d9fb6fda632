#!/usr/bin/env bash
# Reads ninja's output and prints a line at each tenth of a build's steps ("  10% (n of m steps)"),
# for builds of 20 steps or more; a count that starts again (ninja runs again after regenerating the
# build files) starts the tenths again. scripts/run.sh and scripts/test.sh keep ninja's own lines in
# their logs and show these on the terminal.
# Each line is printed as soon as ninja's line arrives: bash's read takes a pipe a byte at a time and
# stops at the end of the line, where an awk may wait for a block of input to fill (Debian's mawk
# does on a pipe, and shows nothing until the build ends).
set -u
last=0 shown=0
while IFS= read -r line || [ -n "$line" ]; do
    [[ "$line" =~ ^\[([0-9]+)/([0-9]+)\] ]] || continue
    n=$((10#${BASH_REMATCH[1]})) m=$((10#${BASH_REMATCH[2]}))
    [ "$n" -ge "$last" ] || shown=0
    last=$n
    if [ "$m" -ge 20 ] && [ $((n * 10)) -ge $(((shown + 1) * m)) ] && [ "$shown" -lt 10 ]; then
        while [ $((n * 10)) -ge $(((shown + 1) * m)) ] && [ "$shown" -lt 10 ]; do
            shown=$((shown + 1))
        done
        printf '  %d%% (%d of %d steps)\n' $((shown * 10)) "$n" "$m"
    fi
done
