#!/usr/bin/env bash
# The main job: installs what the build needs, builds the plug-in in Release, installs the VST3, the
# LV2, the Standalone and the data folders (instrument archives, factory presets), and renders a demo
# through the installed VST3 to out/demo.wav in the checkout. The configure and build output goes to
# <build>/build.log; on a failure its first errors and its end are shown.
# Where things go (the defaults need root; a relative path is taken from the folder the command is
# run in; a value that is empty or begins with a literal ~ is refused, and so is a plug-in folder
# whose path holds a :):
#   TIZZO_BUILD_DIR        the build (build-release, in the checkout)
#   TIZZO_VST3_DIR         the VST3 (/usr/local/lib/vst3)
#   TIZZO_LV2_DIR          the LV2 (/usr/local/lib/lv2)
#   TIZZO_BIN_DIR          the Standalone (/usr/local/bin)
#   TIZZO_SHARED_DATA_DIR  the data (/opt/Qvorholm/Tizzo); the plug-in reads the same variable
# It replaces only what it installs: the two bundles (Tizzo.vst3, Tizzo.lv2) and the Standalone
# (Tizzo) whole, and in the data folder the files listed in <data>/.tizzo-installed, the list of what
# the last run installed there. Anything else in those folders is left as it is, but for a file at the
# name of one it ships where the list does not name it (no list yet, or the list removed): that one is
# replaced too, and the run says how many were.
# tests/scripts/run_sh_test.sh runs it on a made-up build (stand-ins for deps.sh, cmake and ninja).
set -euo pipefail

default_shared=/opt/Qvorholm/Tizzo
checkout="$(cd "$(dirname "$0")/.." && pwd)"

# Prints its argument as one shell word that pastes as printed: as it is where it holds only
# characters no shell treats specially, otherwise in single quotes (a ' inside becomes '\'').
shell_word() {
    if [[ "$1" =~ ^[A-Za-z0-9_./:=@%+,-]+$ ]]; then
        printf '%s' "$1"
    else
        printf "'%s'" "${1//\'/\'\\\'\'}"
    fi
}

# Takes the folders from the variables before going to the checkout, so that a relative path means
# what it means to every other command: relative to the folder the command was run in. Sets the
# variable named by $2 to the absolute path, or to the default $3 when the variable is unset.
refusals=()
build="" vst3_dir="" lv2_dir="" bin_dir="" shared=""
folder_from() {
    local var="$1" out="$2" default="$3" value rest
    if [ -z "${!var+set}" ]; then
        printf -v "$out" '%s' "$default"
        return 0
    fi
    value="${!var}"
    # The shell expands ~ only at the start of a word outside quotes; one that reaches us is literal.
    case "$value" in
        "")
            refusals+=("$var is set but empty;")
            refusals+=("  name a folder in it, or unset it for the default ($default)")
            ;;
        \~ | \~/*)
            rest="${value#\~}"
            rest="${rest#/}"
            refusals+=("$var=$value begins with a literal ~, which the shell expands only outside quotes;")
            refusals+=("  write $var=\$HOME${rest:+/$(shell_word "$rest")} instead")
            ;;
        \~*)
            refusals+=("$var=$value begins with a literal ~, which the shell expands only outside quotes;")
            refusals+=("  write the folder's full path instead")
            ;;
    esac
    case "$value" in
        /*) ;;
        *) value="$PWD/$value" ;;
    esac
    # Hosts split LV2_PATH and VST3_PATH at every :, so a plug-in folder whose path holds one cannot
    # be named to them.
    case "$var" in
        TIZZO_VST3_DIR | TIZZO_LV2_DIR)
            if [ -n "${!var}" ] && [[ "$value" == *:* ]]; then
                refusals+=("$var names $value, whose path holds a :;")
                refusals+=("  hosts split LV2_PATH and VST3_PATH at a :, so name a folder without one")
            fi
            ;;
    esac
    printf -v "$out" '%s' "$value"
}
folder_from TIZZO_BUILD_DIR build "$checkout/build-release"
folder_from TIZZO_VST3_DIR vst3_dir /usr/local/lib/vst3
folder_from TIZZO_LV2_DIR lv2_dir /usr/local/lib/lv2
folder_from TIZZO_BIN_DIR bin_dir /usr/local/bin
folder_from TIZZO_SHARED_DATA_DIR shared "$default_shared"
if [ "${#refusals[@]}" -gt 0 ]; then
    printf '%s\n' "${refusals[@]}" >&2
    exit 2
fi

# The stop message names the command again as it was run.
again="bash $(shell_word "$0")"
cd "$checkout"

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

# A file goes at $1: a folder there would take it in (install) or stop its rename half way (mv -T),
# after other things were replaced. A link there is replaced, never followed. The path and what is
# wrong with it are printed on lines of their own.
file_place_problem() {
    if [ -d "$1" ] && [ ! -L "$1" ]; then
        printf '%s\n%s\n' "$1" "is a folder where a file goes"
        return 1
    fi
}

# The data folder: what the install step replaces and removes there, by paths relative to it.
manifest="$shared/.tizzo-installed"

# Whether a path from the list is one of the two kinds the install step puts there:
# appdata/sounds/<name>.qga or Factory Presets/<category>/<name>.tizzopreset, none of its parts empty,
# "." or "..". Anything else in the list is ignored: it is never followed.
is_data_path() {
    local -a parts
    case "$1" in
        /* | */ | *//* | *$'\n'*) return 1 ;;
    esac
    IFS=/ read -r -a parts <<<"$1"
    [ "${#parts[@]}" -eq 3 ] || return 1
    case "${parts[1]}" in "" | . | ..) return 1 ;; esac
    case "${parts[2]}" in "" | . | ..) return 1 ;; esac
    { [ "${parts[0]}/${parts[1]}" = appdata/sounds ] && [[ "${parts[2]}" == *.qga ]]; } \
        || { [ "${parts[0]}" = "Factory Presets" ] && [[ "${parts[2]}" == *.tizzopreset ]]; }
}

# What the last run installed in the data folder (one path a line).
listed_files() {
    local line
    [ -f "$manifest" ] || return 0
    while IFS= read -r line || [ -n "$line" ]; do
        ! is_data_path "$line" || printf '%s\n' "$line"
    done <"$manifest"
}

# What the build made to install in the data folder, where it has built them: the archives in
# <build>/sounds, the factory presets in <build>/Factory Presets/<category>.
shipped_files() {
    local f rel
    for f in "$build/sounds/"*.qga "$build/Factory Presets/"*/*.tizzopreset; do
        [ -f "$f" ] || continue
        case "$f" in
            "$build/sounds/"*) rel="appdata/sounds/${f#"$build/sounds/"}" ;;
            *) rel="${f#"$build/"}" ;;
        esac
        ! is_data_path "$rel" || printf '%s\n' "$rel"
    done
}

# Before the build: the archives it makes, named in the sound set's build file.
archive_names() {
    sed -n 's/^foreach(name IN ITEMS \(.*\))$/\1/p' tools/sounds/CMakeLists.txt 2>/dev/null \
        | tr ' ' '\n' | sed -n 's|^\([A-Za-z0-9_-]\{1,\}\)$|appdata/sounds/\1.qga|p'
}

# Before the build: the factory preset the plug-in applies at start, whose name stays, so that a
# presets' folder leading out is named before the build even in a data folder installed to for the
# first time.
default_preset_name() {
    echo "Factory Presets/01_Factory Presets/01_Default.tizzopreset"
}

# Whether the folder of a file of the data folder ($1, relative to it) is reached through a link that
# leads out of the data folder: nothing is written or removed through one. Prints the link, relative
# to the data folder: the first folder on the way down that is not where its name puts it.
leads_out() {
    local top part rel="" parts
    top="$(realpath -m -- "$shared")"
    IFS=/ read -r -a parts <<<"$(dirname "$1")"
    for part in "${parts[@]}"; do
        rel="${rel:+$rel/}$part"
        if [ "$(realpath -m -- "$shared/$rel")" != "$top/$rel" ]; then
            printf '%s\n' "$rel"
            return 0
        fi
    done
    return 1
}

# Where a file of the data folder goes ($1, relative to it): in the data folder's own folder, and not
# where a folder stands. Prints as file_place_problem does: the path, then what is wrong with it.
put_problem() {
    local link
    if link="$(leads_out "$1")"; then
        printf '%s\n%s\n' "$shared/$link" "leads out of $shared (a link): nothing is written through it"
        return 1
    fi
    file_place_problem "$shared/$1"
}

# The data folder takes new files and loses old ones by folder: the data folder itself (the list),
# the sounds folder, the presets' folder, and every folder holding a file it replaces or removes;
# those files must be replaceable, and those it puts must have their places in the folder itself.
# Before the build the factory presets' names are known only from an earlier build or install; the
# install step checks again with what the build made.
data_problem() {
    local rel dir
    folder_problem "$shared" && file_place_problem "$manifest" && replace_problem "$manifest" \
        && folder_problem "$shared/appdata/sounds" && folder_problem "$shared/Factory Presets" \
        || return 1
    while IFS= read -r rel; do
        put_problem "$rel" || return 1
    done < <({ archive_names; default_preset_name; shipped_files; } | LC_ALL=C sort -u)
    while IFS= read -r rel; do
        dir="$(dirname "$shared/$rel")"
        folder_problem "$dir" && replace_problem "$shared/$rel" || return 1
    done < <({ listed_files; archive_names; default_preset_name; shipped_files; } | LC_ALL=C sort -u)
}

# Checks every folder the job writes to before anything is built or installed, and stops naming
# those it cannot write, with the ways on: root, or the variables that name other folders. $1 says
# what it stops before.
check_install_folders() {
    local -a lines=() fixes=()
    local -A suggest=() given=(
        [TIZZO_BUILD_DIR]="$build" [TIZZO_VST3_DIR]="$vst3_dir" [TIZZO_LV2_DIR]="$lv2_dir"
        [TIZZO_BIN_DIR]="$bin_dir" [TIZZO_SHARED_DATA_DIR]="$shared"
    )
    local var in_the_way=0 link_out=0
    # What: its name, its variable, a folder in the home folder to suggest, the problem (or nothing).
    # A problem goes on the line of its name where that stays under 100 characters, else on a line of
    # its own, else (a path and what is wrong with it) on a line each. The folder in the home folder
    # is suggested only where the folder itself cannot be written: where something stands in the way
    # in it, what is named is to be moved.
    note() {
        [ -n "$4" ] || return 0
        local one="${4//$'\n'/ }"
        case "$4" in
            *" where a file goes") in_the_way=1 ;;
            *" (a link): nothing is written through it") in_the_way=1 link_out=1 ;;
            *) suggest[$2]="$3" ;;
        esac
        if [ "$(( ${#1} + ${#2} + ${#one} ))" -le 90 ]; then
            lines+=("  $1 ($2): $one")
        elif [ "${#one}" -le 95 ]; then
            lines+=("  $1 ($2):" "    $one")
        else
            lines+=("  $1 ($2):" "    ${4//$'\n'/$'\n'    }")
        fi
    }
    note build TIZZO_BUILD_DIR tizzo-build "$(folder_problem "$build")"
    note VST3 TIZZO_VST3_DIR .vst3 \
        "$(folder_problem "$vst3_dir" && replace_problem "$vst3_dir/Tizzo.vst3")"
    note LV2 TIZZO_LV2_DIR .lv2 \
        "$(folder_problem "$lv2_dir" && replace_problem "$lv2_dir/Tizzo.lv2")"
    note Standalone TIZZO_BIN_DIR .local/bin \
        "$(folder_problem "$bin_dir" && file_place_problem "$bin_dir/Tizzo" \
            && replace_problem "$bin_dir/Tizzo")"
    note data TIZZO_SHARED_DATA_DIR .local/share/Tizzo "$(data_problem)"
    [ "${#lines[@]}" -gt 0 ] || return 0
    # Root can write through a link; the job refuses to. Root's home is no place for the data (other
    # users' hosts cannot read it) nor for the plug-ins, so where something is in the way it suggests
    # no folder there.
    local root_refused=0 as_root=0
    [ "$(id -u)" -ne 0 ] || as_root=1
    [ "$as_root" -eq 0 ] || [ "$in_the_way" -eq 0 ] || suggest=()
    [ "$as_root" -eq 0 ] || [ "$link_out" -eq 0 ] || root_refused=1
    # The command to run it again keeps every variable the run was given (a folder as the full path it
    # was taken for, so that it pastes anywhere), with a folder in the home folder in place of each
    # that cannot be written.
    for var in TIZZO_BUILD_DIR TIZZO_VST3_DIR TIZZO_LV2_DIR TIZZO_BIN_DIR TIZZO_SHARED_DATA_DIR \
        TIZZO_APT_LOCK_WAIT; do
        if [ -n "${suggest[$var]:-}" ]; then
            fixes+=("    $var=\$HOME/${suggest[$var]} \\")
        elif [ -n "${!var+set}" ]; then
            fixes+=("    $var=$(shell_word "${given[$var]:-${!var}}") \\")
        fi
    done
    {
        if [ "$root_refused" -eq 1 ]; then
            echo "stopped before $1: a link leading out of the data folder is refused:"
        else
            echo "stopped before $1: as $(id -un) this job cannot put its files in these folders:"
        fi
        printf '%s\n' "${lines[@]}"
        if [ "$root_refused" -eq 1 ]; then
            echo "Move what is named out of the way, or name another data folder in TIZZO_SHARED_DATA_DIR"
            echo "(one every user's host can read: not in root's home), and run it again:"
        elif [ "$in_the_way" -eq 1 ] && [ "$as_root" -eq 1 ]; then
            echo "Move what is named out of the way, or name other folders (ones every user's host can"
            echo "read: not in root's home), and run it again:"
        elif [ "$in_the_way" -eq 1 ]; then
            echo "Move what is named out of the way, or name other folders you can write:"
        elif [ "$as_root" -eq 0 ]; then
            echo "Run it again as root, or name folders you can write:"
        else
            echo "Name folders that can be written:"
        fi
        [ "${#fixes[@]}" -eq 0 ] || printf '%s\n' "${fixes[@]}"
        echo "    $again"
        echo "The end of the run then says how hosts find the plug-ins and the data there."
    } >&2
    exit 1
}

# deps.sh installs as root only; for any other user it names the packages missing and fails. That
# user hears of them before the folders are checked, so that one run says both what root must install
# and which folders to name.
deps_status=0
[ "$(id -u)" -eq 0 ] || bash scripts/deps.sh || deps_status=$?
check_install_folders building
[ "$deps_status" -eq 0 ] || exit "$deps_status"
[ "$(id -u)" -ne 0 ] || bash scripts/deps.sh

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

echo "configuring the Release build (log: $log)"
status=0
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTIZZO_BUILD_TESTS=OFF >>"$log" 2>&1 || status=$?
[ "$status" -eq 0 ] || failed "configuring" "$status"

# Ninja's own lines go to the log; a line on the terminal at each tenth of the steps.
echo "building with $jobs jobs"
set +e
ninja -C "$build" -j "$jobs" 2>&1 | tee -a "$log" | bash scripts/ninja_progress.sh
status=${PIPESTATUS[0]}
set -e
[ "$status" -eq 0 ] || failed "building" "$status"
warnings=$(grep -c "warning:" "$log" || true)
if [ "$warnings" -gt 0 ]; then
    echo "built, with $warnings compiler warning lines (see $log)"
else
    echo "built"
fi

# What the build made is known now: the same checks with its own list, before anything is replaced.
check_install_folders installing

artefacts="$build/TizzoPlugin_artefacts/Release"
mkdir -p "$vst3_dir" "$lv2_dir" "$bin_dir" "$shared"
rm -rf "$vst3_dir/Tizzo.vst3" "$lv2_dir/Tizzo.lv2"
cp -r "$artefacts/VST3/Tizzo.vst3" "$vst3_dir/"
cp -r "$artefacts/LV2/Tizzo.lv2" "$lv2_dir/"
install -m 755 -T "$artefacts/Standalone/Tizzo" "$bin_dir/Tizzo"
echo "installed the VST3, the LV2 and the Standalone"

# The data folder is shared with whatever else the user keeps there (another program's presets, a
# category of the user's own beside ours): only the files on the list are ours to replace or remove.

# Writes the file $1 by a new file renamed over it, so that a host reading the old one keeps reading
# it whole; the rest of the arguments are the command that prints its bytes. The new file is made by
# mktemp beside it, under a name no file or link had (mktemp creates it with O_EXCL), so that nothing
# left at a fixed name, a link above all, is written through; on a failure it is removed. Its mode is
# 644 (the data is read by every user's plug-in).
write_by_rename() {
    local target="$1" new
    shift
    new="$(mktemp -p "$(dirname "$target")" --suffix=.tizzo-new ".$(basename "$target").XXXXXX")"
    if "$@" >"$new" && chmod 644 -- "$new" && mv -f -T -- "$new" "$target"; then
        return 0
    fi
    rm -f -- "$new"
    return 1
}

# The list, one path a line under a line saying what it is.
list_text() {
    echo "# What Tizzo's installer (scripts/run.sh) put in this folder; it replaces or removes only these."
    [ "$#" -eq 0 ] || printf '%s\n' "$@" | LC_ALL=C sort -u
}
write_list() {
    write_by_rename "$manifest" list_text "$@"
}

# Copies a file into place.
put_file() {
    mkdir -p "$(dirname "$2")"
    write_by_rename "$2" cat -- "$1"
}

# Removes a file an earlier run installed and this one does not: only while it is a file (not a link
# the user put in its place, not a folder) in the data folder itself, not reached through a link to
# another folder. A category folder this leaves empty goes too.
removed=0
remove_installed() {
    local path="$shared/$1" dir
    dir="$(dirname "$path")"
    [ -f "$path" ] && [ ! -L "$path" ] || return 0
    if leads_out "$1" >/dev/null; then
        echo "left in place (its folder leads out of $shared):" >&2
        echo "  $path" >&2
        return 0
    fi
    rm -f -- "$path"
    removed=$((removed + 1))
    [ "$(dirname "$1")" = appdata/sounds ] || rmdir --ignore-fail-on-non-empty -- "$dir"
}

# The files it lists before and the files it ships now; a kind the build made none of (no sounds
# folder, no presets folder) stays as the last run left it.
mapfile -t listed < <(listed_files)
mapfile -t shipped < <(shipped_files)
declare -A is_shipped=() is_listed=()
for rel in "${shipped[@]}"; do
    is_shipped["$rel"]=1
done
for rel in "${listed[@]}"; do
    is_listed["$rel"]=1
done
# Files at the names it ships that the list does not name (a data folder from before the list, or the
# list removed) are replaced all the same: it says how many.
unlisted=0
for rel in "${shipped[@]}"; do
    if [ -z "${is_listed["$rel"]:-}" ] && { [ -e "$shared/$rel" ] || [ -L "$shared/$rel" ]; }; then
        unlisted=$((unlisted + 1))
    fi
done
# The list names everything of ours while the files change, so that a run stopped half way leaves
# nothing of ours unlisted.
write_list "${listed[@]}" "${shipped[@]}"
kept=()
for rel in "${listed[@]}"; do
    [ -z "${is_shipped["$rel"]:-}" ] || continue
    case "$rel" in
        appdata/sounds/*) made="$build/sounds" ;;
        *) made="$build/Factory Presets" ;;
    esac
    if [ -d "$made" ]; then
        remove_installed "$rel"
    else
        kept+=("$rel")
    fi
done
for rel in "${shipped[@]}"; do
    case "$rel" in
        appdata/sounds/*) put_file "$build/sounds/${rel#appdata/sounds/}" "$shared/$rel" ;;
        *) put_file "$build/$rel" "$shared/$rel" ;;
    esac
done
write_list "${kept[@]}" "${shipped[@]}"
[ ! -d "$build/sounds" ] || echo "installed the instrument archives in $shared/appdata/sounds"
[ ! -d "$build/Factory Presets" ] || echo "installed the factory presets in $shared/Factory Presets"
[ "$removed" -eq 0 ] || echo "removed $removed files of an earlier install that are no longer shipped"
if [ "$unlisted" -gt 0 ]; then
    files="files"
    [ "$unlisted" -ne 1 ] || files="file"
    echo "replaced $unlisted $files in $shared that $(basename "$manifest") did not list"
fi

mkdir -p out
echo "rendering the demo through the installed VST3"
# The render's scan of the LV2 folders (lilv's) warns in three lines of each plug-in found in two
# bundles; those lines are left out of what it prints on stderr, as the end of the run names the other
# copy with the command that removes it. Its status is the render's.
duplicate='^lilv_world_add_plugin\(\): warning: '
duplicate+='(Duplicate plugin <.*>|\.\.\. found in .*|\.\.\. and      .* \(ignored\))$'
set +e
{
    TIZZO_SHARED_DATA_DIR="$shared" "$build/bin/tizzo-host" render "$vst3_dir/Tizzo.vst3" out/demo.wav \
        --seconds 16 --bpm 120 --rate 48000 --block 256 --notes 12 2>&1 >&3 3>&- \
        | grep --line-buffered -v -E "$duplicate" >&2
} 3>&1
status=${PIPESTATUS[0]}
set -e
[ "$status" -eq 0 ] || exit "$status"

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
vst3_search=("${HOME:-/root}/.vst3" /usr/local/lib/vst3 /usr/lib/vst3)
lv2_search=("${HOME:-/root}/.lv2" /usr/local/lib/lv2 /usr/lib/lv2)
vst3_note="a folder VST3 hosts search by default"
in_list "$vst3" "${vst3_search[@]}" \
    || vst3_note="not searched by default: add this folder to the host's VST3 folders"
lv2_note="a folder LV2 hosts search by default"
host_env=() lv2_elsewhere=0 data_elsewhere=0
if ! in_list "$lv2" "${lv2_search[@]}"; then
    lv2_note="not searched by default: name it in LV2_PATH, see below"
    host_env+=("LV2_PATH=$(shell_word "$lv2"):\"\$HOME/.lv2\":/usr/local/lib/lv2:/usr/lib/lv2")
    lv2_elsewhere=1
fi
standalone="$(shell_word "$bin/Tizzo")" bin_note="on PATH"
IFS=: read -r -a path_dirs <<<"$PATH"
if in_list "$bin" "${path_dirs[@]}"; then
    standalone="Tizzo"
else
    bin_note="not in a folder on PATH: start it by this path"
fi
if [ "$data" != "$default_shared" ]; then
    host_env=("TIZZO_SHARED_DATA_DIR=$(shell_word "$data")" "${host_env[@]}")
    data_elsewhere=1
    standalone="TIZZO_SHARED_DATA_DIR=$(shell_word "$data") $standalone"
fi

# Other copies of a bundle ($1) in the folders hosts search, other than the one installed ($2) or a
# link to it: hosts list each copy, and may load the sound from one and the window from another.
others=()
other_copies() {
    local name="$1" mine="$2" dir
    shift 2
    for dir in "$@"; do
        { [ -e "$dir/$name" ] || [ -L "$dir/$name" ]; } || continue
        [ "$(realpath -m "$dir/$name")" = "$mine" ] || others+=("$dir/$name")
    done
}
other_copies Tizzo.vst3 "$vst3/Tizzo.vst3" "${vst3_search[@]}"
other_copies Tizzo.lv2 "$lv2/Tizzo.lv2" "${lv2_search[@]}"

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
if [ "${#others[@]}" -gt 0 ]; then
    echo "Another copy of the plug-in is in a folder hosts search: hosts then list Tizzo twice and may"
    echo "mix the two (the sound of one, the window of the other). To keep only the one installed now:"
    # Those in a folder this user cannot write are left to root, under a line of their own.
    as_root=()
    for other in "${others[@]}"; do
        if [ -w "$(dirname "$other")" ]; then
            echo "    rm -rf $(shell_word "$other")"
        else
            as_root+=("    rm -rf $(shell_word "$other")")
        fi
    done
    if [ "${#as_root[@]}" -gt 0 ]; then
        echo "  run as root (only root can remove these):"
        printf '%s\n' "${as_root[@]}"
    fi
fi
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
if [ "$data_elsewhere" -eq 1 ]; then
    echo "  A host or the Standalone started from the desktop's menu has no such line: set the"
    echo "  variable for good with this line in ~/.profile"
    echo "    export TIZZO_SHARED_DATA_DIR=$(shell_word "$data")"
    # environment.d(5) reads a value in double quotes with \\ for \, \" for " and $$ for $ (a lone $
    # starts a variable's name there, even in quotes).
    if [[ "$data" != *$'\n'* ]]; then
        envd="${data//\\/\\\\}"
        envd="${envd//\"/\\\"}"
        envd="${envd//\$/\$\$}"
        echo "  and, for desktop sessions that take their environment from systemd (GNOME's, for one),"
        echo "  this one in ~/.config/environment.d/tizzo.conf"
        echo "    TIZZO_SHARED_DATA_DIR=\"$envd\""
    fi
    echo "  then log out and in again."
fi
echo "  The Standalone plays once a MIDI input is chosen under Options > Audio/MIDI Settings...;"
echo "  start it with:"
echo "    $standalone"
