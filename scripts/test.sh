#!/usr/bin/env bash
# Builds and runs every test: the main job's script on a made-up build (tests/scripts), a Debug build
# (JUCE assertions and leak reports fail a test), the same with AddressSanitizer and
# UndefinedBehaviorSanitizer, and the concurrency tests with ThreadSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/deps.sh tests

# The main job's folder handling, on a made-up build: about 45 s on 8 cores with little else running,
# two to three minutes on a loaded machine; so before the long builds.
echo "=== scripts: run.sh on a made-up build"
bash tests/scripts/run_sh_test.sh

jobs=$(nproc)
root="${TIZZO_TEST_BUILD_DIR:-build-tests}"

# TIZZO_TEST_DISPLAY=1 runs the suite on its own Xvfb display, so that the tests of real windows run;
# there one that finds no window fails (TIZZO_EXPECT_DISPLAY=1). Any other suite runs without a
# display. Neither ever opens a window on the user's display.
run_suite() {
    local name="$1"; shift
    local dir="$root/$name"
    echo "=== $name: configure and build"
    cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Debug "$@" >"$dir.configure.log" 2>&1 \
        || { mkdir -p "$dir"; cat "$dir.configure.log"; return 1; }
    # Ninja's own lines go to the log; a line on the terminal at each tenth of the steps.
    ninja -C "$dir" -j "$jobs" 2>&1 | tee "$dir.build.log" | bash scripts/ninja_progress.sh \
        || { tail -n 80 "$dir.build.log"; return 1; }
    echo "=== $name: test"
    if [ "${TIZZO_TEST_DISPLAY:-0}" = 1 ]; then
        xvfb-run -a -s "-screen 0 4200x2800x24" env TIZZO_EXPECT_DISPLAY=1 \
            ctest --test-dir "$dir" -j "$jobs" --output-on-failure
    else
        env -u DISPLAY ctest --test-dir "$dir" -j "$jobs" --output-on-failure
    fi
}

# With TIZZO_TEST_PRUNE=1 (CI sets it) a suite's build is removed once it passed, keeping its logs and
# screenshots: three sanitized builds side by side need more disk than a CI machine may have.
prune_suite() {
    [ "${TIZZO_TEST_PRUNE:-0}" = 1 ] || return 0
    find "$root/$1" -mindepth 1 -maxdepth 1 ! -name screenshots -exec rm -rf {} +
    echo "=== $1: build removed ($(du -sh "$root" | cut -f1) left in $root)"
}

mkdir -p "$root"
echo "=== disk: $(df -h . | tail -n 1)"

# The Debug suite also opens real windows (the Standalone's limits, the window's smoke tests).
TIZZO_TEST_DISPLAY=1 run_suite debug

# Pictures of the window (main page and slot page, desktop and compact, scales 1 and 2) for review,
# kept with the build: build-tests/debug/screenshots. What ninja and the tool print goes to the log.
echo "=== debug: screenshots"
ninja -C "$root/debug" screenshots >"$root/debug.screenshots.log" 2>&1 \
    || { tail -n 80 "$root/debug.screenshots.log"; exit 1; }
echo "  saved in $root/debug/screenshots"
prune_suite debug

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1"
export LSAN_OPTIONS="suppressions=$PWD/tests/support/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
# The real windows too: their popups, backdrops and teardown are where lifetimes go wrong.
TIZZO_TEST_DISPLAY=1 run_suite asan -DTIZZO_SANITIZE=address,undefined
prune_suite asan
unset ASAN_OPTIONS LSAN_OPTIONS UBSAN_OPTIONS

# No test of real windows is a concurrency test (none is built here), so no display.
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1"
run_suite tsan -DTIZZO_SANITIZE=thread -DTIZZO_BUILD_PLUGIN=OFF
prune_suite tsan
unset TSAN_OPTIONS

echo "all suites passed"
