#!/usr/bin/env bash
# Installs the Debian 12 packages the build, the tests and the main job need (run as root).
set -euo pipefail

packages=(
    build-essential cmake ninja-build ccache pkg-config clang libclang-rt-14-dev
    juce-modules-source juce-tools
    libgtest-dev libgmock-dev libbenchmark-dev libfftw3-dev
    libasound2-dev libfreetype-dev libfontconfig1-dev libx11-dev libxrandr-dev
    libxinerama-dev libxcursor-dev libxext-dev libxcomposite-dev libgl-dev libcurl4-openssl-dev
    libgtk-3-dev lv2-dev
    sox xvfb xauth python3
)

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

# Another apt or dpkg may hold the package manager's locks for a while (a freshly booted machine runs
# its updates): wait for it, saying so, instead of failing. apt waits for dpkg's own lock by itself
# (DPkg::Lock::Timeout) but not for the lock of its package lists.
apt_get() {
    local out waited=0 limit="${TIZZO_APT_LOCK_WAIT:-1800}"
    while :; do
        if out=$(apt-get -o DPkg::Lock::Timeout=30 "$@" 2>&1); then
            return 0
        fi
        if ! grep -qiE "could not get lock|unable to acquire|unable to lock" <<<"$out"; then
            printf '%s\n' "$out" >&2
            return 1
        fi
        if [ "$waited" -ge "$limit" ]; then
            printf '%s\n' "$out" >&2
            echo "another package manager still holds its lock after ${waited} s; try again when it is done" >&2
            return 1
        fi
        [ "$waited" -eq 0 ] && echo "another package manager is running (it holds its lock): waiting for it to finish..."
        sleep 10
        waited=$((waited + 10))
    done
}

if [ "${#missing[@]}" -gt 0 ]; then
    echo "installing: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    apt_get update -qq
    apt_get install -y -qq --no-install-recommends "${missing[@]}"
fi
