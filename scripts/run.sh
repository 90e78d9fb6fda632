#!/usr/bin/env bash
# The main job: installs what the build needs, builds the plug-in in Release, installs the VST3, the
# LV2, the Standalone and the data folders (instrument archives, factory presets), and renders a demo
# through the installed VST3. The configure and build output goes to <build>/build.log; on a failure
# its first errors and its end are shown.
# Where things go (the defaults need root):
#   TIZZO_BUILD_DIR        the build (build-release, in the checkout)
#   TIZZO_VST3_DIR         the VST3 (/usr/local/lib/vst3)
#   TIZZO_LV2_DIR          the LV2 (/usr/local/lib/lv2)
#   TIZZO_BIN_DIR          the Standalone (/usr/local/bin)
#   TIZZO_SHARED_DATA_DIR  the data (/opt/Qvorholm/Tizzo); the plug-in reads the same variable
set -euo pipefail
cd "$(dirname "$0")/.."

build="${TIZZO_BUILD_DIR:-build-release}"
vst3_dir="${TIZZO_VST3_DIR:-/usr/local/lib/vst3}"
lv2_dir="${TIZZO_LV2_DIR:-/usr/local/lib/lv2}"
bin_dir="${TIZZO_BIN_DIR:-/usr/local/bin}"
default_shared=/opt/Qvorholm/Tizzo
shared="${TIZZO_SHARED_DATA_DIR:-$default_shared}"

# The checks below print why the install step could not do its part and fail, or print nothing.

# A folder it fills must be writable or, where it does not exist yet, the nearest one above it that does.
folder_problem() {
    local dir have
    dir="$(realpath -m "$1")"
    have="$dir"
    while [ ! -e "$have" ]; do
        have="$(dirname "$have")"
    done
    if [ -d "$have" ] && [ -w "$have" ] && [ -x "$have" ]; then
        return 0
    elif [ ! -d "$have" ]; then
        echo "$have is not a folder"
    elif [ "$have" = "$dir" ]; then
        echo "$dir is not writable"
    else
        echo "cannot make $dir ($have is not writable)"
    fi
    return 1
}

# A thing it replaces (rm -rf, or install over a file) must be removable: in a folder with the sticky
# bit (as /tmp) only its owner or the folder's may remove it, and every folder inside it must be
# writable.
replace_problem() {
    local path="$1" dir blocker
    [ -e "$path" ] || [ -L "$path" ] || return 0
    dir="$(dirname "$path")"
    if [ "$(id -u)" -ne 0 ] && [ -k "$dir" ] && [ ! -O "$dir" ] && [ ! -O "$path" ]; then
        echo "cannot replace $path (another user's, in a folder with the sticky bit)"
        return 1
    fi
    blocker="$(find "$path" -type d \( ! -readable -o ! -writable -o ! -executable \) \
        -print -quit 2>/dev/null)"
    if [ "$blocker" = "$path" ]; then
        echo "cannot replace $path (not writable)"
        return 1
    elif [ -n "$blocker" ]; then
        echo "cannot replace $path (${blocker#"$path/"} in it is not writable)"
        return 1
    fi
}

# The instrument archives are copied over those already there, so each of those must be writable.
archives_problem() {
    local blocker
    folder_problem "$1" || return 1
    [ -d "$1" ] || return 0
    blocker="$(find "$1" -maxdepth 1 -name '*.qga' ! -writable -print -quit 2>/dev/null)"
    [ -z "$blocker" ] || { echo "cannot replace $blocker (not writable)"; return 1; }
}

# Checks every folder the install step writes to before anything is installed or built, and stops
# naming those it cannot write, with the ways on: root, or the variables that name other folders.
check_install_folders() {
    local -a lines=() fixes=()
    # What: its name, its variable, a folder in the home folder to suggest, the problem (or nothing).
    note() {
        [ -n "$4" ] || return 0
        if [ "$(( ${#1} + ${#2} + ${#4} ))" -le 90 ]; then
            lines+=("  $1 ($2): $4")
        else
            lines+=("  $1 ($2):" "    $4")
        fi
        fixes+=("    $2=\$HOME/$3 \\")
    }
    note VST3 TIZZO_VST3_DIR .vst3 \
        "$(folder_problem "$vst3_dir" && replace_problem "$vst3_dir/Tizzo.vst3")"
    note LV2 TIZZO_LV2_DIR .lv2 \
        "$(folder_problem "$lv2_dir" && replace_problem "$lv2_dir/Tizzo.lv2")"
    note Standalone TIZZO_BIN_DIR .local/bin \
        "$(folder_problem "$bin_dir" && replace_problem "$bin_dir/Tizzo")"
    note data TIZZO_SHARED_DATA_DIR .local/share/Tizzo \
        "$(folder_problem "$shared" && replace_problem "$shared/Factory Presets" \
            && archives_problem "$shared/appdata/sounds")"
    [ "${#lines[@]}" -gt 0 ] || return 0
    {
        echo "stopped before building: as $(id -un) this job cannot install into these folders:"
        printf '%s\n' "${lines[@]}"
        if [ "$(id -u)" -ne 0 ]; then
            echo "Run it again as root (for example with sudo), or name folders you can write:"
        else
            echo "Name folders that can be written:"
        fi
        printf '%s\n' "${fixes[@]}"
        echo "    bash scripts/run.sh"
        echo "The end of the run then says how hosts find the plug-ins and the data there."
    } >&2
    exit 1
}

check_install_folders

bash scripts/deps.sh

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
mkdir -p "$vst3_dir" "$lv2_dir" "$bin_dir" "$shared"
rm -rf "$vst3_dir/Tizzo.vst3" "$lv2_dir/Tizzo.lv2"
cp -r "$artefacts/VST3/Tizzo.vst3" "$vst3_dir/"
cp -r "$artefacts/LV2/Tizzo.lv2" "$lv2_dir/"
install -m 755 "$artefacts/Standalone/Tizzo" "$bin_dir/Tizzo"
echo "installed the VST3, the LV2 and the Standalone"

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

# Where it all is, and how a host finds the plug-ins and the data. Hosts search these plug-in folders
# without being told (the VST3 and LV2 conventions on Linux); another folder has to be named to the
# host. The plug-in and the Standalone find the data elsewhere than in the default folder only by
# TIZZO_SHARED_DATA_DIR in their environment.
in_list() {
    local dir want
    want="$(realpath -m "$1")"
    shift
    for dir in "$@"; do
        [ -n "$dir" ] && [ "$(realpath -m "$dir")" = "$want" ] && return 0
    done
    return 1
}

vst3="$(realpath -m "$vst3_dir")" lv2="$(realpath -m "$lv2_dir")"
bin="$(realpath -m "$bin_dir")" data="$(realpath -m "$shared")"
vst3_note="a folder VST3 hosts search by default"
in_list "$vst3" /usr/lib/vst3 /usr/local/lib/vst3 "${HOME:-/root}/.vst3" \
    || vst3_note="not searched by default: add this folder to the host's VST3 folders"
lv2_note="a folder LV2 hosts search by default"
host_env=() lv2_elsewhere=0 data_elsewhere=0
if ! in_list "$lv2" /usr/lib/lv2 /usr/local/lib/lv2 "${HOME:-/root}/.lv2"; then
    lv2_note="not searched by default: name it in LV2_PATH, see below"
    host_env+=("LV2_PATH=\"$lv2:\$HOME/.lv2:/usr/local/lib/lv2:/usr/lib/lv2\"")
    lv2_elsewhere=1
fi
standalone="$bin/Tizzo" bin_note="on PATH"
IFS=: read -r -a path_dirs <<<"$PATH"
if in_list "$bin" "${path_dirs[@]}"; then
    standalone="Tizzo"
else
    bin_note="not in a folder on PATH: start it by this path"
fi
if [ "$data" != "$default_shared" ]; then
    host_env=("TIZZO_SHARED_DATA_DIR=\"$data\"" "${host_env[@]}")
    data_elsewhere=1
    standalone="TIZZO_SHARED_DATA_DIR=\"$data\" $standalone"
fi

# One thing and where it is, with a note in brackets: on the same line where that stays short.
where() {
    local line
    line="$(printf '  %-13s%s' "$1:" "$2")"
    if [ "$(( ${#line} + ${#3} ))" -le 96 ]; then
        echo "$line ($3)"
    else
        echo "$line"
        echo "               ($3)"
    fi
}

echo
echo "Done. Where things are:"
where VST3 "$vst3/Tizzo.vst3" "$vst3_note"
where LV2 "$lv2/Tizzo.lv2" "$lv2_note"
where Standalone "$bin/Tizzo" "$bin_note"
where data "$data" "instrument archives and factory presets"
if [ "$data_elsewhere" -eq 1 ]; then
    echo "               (the plug-in and the Standalone find them only with TIZZO_SHARED_DATA_DIR"
    echo "               set to this folder)"
fi
where demo "$PWD/out/demo.wav" "32-bit float WAV"
echo "Next: restart your host or rescan its plug-ins"
echo "  (Ardour: Window > Plugin Manager > Discover New/Updated),"
echo "  then add Tizzo as an instrument on a MIDI track."
if [ "$data_elsewhere" -eq 1 ] && [ "$lv2_elsewhere" -eq 1 ]; then
    echo "  Start the host with the data's folder in TIZZO_SHARED_DATA_DIR (and, for an LV2 host,"
    echo "  the LV2's folder in LV2_PATH), for example:"
elif [ "$data_elsewhere" -eq 1 ]; then
    echo "  Start the host with the data's folder in TIZZO_SHARED_DATA_DIR, for example:"
elif [ "$lv2_elsewhere" -eq 1 ]; then
    echo "  LV2 hosts find the LV2 when started with its folder in LV2_PATH, for example:"
fi
if [ "${#host_env[@]}" -gt 0 ]; then
    printf '    %s \\\n' "${host_env[@]}"
    echo "    ardour"
fi
echo "  The Standalone plays once a MIDI input is chosen under Options > Audio/MIDI Settings...;"
echo "  start it with:"
echo "    $standalone"
