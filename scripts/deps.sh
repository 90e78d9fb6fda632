#!/usr/bin/env bash
# Installs the Debian 12 packages that are missing (run as root): those the main job's Release build
# needs, and with the argument "tests" also those the test builds and their tools need.
#   bash scripts/deps.sh [tests]
# TIZZO_APT_LOCK_WAIT: how many seconds in all to wait for another package manager that holds apt's or
# dpkg's lock (1800 by default; 0 does not wait).
set -euo pipefail

build_packages=(
    build-essential cmake ninja-build ccache pkg-config
    juce-modules-source juce-tools libfftw3-dev
    libasound2-dev libfreetype-dev libfontconfig1-dev libx11-dev libxcb1-dev libx11-xcb1 libxcb-xinput-dev libxrandr-dev
    libxinerama-dev libxcursor-dev libxext-dev libxcomposite-dev libgl-dev libcurl4-openssl-dev
    libgtk-3-dev lv2-dev
)
# The tests' builds and runs need these too: GoogleTest, the sanitizers' runtimes, the benchmark
# library (the tools build their benchmarks only where it is found), the X server and the keyboard
# extension the window tests run on.
test_packages=(
    clang libclang-rt-14-dev libgtest-dev libgmock-dev libbenchmark-dev
    sox xvfb xauth libxtst6 python3
)

case "${1:-}" in
    "") packages=("${build_packages[@]}") ;;
    tests) packages=("${build_packages[@]}" "${test_packages[@]}") ;;
    *)
        echo "usage: bash scripts/deps.sh [tests]" >&2
        exit 2
        ;;
esac

lock_wait="${TIZZO_APT_LOCK_WAIT:-1800}"
if ! [[ "$lock_wait" =~ ^[0-9]{1,9}$ ]]; then
    echo "TIZZO_APT_LOCK_WAIT must be a whole number of seconds (0 to 999999999), not \"$lock_wait\"" >&2
    exit 2
fi
lock_wait=$((10#$lock_wait))

# Prints package names a few to a line, indented by the given prefix (at most 8 spaces), so that no
# line reaches 100 characters, even with a " \" after it.
list_packages() {
    local indent="$1"
    shift
    printf '%s ' "$@" | fmt -w 88 | sed "s/ *\$//; s/^/$indent/"
}

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ "${#missing[@]}" -eq 0 ] && exit 0

# Only root may install; apt would say so in words that read much like a held lock.
if [ "$(id -u)" -ne 0 ]; then
    echo "these packages are missing and only root can install them:" >&2
    list_packages "    " "${missing[@]}" >&2
    echo "run the script again as root, or have root install them first:" >&2
    echo "    apt-get install --no-install-recommends \\" >&2
    list_packages "        " "${missing[@]}" | sed '$!s/$/ \\/' >&2
    exit 1
fi

# Another apt or dpkg may hold the package manager's locks for a while (a freshly booted machine runs
# its updates): wait for it, saying so, instead of failing. apt waits for dpkg's own lock by itself
# (DPkg::Lock::Timeout) but not for the lock of its package lists. Every second spent on a held lock,
# apt's own waiting included, comes out of one budget, read from the clock.
lock_wait_left=$lock_wait
told_waiting=0
apt_get() {
    local out started nap apt_timeout
    while :; do
        apt_timeout=$((lock_wait_left < 0 ? 0 : lock_wait_left < 30 ? lock_wait_left : 30))
        started=$SECONDS
        if out=$(apt-get -o "DPkg::Lock::Timeout=$apt_timeout" "$@" 2>&1); then
            return 0
        fi
        # A lock apt may not even open (not root, a read-only system) will not come free by waiting.
        if grep -qiE "permission denied|are you root" <<<"$out" \
            || ! grep -qiE "could not get lock|unable to acquire|unable to lock" <<<"$out"; then
            printf '%s\n' "$out" >&2
            return 1
        fi
        lock_wait_left=$((lock_wait_left - (SECONDS - started)))
        if [ "$lock_wait_left" -le 0 ]; then
            printf '%s\n' "$out" >&2
            echo "another package manager still holds its lock after ${lock_wait} s; try again when it is done" >&2
            return 1
        fi
        if [ "$told_waiting" -eq 0 ]; then
            echo "another package manager is running (it holds its lock): waiting up to ${lock_wait} s for it to finish..."
            told_waiting=1
        fi
        nap=$((lock_wait_left < 10 ? lock_wait_left : 10))
        started=$SECONDS
        sleep "$nap"
        lock_wait_left=$((lock_wait_left - (SECONDS - started)))
    done
}

# apt's own output is kept back (it is shown when apt fails), so say what it is doing meanwhile.
echo "missing Debian packages (${#missing[@]}):"
list_packages "    " "${missing[@]}"
export DEBIAN_FRONTEND=noninteractive
echo "updating apt's package lists (apt-get update)..."
apt_get update -qq
echo "downloading and installing the packages (apt-get install); this takes a few minutes..."
apt_get install -y -qq --no-install-recommends "${missing[@]}"
echo "the packages are installed"
