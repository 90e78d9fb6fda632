#!/usr/bin/env bash
# The main job: installs what the build needs, builds the plug-in in Release, installs the VST3, the LV2
# and the data folders (instrument archives), and renders a demo through the installed VST3.
# The configure and build output goes to <build>/build.log; on a failure its first errors and its
# end are shown.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/deps.sh

build="${TIZZO_BUILD_DIR:-build-release}"
mkdir -p "$build"
log="$(cd "$build" && pwd)/build.log"
jobs="$(nproc)"
: >"$log"

# Prints its input with the checkout's path left out of file names and each line cut to 100
# characters: characters, not bytes, as the compiler's quotes are UTF-8 (bash counts characters
# under a UTF-8 locale; C.UTF-8 comes with Debian's libc).
shorten() (
    export LC_ALL=C.UTF-8
    local line
    while IFS= read -r line || [ -n "$line" ]; do
        line="${line//"$PWD/"/}"
        [ "${#line}" -le 100 ] || line="${line:0:96} ..."
        printf '%s\n' "$line"
    done
)

# Shows the first errors in the log (each with the two lines before it and the three after it), then
# what follows them up to the end of the log, at most a few lines; ninja's progress lines and the
# compile commands it prints after FAILED are left out. Says where the whole log is and exits with the
# failed step's status.
failed() {
    local step="$1" status="$2" shown errors last=0 total end=30
    echo "$step failed (exit status $status)" >&2
    shown="$(sed -e '/^FAILED: /{n;d;}' -e '/^\[[0-9]*\/[0-9]*\] /d' "$log")"
    errors="$(grep -n -E -B 2 -A 3 -m 3 'error:|^CMake Error|undefined reference' <<<"$shown" \
        | head -n 20 || true)"
    if [ -n "$errors" ]; then
        echo "the first errors in the log:" >&2
        sed -E 's/^[0-9]+[-:]//' <<<"$errors" | shorten >&2
        last="$(grep -o -E '^[0-9]+' <<<"$errors" | tail -n 1)"
        end=6
    fi
    total="$(wc -l <<<"$shown")"
    if [ -n "$shown" ] && [ "$total" -gt "$last" ]; then
        echo "the end of the log:" >&2
        tail -n +"$((last + 1))" <<<"$shown" | tail -n "$end" | shorten >&2
    fi
    echo "the whole log: $log" >&2
    exit "$status"
}

echo "configuring the Release build in $build (log: $log)"
status=0
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTIZZO_BUILD_TESTS=OFF >>"$log" 2>&1 || status=$?
[ "$status" -eq 0 ] || failed "configuring" "$status"

# Ninja's own lines go to the log; a line on the terminal at each quarter of the steps.
echo "building with $jobs jobs"
set +e
ninja -C "$build" -j "$jobs" 2>&1 | tee -a "$log" | awk '
    match($0, /^\[[0-9]+\/[0-9]+\]/) {
        split(substr($0, 2, RLENGTH - 2), n, "/")
        if (n[1] < last) shown = 0
        last = n[1]
        if (n[2] >= 20 && n[1] * 4 >= (shown + 1) * n[2] && shown < 4) {
            while (n[1] * 4 >= (shown + 1) * n[2] && shown < 4)
                shown++
            printf "  %d%% (%d of %d steps)\n", shown * 25, n[1], n[2]
            fflush()
        }
    }'
status=${PIPESTATUS[0]}
set -e
[ "$status" -eq 0 ] || failed "building" "$status"
warnings=$(grep -c "warning:" "$log" || true)
if [ "$warnings" -gt 0 ]; then
    echo "built, with $warnings compiler warning lines (see $log)"
else
    echo "built"
fi

artefacts="$build/TizzoPlugin_artefacts/Release"
vst3_dir="${TIZZO_VST3_DIR:-/usr/local/lib/vst3}"
lv2_dir="${TIZZO_LV2_DIR:-/usr/local/lib/lv2}"
shared="${TIZZO_SHARED_DATA_DIR:-/opt/Qvorholm/Tizzo}"

mkdir -p "$vst3_dir" "$lv2_dir" "$shared"
rm -rf "$vst3_dir/Tizzo.vst3" "$lv2_dir/Tizzo.lv2"
cp -r "$artefacts/VST3/Tizzo.vst3" "$vst3_dir/"
cp -r "$artefacts/LV2/Tizzo.lv2" "$lv2_dir/"
install -m 755 "$artefacts/Standalone/Tizzo" /usr/local/bin/Tizzo
echo "installed $vst3_dir/Tizzo.vst3, $lv2_dir/Tizzo.lv2 and /usr/local/bin/Tizzo"

# Data folders: instrument archives (made at build time) and factory presets, when the build made them.
if [ -d "$build/sounds" ]; then
    mkdir -p "$shared/appdata/sounds"
    cp "$build/sounds/"*.qga "$shared/appdata/sounds/"
    echo "installed the instrument archives in $shared/appdata/sounds"
fi
if [ -d "$build/Factory Presets" ]; then
    rm -rf "$shared/Factory Presets"
    cp -r "$build/Factory Presets" "$shared/"
    echo "installed the factory presets in $shared/Factory Presets"
fi

mkdir -p out
echo "rendering the demo through the installed VST3"
TIZZO_SHARED_DATA_DIR="$shared" "$build/bin/tizzo-host" render "$vst3_dir/Tizzo.vst3" out/demo.wav \
    --seconds 16 --bpm 120 --rate 48000 --block 256 --notes 12

# Where it all is, and how a host finds the plug-ins. Hosts search these folders without being told
# (the VST3 and LV2 conventions on Linux); another folder has to be named to the host.
in_list() {
    local dir want
    want="$(realpath -m "$1")"
    shift
    for dir in "$@"; do
        [ "$(realpath -m "$dir")" = "$want" ] && return 0
    done
    return 1
}

vst3_note="a folder VST3 hosts search by default"
in_list "$vst3_dir" /usr/lib/vst3 /usr/local/lib/vst3 "${HOME:-/root}/.vst3" \
    || vst3_note="not searched by default: add this folder to the host's VST3 folders"
lv2_note="a folder LV2 hosts search by default" lv2_elsewhere=0
in_list "$lv2_dir" /usr/lib/lv2 /usr/local/lib/lv2 "${HOME:-/root}/.lv2" \
    || lv2_note="not searched by default: name it in LV2_PATH, see below" lv2_elsewhere=1

echo
echo "Done. Where things are:"
echo "  VST3:        $(realpath -m "$vst3_dir")/Tizzo.vst3 ($vst3_note)"
echo "  LV2:         $(realpath -m "$lv2_dir")/Tizzo.lv2 ($lv2_note)"
echo "  Standalone:  /usr/local/bin/Tizzo (choose a MIDI input under Options > Audio/MIDI Settings...)"
if [ "$(realpath -m "$shared")" = /opt/Qvorholm/Tizzo ]; then
    echo "  data:        $(realpath -m "$shared") (instrument archives and factory presets)"
else
    echo "  data:        $(realpath -m "$shared") (instrument archives and factory presets; the plug-in"
    echo "               finds them with TIZZO_SHARED_DATA_DIR set to this folder in the host's environment)"
fi
echo "  demo:        $PWD/out/demo.wav (32-bit float WAV)"
echo "Next: restart your host or rescan its plug-ins (Ardour: Window > Plugin Manager > Discover New/Updated),"
echo "  then add Tizzo as an instrument on a MIDI track."
if [ "$lv2_elsewhere" -eq 1 ]; then
    echo "  LV2 hosts find the LV2 when started with its folder in LV2_PATH, for example:"
    echo "    LV2_PATH=\"$(realpath -m "$lv2_dir"):\$HOME/.lv2:/usr/local/lib/lv2:/usr/lib/lv2\" ardour"
fi
