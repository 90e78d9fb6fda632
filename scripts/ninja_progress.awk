# Reads ninja's output and prints a line at each tenth of a build's steps ("  10% (n of m steps)"),
# for builds of 20 steps or more; a count that starts again (ninja runs again after regenerating the
# build files) starts the tenths again. scripts/run.sh and scripts/test.sh keep ninja's own lines in
# their logs and show these on the terminal.
match($0, /^\[[0-9]+\/[0-9]+\]/) {
    split(substr($0, 2, RLENGTH - 2), n, "/")
    if (n[1] < last) shown = 0
    last = n[1]
    if (n[2] >= 20 && n[1] * 10 >= (shown + 1) * n[2] && shown < 10) {
        while (n[1] * 10 >= (shown + 1) * n[2] && shown < 10)
            shown++
        printf "  %d%% (%d of %d steps)\n", shown * 10, n[1], n[2]
        fflush()
    }
}
