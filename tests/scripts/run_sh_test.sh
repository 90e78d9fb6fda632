#!/usr/bin/env bash
# scripts/run.sh on a made-up build: the job runs in a copy of the checkout (its path holds a space)
# with stand-ins for deps.sh, cmake, ninja (which writes a small build: the bundles, the Standalone,
# the eight archives, the factory presets the case names and tizzo-host) and ardour. Checked: what it
# replaces and leaves in the data folder, that it writes nothing through a link and stops before
# replacing anything where a file's place is taken, where relative paths land, which variables it
# refuses before anything runs, that it names other copies hosts would find, that the commands it
# prints paste as printed and that its lines stay short with the default folders, what the demo's
# render prints; the progress lines it prints from ninja's output; and what deps.sh says to a user
# who is not root where packages are missing.
#   bash tests/scripts/run_sh_test.sh [the run.sh to test; the checkout's by default]
set -euo pipefail

source_root="$(cd "$(dirname "$0")/../.." && pwd)"
script="$(realpath "${1:-$source_root/scripts/run.sh}")"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT

checkout="$tmp/check out"
stubs="$tmp/stubs"
record="$tmp/record"
home="$tmp/home"
mkdir -p "$checkout/scripts" "$checkout/tools/sounds" "$stubs" "$home"
cp "$script" "$checkout/scripts/run.sh"
cp "$source_root/scripts/ninja_progress.sh" "$checkout/scripts/"
cp "$source_root/tools/sounds/CMakeLists.txt" "$checkout/tools/sounds/"

# Stand-ins. Each notes that it ran in $RUNTEST_RECORD.
# deps.sh installs as root only (noted in deps); for any other user it only checks (noted in
# deps-check), and where packages are missing ($RUNTEST_MISSING) it names them and fails, as the real
# one does.
cat >"$checkout/scripts/deps.sh" <<'EOF'
#!/usr/bin/env bash
if [ "$(id -u)" -ne 0 ]; then
    echo "$@" >>"$RUNTEST_RECORD/deps-check"
    [ -n "${RUNTEST_MISSING:-}" ] || exit 0
    echo "these packages are missing and only root can install them:" >&2
    echo "    $RUNTEST_MISSING" >&2
    exit 1
fi
echo "$@" >>"$RUNTEST_RECORD/deps"
if [ -n "${RUNTEST_STOP_AT_DEPS:-}" ]; then
    echo "deps.sh ran, where the job should have stopped before it" >&2
    exit 97
fi
EOF
cat >"$stubs/cmake" <<'EOF'
#!/usr/bin/env bash
echo "$@" >>"$RUNTEST_RECORD/cmake"
EOF
# The build: each file's bytes name it and $RUNTEST_VERSION; the presets are those in
# $RUNTEST_PRESETS (one "<category>/<file>" a line), and only those, as the real generator leaves it.
cat >"$stubs/ninja" <<'EOF'
#!/usr/bin/env bash
set -euo pipefail
while [ "$#" -gt 0 ]; do
    case "$1" in
        -C) build="$2"; shift 2 ;;
        *) shift ;;
    esac
done
echo "$build" >>"$RUNTEST_RECORD/ninja"
# A line of the compiler's to print, and a status to fail with.
[ -z "${RUNTEST_NINJA_SAYS:-}" ] || echo "$RUNTEST_NINJA_SAYS"
[ -z "${RUNTEST_NINJA_STATUS:-}" ] || exit "$RUNTEST_NINJA_STATUS"
v="${RUNTEST_VERSION:-1}"
r="$build/TizzoPlugin_artefacts/Release"
mkdir -p "$r/VST3/Tizzo.vst3/Contents/x86_64-linux" "$r/LV2/Tizzo.lv2" "$r/Standalone" \
    "$build/sounds" "$build/bin"
echo "vst3 $v" >"$r/VST3/Tizzo.vst3/Contents/x86_64-linux/Tizzo.so"
echo "lv2 $v" >"$r/LV2/Tizzo.lv2/manifest.ttl"
cat >"$r/Standalone/Tizzo" <<'END'
#!/usr/bin/env bash
{ echo "data=${TIZZO_SHARED_DATA_DIR-(unset)}"; printf 'arg=%s\n' "$@"; } >"$RUNTEST_RECORD/standalone"
END
# The render prints a line on stdout, the lines of $RUNTEST_HOST_SAYS on stderr, and ends with the
# status $RUNTEST_HOST_STATUS.
cat >"$build/bin/tizzo-host" <<'END'
#!/usr/bin/env bash
{ echo "cwd=$PWD"; echo "data=${TIZZO_SHARED_DATA_DIR-(unset)}"; printf 'arg=%s\n' "$@"; } >"$RUNTEST_RECORD/host"
echo "rendered out/demo.wav: 16.000 s, peak -6.0 dBFS"
[ -z "${RUNTEST_HOST_SAYS:-}" ] || echo "$RUNTEST_HOST_SAYS" >&2
exit "${RUNTEST_HOST_STATUS:-0}"
END
chmod +x "$r/Standalone/Tizzo" "$build/bin/tizzo-host"
for name in Egg Shaker Caxixi Tambourine OneShot GhungRoos Calabash Seeds; do
    echo "archive $name $v" >"$build/sounds/$name.qga"
done
rm -rf "$build/Factory Presets"
mkdir -p "$build/Factory Presets"
while IFS= read -r p; do
    [ -n "$p" ] || continue
    mkdir -p "$(dirname "$build/Factory Presets/$p")"
    echo "preset $p $v" >"$build/Factory Presets/$p"
done <<<"${RUNTEST_PRESETS:-01_Factory Presets/01_Default.tizzopreset}"
echo "[1/1] the made-up build"
EOF
cat >"$stubs/ardour" <<'EOF'
#!/usr/bin/env bash
{ echo "data=${TIZZO_SHARED_DATA_DIR-(unset)}"; echo "lv2=${LV2_PATH-(unset)}"; } >"$RUNTEST_RECORD/ardour"
EOF
chmod +x "$checkout/scripts/deps.sh" "$stubs/cmake" "$stubs/ninja" "$stubs/ardour"

failures=0
case_name=""
case_failed=0
out="$tmp/out"

begin() {
    case_name="$1"
    case_failed=0
    echo "--- $case_name"
}
# Says what went wrong; the first time in a case, with the job's output.
fail() {
    echo "FAIL ($case_name): $*" >&2
    if [ "$case_failed" -eq 0 ] && [ -s "$out" ]; then
        sed 's/^/    | /' "$out" >&2
    fi
    case_failed=1
    failures=$((failures + 1))
}

# Runs the job ($job) from the folder $1 with the assignments that follow (and none of the variables
# the user's own environment may set), under the command in the array as_user where it has one; its
# output in $out, its exit status in $status.
as_user=()
job="$checkout/scripts/run.sh"
run_job() {
    local cwd="$1"
    shift
    rm -rf "$record"
    mkdir -m 777 "$record"
    status=0
    (cd "$cwd" && "${as_user[@]}" env -u TIZZO_BUILD_DIR -u TIZZO_VST3_DIR -u TIZZO_LV2_DIR -u TIZZO_BIN_DIR \
        -u TIZZO_SHARED_DATA_DIR -u TIZZO_USER_DATA_DIR -u LV2_PATH HOME="$home" \
        PATH="$stubs:$PATH" RUNTEST_RECORD="$record" "$@" bash "$job") \
        >"$out" 2>&1 </dev/null || status=$?
}

# Assignments naming folders under $1 for all five variables.
folders_under() {
    echo "TIZZO_BUILD_DIR=$1/build" "TIZZO_VST3_DIR=$1/vst3" "TIZZO_LV2_DIR=$1/lv2" \
        "TIZZO_BIN_DIR=$1/bin" "TIZZO_SHARED_DATA_DIR=$1/data"
}

holds() { [ -f "$1" ] && [ "$(cat "$1")" = "$2" ]; }

# The value of "key=..." in a record file.
recorded() { sed -n "s/^$2=//p" "$record/$1" 2>/dev/null | head -n 1; }

# A printed command, run by bash as a user pasting it would, from a folder where a glob would match.
paste_run() {
    (cd "$tmp/paste-here" && env HOME="$home" PATH="$stubs:$PATH" RUNTEST_RECORD="$record" \
        bash -c "$1") || fail "the printed command failed: $1"
}
mkdir -p "$tmp/paste-here"
touch "$tmp/paste-here/a file" "$tmp/paste-here/data"

# The command a stop's message suggests (in $cmd), from the line that leads to it (matching the sed
# address $1) to "bash ...", pasted with a stand-in for bash that notes in $record/again the TIZZO_
# variables it would run with and its arguments ("arg=...").
paste_again() {
    cmd="$(sed -n "$1"',/^    bash /{/:$/d;s/^    //p;}' "$out")"
    rm -f "$record/again"
    paste_run "bash() { { env | grep '^TIZZO_'; printf 'arg=%s\n' \"\$@\"; } >\"\$RUNTEST_RECORD/again\"; }
$cmd"
}

# Every line of the job's output is under 100 characters as a user would read it: with the checkout
# at /home/ann/src/tizzo, and the stand-ins of the default folders (under $defaults) at those folders.
defaults="$tmp/defaults"
expect_short_lines() {
    local line
    while IFS= read -r line; do
        line="${line//"$defaults"/}"
        line="${line//"$checkout"//home/ann/src/tizzo}"
        [ "${#line}" -lt 100 ] || fail "$1: a line of ${#line} characters: $line"
    done <"$out"
}

#==================================================================================================
presets_v1='01_Factory Presets/01_Default.tizzopreset
02_Grooves/02_Soul Tambourines.tizzopreset
02_Grooves/03_Hip Hop Kit.tizzopreset
04_Textures/02_Sound Effects.tizzopreset'
# The next version drops two, one of them the last of its category.
presets_v2='01_Factory Presets/01_Default.tizzopreset
02_Grooves/02_Soul Tambourines.tizzopreset'

# What else lives in the data folder: another program's presets, a preset of the user's own in one of
# our categories, an archive beside ours, a note. Odd bytes, so that a copy would have to be exact.
foreign=("Factory Presets/OtherSynth/pad.preset" "Factory Presets/02_Grooves/09_Mine.tizzopreset"
         "appdata/sounds/Extra.qga" "notes.txt")
put_foreign() {
    local f
    for f in "${foreign[@]}"; do
        mkdir -p "$(dirname "$1/$f")"
        printf 'not Tizzo\0\377 %s\r\n' "$f" >"$1/$f"
    done
    cp -a "$1" "$2"
}
expect_foreign_intact() {
    local f
    for f in "${foreign[@]}"; do
        cmp -s "$2/$f" "$1/$f" || fail "$3: $f, not installed by the job, was changed or removed"
    done
}

begin "the data folder: only what the job installed is replaced or removed"
d="$tmp/owned"
mkdir -p "$d"
put_foreign "$d/data" "$d/before"
# shellcheck disable=SC2046
run_job "$d" $(folders_under "$d") RUNTEST_PRESETS="$presets_v1" RUNTEST_VERSION=1
[ "$status" -eq 0 ] || fail "first install: exit status $status"
expect_foreign_intact "$d/data" "$d/before" "first install"
while IFS= read -r p; do
    holds "$d/data/Factory Presets/$p" "preset $p 1" || fail "first install: $p not installed"
done <<<"$presets_v1"
holds "$d/data/appdata/sounds/Seeds.qga" "archive Seeds 1" || fail "first install: no Seeds.qga"

# shellcheck disable=SC2046
run_job "$d" $(folders_under "$d") RUNTEST_PRESETS="$presets_v2" RUNTEST_VERSION=2
[ "$status" -eq 0 ] || fail "second install: exit status $status"
expect_foreign_intact "$d/data" "$d/before" "second install"
holds "$d/data/Factory Presets/01_Factory Presets/01_Default.tizzopreset" \
    "preset 01_Factory Presets/01_Default.tizzopreset 2" || fail "second install: Default not replaced"
holds "$d/data/appdata/sounds/Egg.qga" "archive Egg 2" || fail "second install: Egg.qga not replaced"
[ ! -e "$d/data/Factory Presets/02_Grooves/03_Hip Hop Kit.tizzopreset" ] \
    || fail "second install: a preset no longer shipped is still installed"
[ ! -e "$d/data/Factory Presets/04_Textures" ] \
    || fail "second install: the category emptied of its last preset is still there"
holds "$d/vst3/Tizzo.vst3/Contents/x86_64-linux/Tizzo.so" "vst3 2" || fail "the VST3 not replaced"
holds "$d/lv2/Tizzo.lv2/manifest.ttl" "lv2 2" || fail "the LV2 not replaced"
[ -x "$d/bin/Tizzo" ] || fail "no Standalone"

begin "the list of installed files is read, never followed out of the data folder"
d="$tmp/list"
mkdir -p "$d/data/appdata/sounds" "$d/data/Factory Presets" "$d/outside"
for victim in victim.qga victim.tizzopreset outside/x.tizzopreset; do
    echo "keep me" >"$d/$victim"
done
ln -s "$d/outside" "$d/data/Factory Presets/Linked"
echo "keep me" >"$d/data/notes.txt"
# A list as a damaged or hostile file could hold it, next to a link out of the folder.
cat >"$d/data/.tizzo-installed" <<EOF
../victim.qga
$d/victim.qga
appdata/sounds/../../../victim.qga
appdata/sounds//../../../victim.qga
Factory Presets/../../victim.tizzopreset
Factory Presets/x/../../../victim.tizzopreset
Factory Presets/Linked/x.tizzopreset
notes.txt
appdata/sounds/
EOF
# shellcheck disable=SC2046
run_job "$d" $(folders_under "$d")
[ "$status" -eq 0 ] || fail "exit status $status"
for victim in victim.qga victim.tizzopreset outside/x.tizzopreset data/notes.txt; do
    holds "$d/$victim" "keep me" || fail "$victim, named in a bad line of the list, was removed"
done

begin "a link left at a temporary file's name is not written through"
d="$tmp/temp-links"
mkdir -p "$d"
# shellcheck disable=SC2046
run_job "$d" $(folders_under "$d")
[ "$status" -eq 0 ] || fail "first install: exit status $status"
default="Factory Presets/01_Factory Presets/01_Default.tizzopreset"
echo "keep me" >"$d/victim-list"
echo "keep me" >"$d/victim-preset"
# The names the temporary files had: the list's and a preset's.
ln -s "$d/victim-list" "$d/data/.tizzo-installed.new"
ln -s "$d/victim-preset" "$d/data/Factory Presets/01_Factory Presets/.01_Default.tizzopreset.tizzo-new"
# shellcheck disable=SC2046
run_job "$d" $(folders_under "$d") RUNTEST_VERSION=2
[ "$status" -eq 0 ] || fail "second install: exit status $status"
for victim in victim-list victim-preset; do
    holds "$d/$victim" "keep me" || fail "$victim, behind a link at a temporary file's name, was written"
done
for f in .tizzo-installed "$default"; do
    if [ ! -f "$d/data/$f" ] || [ -L "$d/data/$f" ]; then fail "$f is not a file of its own"; fi
    # The data is read by every user's plug-in.
    [ "$(stat -c %a "$d/data/$f")" = 644 ] || fail "$f has the mode $(stat -c %a "$d/data/$f"), not 644"
done
holds "$d/data/$default" "preset 01_Factory Presets/01_Default.tizzopreset 2" || fail "Default not replaced"
left="$(find "$d/data" -name '*.tizzo-new' ! -type l)"
[ -z "$left" ] || fail "temporary files left: $left"

begin "files at the names it ships that the list does not name are replaced, and counted"
d="$tmp/unlisted"
default="Factory Presets/01_Factory Presets/01_Default.tizzopreset"
# The runs in turn: what is done to the data folder before each, and the count the job must report
# (none: no such line).
steps=(
    "two shipped files there, no list|2"
    "the list the last run wrote|"
    "the list removed|9"
)
for row in "${steps[@]}"; do
    IFS='|' read -r step count <<<"$row"
    case "$step" in
        two*)
            mkdir -p "$d/data/appdata/sounds" "$(dirname "$d/data/$default")"
            echo "the user's" >"$d/data/appdata/sounds/Egg.qga"
            echo "the user's" >"$d/data/$default"
            ;;
        *removed) rm -f "$d/data/.tizzo-installed" ;;
    esac
    # shellcheck disable=SC2046
    run_job "$d" $(folders_under "$d")
    [ "$status" -eq 0 ] || fail "$step: exit status $status"
    holds "$d/data/appdata/sounds/Egg.qga" "archive Egg 1" || fail "$step: Egg.qga not replaced"
    said="$(grep "^replaced .* did not list$" "$out" || true)"
    if [ -z "$count" ]; then
        [ -z "$said" ] || fail "$step: says \"$said\""
    else
        [ "$said" = "replaced $count files in $d/data that .tizzo-installed did not list" ] \
            || fail "$step: says \"$said\", not that it replaced $count unlisted files"
    fi
done

begin "a folder where a file goes, or a link out of the data folder, stops the job before it replaces anything"
# The place (under the case's folder), what stands there (a folder; a link to a folder outside that
# takes what was there), the factory presets of the install before (none: a data folder installed to
# for the first time), when the job stops (before deps.sh
# and the build where the install before or the checkout names the file, else after the build), and
# who runs the job where the test runs as root: root, or a user without root's rights.
places=(
    "data/Factory Presets/02_Grooves|link|v1|before building"
    "data/appdata/sounds|link|v1|before building"
    "data/appdata|link|v1|before building"
    "data/appdata|link|v1|before building|nobody"
    "data/Factory Presets|link|v1|before building"
    "data/Factory Presets|link|none|before building"
    "data/Factory Presets/04_Textures|link|v2|after building"
    "data/Factory Presets/01_Factory Presets/01_Default.tizzopreset|folder|v1|before building"
    "data/appdata/sounds/Egg.qga|folder|v1|before building"
    "data/appdata/sounds/Egg.qga|folder|v1|before building|nobody"
    "data/.tizzo-installed|folder|v1|before building"
    "bin/Tizzo|folder|v1|before building"
    "data/Factory Presets/02_Grooves/03_Hip Hop Kit.tizzopreset|folder|v2|after building"
)
# The installs before, made once and copied for each case (nothing in them names their folder).
for v in 1 2; do
    presets="presets_v$v"
    # shellcheck disable=SC2046
    run_job "$tmp" $(folders_under "$tmp/installed-v$v") RUNTEST_PRESETS="${!presets}"
    [ "$status" -eq 0 ] || fail "the install before, with presets_v$v: exit status $status"
done
# The plug-ins of the first install, with neither its data folder nor its build (whose presets would
# name them).
cp -a "$tmp/installed-v1" "$tmp/installed-none"
rm -rf "$tmp/installed-none/data" "$tmp/installed-none/build"
mkdir "$tmp/installed-none/data"
for row in "${places[@]}"; do
    IFS='|' read -r place kind first when who <<<"$row"
    what="$place ($kind${who:+, as $who})"
    d="$tmp/place"
    rm -rf "$d"
    cp -a "$tmp/installed-$first" "$d"
    if [ "$kind" = link ]; then
        if [ -e "$d/$place" ]; then mv "$d/$place" "$d/outside"; else mkdir "$d/outside"; fi
        ln -s "$d/outside" "$d/$place"
    else
        rm -f "$d/$place"
        mkdir -p "$d/$place"
        echo "the user's" >"$d/$place/inside"
    fi
    mkdir -p "$d/outside"
    for f in data bin outside; do cp -a "$d/$f" "$d/$f.before"; done
    stop=()
    [ "$when" = "after building" ] || stop=(RUNTEST_STOP_AT_DEPS=1)
    as_root=0
    if [ "$(id -u)" -eq 0 ]; then
        if [ -n "$who" ]; then
            chmod a+rx "$tmp" && chmod -R a+rX "$checkout" "$stubs"
            chown -R "$who" "$d"
            as_user=(setpriv --reuid="$who" --regid=nogroup --clear-groups)
        else
            as_root=1
        fi
    fi
    # shellcheck disable=SC2046
    run_job "$d" $(folders_under "$d") RUNTEST_PRESETS="$presets_v1" RUNTEST_VERSION=2 "${stop[@]}"
    as_user=()
    [ "$status" -ne 0 ] || fail "$what: not stopped"
    # It names the place itself, not a folder below it (a link's is in the folder it leads to); the
    # path and what is wrong with it may be on lines of their own.
    if [ "$kind" = link ]; then said="$d/$place leads out of $d/data "; else said="$d/$place is a folder"; fi
    sed -e ':a' -e 'N' -e '$!ba' -e 's/\n */ /g' "$out" | grep -qF -- "$said" \
        || fail "$what: the message does not say \"$said\""
    grep -q "^Move what is named out of the way" "$out" || fail "$what: the message does not say to move it"
    # Root could write through the link: the job refuses it. Root is suggested no folder in root's
    # home, which other users' hosts cannot read, but told to name one elsewhere.
    if [ "$kind" = link ] && [ "$as_root" -eq 1 ]; then
        grep -q "^stopped before .*: a link leading out of the data folder is refused:$" "$out" \
            || fail "$what: as root, the message does not say that the link is refused"
        grep -q "name another data folder" "$out" || fail "$what: as root, the message does not say to name another data folder"
    elif [ "$kind" = link ]; then
        grep -q "^stopped before .*: as [^ ]* this job cannot put its files in these folders:$" "$out" \
            || fail "$what: the message does not say the job cannot put its files there"
    fi
    if [ "$as_root" -eq 1 ]; then
        ! grep -qF "\$HOME" "$out" || fail "$what: as root, the message suggests a folder in root's home"
        grep -q "not in root's home" "$out" || fail "$what: as root, the message does not say where else"
    fi
    # The folders are writable, only something in them is in the way: the command to run it again
    # keeps each folder as given.
    paste_again '/^Move what is named out of the way/'
    for pair in $(folders_under "$d"); do
        [ "$(recorded again "${pair%%=*}")" = "${pair#*=}" ] || fail "$what: ${pair%%=*} is not kept: $cmd"
    done
    # deps.sh installs as root only; for any other user it only checks, before the folders are.
    if [ "$when" = "before building" ]; then
        if [ -e "$record/deps" ] || [ -e "$record/cmake" ] || [ -e "$record/ninja" ]; then
            fail "$what: not stopped before building"
        fi
    else
        [ -e "$record/ninja" ] || fail "$what: stopped before building, where the case means after it"
    fi
    holds "$d/vst3/Tizzo.vst3/Contents/x86_64-linux/Tizzo.so" "vst3 1" || fail "$what: the VST3 was replaced"
    holds "$d/lv2/Tizzo.lv2/manifest.ttl" "lv2 1" || fail "$what: the LV2 was replaced"
    for f in data bin outside; do
        diff -r --no-dereference "$d/$f.before" "$d/$f" >/dev/null || fail "$what: $f was changed"
    done
done

begin "a user who is not root, with the default folders, is told to run it as root"
# Root runs the job as nobody. Many a Debian has no sudo: the message names none. The packages
# missing, if any: one run names them as well as the folders.
for missing in "" "libfftw3-dev lv2-dev"; do
    what="packages missing: ${missing:-none}"
    if [ "$(id -u)" -eq 0 ]; then
        chmod a+rx "$tmp" && chmod -R a+rX "$checkout" "$stubs"
        as_user=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
    fi
    run_job "$tmp" RUNTEST_STOP_AT_DEPS=1 RUNTEST_MISSING="$missing"
    as_user=()
    [ "$status" -ne 0 ] || fail "$what: not stopped"
    grep -qx "Run it again as root, or name folders you can write:" "$out" || fail "$what: not told to run it as root"
    ! grep -q "sudo" "$out" || fail "$what: the message relies on sudo"
    if [ -n "$missing" ]; then
        grep -qx "    $missing" "$out" || fail "$what: the missing packages are not named"
    fi
    if [ -e "$record/cmake" ] || [ -e "$record/ninja" ]; then fail "$what: the build ran"; fi
    expect_short_lines "$what"
done

begin "with the default folders, every line it prints is under 100 characters"
# The job would write to the machine's own folders: a copy of it runs, with each default folder under
# $defaults, and no variable naming a folder.
text="$(cat "$checkout/scripts/run.sh")"
text="${text//\/usr\/local\//"$defaults/usr/local/"}"
text="${text//\/opt\/Qvorholm\//"$defaults/opt/Qvorholm/"}"
job="$checkout/scripts/run-defaults.sh"
printf '%s\n' "$text" >"$job"
data="$defaults/opt/Qvorholm/Tizzo"
log="$checkout/build-release/build.log"
# Every variable set but empty: each is refused, naming its default. Only where all five defaults are
# the stand-ins or in the checkout does the copy run on.
run_job "$checkout" TIZZO_BUILD_DIR= TIZZO_VST3_DIR= TIZZO_LV2_DIR= TIZZO_BIN_DIR= TIZZO_SHARED_DATA_DIR=
expect_short_lines "every variable set but empty"
named="$(sed -n 's/.* unset it for the default (\(.*\))$/\1/p' "$out")"
stand_ins=1
[ "$(grep -c . <<<"$named")" -eq 5 ] || stand_ins=0
while IFS= read -r f; do
    case "$f" in "$defaults"/* | "$checkout"/*) ;; *) stand_ins=0 ;; esac
done <<<"$named"
[ "$stand_ins" -eq 1 ] || fail "the copy's default folders are not all stand-ins: it is not run"
# What is in the data folder before, or what the build says; the status the job ends with, and a
# line that shows it came to the long line the case is about.
default_runs=(
    "a whole install, with a compiler warning|warning|0|compiler warning lines (see $log)"
    "a build that fails|error|1|the whole log: $log"
    "a listed preset whose folder leads out of the data folder|listed link|0|Factory Presets/Linked/x.tizzopreset"
    "Factory Presets leading out of the data folder|linked presets|1|leads out of"
    "a folder where the default preset goes|folder|1|is a folder where a file goes"
)
for row in "${default_runs[@]}"; do
    [ "$stand_ins" -eq 1 ] || break
    IFS='|' read -r what setup want said <<<"$row"
    rm -rf "$defaults" "$checkout/build-release"
    mkdir -p "$data" "$defaults/outside"
    says=()
    case "$setup" in
        warning) says=(RUNTEST_NINJA_SAYS="src/Voice.cpp:12:7: warning: unused variable 'gain'") ;;
        error) says=(RUNTEST_NINJA_SAYS="src/Voice.cpp:12:7: error: 'gain' was not declared" RUNTEST_NINJA_STATUS=1) ;;
        "listed link")
            mkdir -p "$data/Factory Presets"
            ln -s "$defaults/outside" "$data/Factory Presets/Linked"
            echo "keep me" >"$defaults/outside/x.tizzopreset"
            echo "Factory Presets/Linked/x.tizzopreset" >"$data/.tizzo-installed"
            ;;
        "linked presets") ln -s "$defaults/outside" "$data/Factory Presets" ;;
        folder) mkdir -p "$data/Factory Presets/01_Factory Presets/01_Default.tizzopreset" ;;
    esac
    # The Standalone's default folder is on PATH, as /usr/local/bin is.
    run_job "$checkout" PATH="$defaults/usr/local/bin:$stubs:$PATH" "${says[@]}"
    [ "$status" -eq "$want" ] || fail "$what: exit status $status, not $want"
    grep -qF -- "$said" "$out" || fail "$what: the output does not say \"$said\""
    expect_short_lines "$what"
    # A stop's message holds no empty line: as root, with no folder to suggest, the command to run it
    # again comes right after the line that leads to it.
    ! sed -n '/^stopped before/,$p' "$out" | grep -qx '' || fail "$what: an empty line in the stop's message"
done
job="$checkout/scripts/run.sh"

begin "relative paths are taken from the folder the command is run in"
d="$tmp/relative"
mkdir -p "$d/user"
run_job "$d/user" TIZZO_BUILD_DIR=b TIZZO_VST3_DIR=v/vst3 TIZZO_LV2_DIR=./l TIZZO_BIN_DIR=bin \
    TIZZO_SHARED_DATA_DIR=data
[ "$status" -eq 0 ] || fail "exit status $status"
for f in b/build.log v/vst3/Tizzo.vst3 l/Tizzo.lv2 bin/Tizzo data/appdata/sounds/Egg.qga \
    "data/Factory Presets/01_Factory Presets/01_Default.tizzopreset"; do
    [ -e "$d/user/$f" ] || fail "$f is not where the user ran the command"
done
for f in b v l bin data; do
    [ ! -e "$checkout/$f" ] || fail "$f was made in the checkout"
done
# The demo is written into the checkout's out/, through the installed VST3, with the data found.
[ "$(recorded host cwd)" = "$checkout" ] || fail "the demo was not rendered in the checkout"
grep -qxF "arg=$d/user/v/vst3/Tizzo.vst3" "$record/host" 2>/dev/null \
    || fail "the demo did not load the installed VST3"
grep -qxF "arg=out/demo.wav" "$record/host" 2>/dev/null || fail "the demo is not out/demo.wav"
[ "$(recorded host data)" = "$d/user/data" ] || fail "the demo was not given the data folder"

begin "the demo's render: lilv's warnings of a plug-in found twice are left out, the rest kept"
# The case, what the render prints on stderr (lines parted by ;) and the status it ends with, that of
# the job. lilv warns of each plug-in found in two bundles in three lines; its other warnings stay.
lilv="lilv_world_add_plugin(): warning:"
twice="$lilv Duplicate plugin <urn:qvorholm:tizzo>;$lilv ... found in file:///usr/local/lib/lv2/Tizzo.lv2/"
twice="$twice;$lilv ... and      file:///home/ann/.lv2/Tizzo.lv2/ (ignored)"
renders=(
    "found twice|$twice|0"
    "among other warnings|$lilv Reloading plugin <urn:qvorholm:tizzo>;$twice;a warning;$twice|0"
    "a render that fails|$twice;cannot write out/demo.wav|3"
)
d="$tmp/render"
for row in "${renders[@]}"; do
    IFS='|' read -r what says want <<<"$row"
    rm -rf "$d"
    mkdir -p "$d"
    # shellcheck disable=SC2046
    run_job "$d" $(folders_under "$d") RUNTEST_HOST_SAYS="${says//;/$'\n'}" RUNTEST_HOST_STATUS="$want"
    [ "$status" -eq "$want" ] || fail "$what: exit status $status"
    IFS=';' read -r -a lines <<<"$says"
    for line in "rendered out/demo.wav: 16.000 s, peak -6.0 dBFS" "${lines[@]}"; do
        if [[ ";$twice;" == *";$line;"* ]]; then
            ! grep -qxF -- "$line" "$out" || fail "$what: \"$line\" is shown"
        else
            grep -qxF -- "$line" "$out" || fail "$what: \"$line\" is not shown"
        fi
    done
    if [ "$want" -eq 0 ]; then
        grep -qx "Done. Where things are:" "$out" || fail "$what: the run did not go on after the render"
    else
        ! grep -q "^Done" "$out" || fail "$what: the run went on after the render failed"
    fi
done

begin "variables it refuses, before deps.sh and the build"
d="$tmp/refused"
mkdir -p "$d/user"
printf 'a file\n' >"$d/a-file"
# The variable, its value, and what the message must say (root cannot make a folder under a file).
refusals=(
    "TIZZO_LV2_DIR|~/.lv2|begins with a literal ~|write TIZZO_LV2_DIR=\$HOME/.lv2 instead"
    "TIZZO_SHARED_DATA_DIR|~|begins with a literal ~|write TIZZO_SHARED_DATA_DIR=\$HOME instead"
    "TIZZO_BIN_DIR|~root/bin|begins with a literal ~|full path"
    "TIZZO_BUILD_DIR||TIZZO_BUILD_DIR is set but empty|"
    "TIZZO_VST3_DIR||TIZZO_VST3_DIR is set but empty|"
    "TIZZO_LV2_DIR||TIZZO_LV2_DIR is set but empty|"
    "TIZZO_BIN_DIR||TIZZO_BIN_DIR is set but empty|"
    "TIZZO_SHARED_DATA_DIR||TIZZO_SHARED_DATA_DIR is set but empty|"
    "TIZZO_BUILD_DIR|$d/a-file/build|build (TIZZO_BUILD_DIR)|$d/a-file is not a folder"
    "TIZZO_LV2_DIR|$d/lv2:x|TIZZO_LV2_DIR names $d/lv2:x,|holds a :"
    "TIZZO_VST3_DIR|v:st3|TIZZO_VST3_DIR names $d/user/v:st3,|holds a :"
)
for row in "${refusals[@]}"; do
    IFS='|' read -r var value said also <<<"$row"
    # shellcheck disable=SC2046
    run_job "$d/user" $(folders_under "$d/user") "$var=$value" RUNTEST_STOP_AT_DEPS=1
    what="$var='$value'"
    [ "$status" -ne 0 ] || fail "$what: not refused"
    if [ -e "$record/deps" ] || [ -e "$record/deps-check" ]; then fail "$what: deps.sh ran"; fi
    if [ -e "$record/cmake" ] || [ -e "$record/ninja" ]; then fail "$what: the build ran"; fi
    grep -qF -- "$said" "$out" || fail "$what: the message does not say \"$said\""
    [ -z "$also" ] || grep -qF -- "$also" "$out" || fail "$what: the message does not say \"$also\""
    if [ -e "$d/user/~" ] || [ -e "$checkout/~" ]; then fail "$what: a folder named ~ was made"; fi
    [ ! -e "$d/user/vst3" ] || fail "$what: something was installed"
    rm -rf "$d/user" "$checkout/~"
    mkdir -p "$d/user"
done

#==================================================================================================
begin "the commands the end prints paste as printed"
# Every character a shell treats specially in a folder's name.
w="$tmp/odd/a b \$HOME 'q' \"d\" \`x\` \\ *; &"
mkdir -p "$w"
run_job "$tmp" TIZZO_BUILD_DIR="$w/build" TIZZO_VST3_DIR="$w/vst3" TIZZO_LV2_DIR="$w/lv2" \
    TIZZO_BIN_DIR="$w/bin" TIZZO_SHARED_DATA_DIR="$w/data"
[ "$status" -eq 0 ] || fail "exit status $status"
data="$(realpath -m "$w/data")"
lv2="$(realpath -m "$w/lv2")"

# The Standalone's command starts the installed Standalone with the data folder.
cmd="$(sed -n '/start it with:$/{n;s/^    //p;}' "$out")"
rm -f "$record/standalone"
paste_run "$cmd"
[ "$(recorded standalone data)" = "$data" ] || fail "the Standalone's command: $cmd"

# The host's command, over its lines.
cmd="$(sed -n '/for example:$/,/^    ardour$/{/for example:$/d;s/^    //p;}' "$out")"
rm -f "$record/ardour"
paste_run "$cmd"
[ "$(recorded ardour data)" = "$data" ] || fail "the host's command, TIZZO_SHARED_DATA_DIR: $cmd"
[ "$(recorded ardour lv2)" = "$lv2:$home/.lv2:/usr/local/lib/lv2:/usr/lib/lv2" ] \
    || fail "the host's command, LV2_PATH: $cmd"

# The line for ~/.profile.
line="$(sed -n 's/^    \(export TIZZO_SHARED_DATA_DIR=.*\)/\1/p' "$out")"
[ -n "$line" ] || fail "no line for ~/.profile"
printf '%s\n' "$line" >"$home/.profile"
# shellcheck disable=SC2016
got="$(cd "$tmp/paste-here" && env -i HOME="$home" bash -c '. "$HOME/.profile"; printf %s "$TIZZO_SHARED_DATA_DIR"')"
[ "$got" = "$data" ] || fail "the line for ~/.profile gives '$got': $line"

# The line for ~/.config/environment.d, read by systemd's own reader of those files.
line="$(sed -n 's/^    \(TIZZO_SHARED_DATA_DIR=".*\)/\1/p' "$out")"
[ -n "$line" ] || fail "no line for ~/.config/environment.d"
generator=/usr/lib/systemd/user-environment-generators/30-systemd-environment-d-generator
if [ -x "$generator" ]; then
    mkdir -p "$home/.config/environment.d"
    printf '%s\n' "$line" >"$home/.config/environment.d/tizzo.conf"
    # It prints the assignments as shell words.
    read_back="$(env -i HOME="$home" XDG_CONFIG_HOME="$home/.config" "$generator" \
        | grep '^TIZZO_SHARED_DATA_DIR=' || true)"
    # shellcheck disable=SC2016
    got="$(env -i bash -c "$read_back"'; printf %s "$TIZZO_SHARED_DATA_DIR"')"
    [ "$got" = "$data" ] || fail "the line for environment.d gives '$got': $line"
else
    echo "    (systemd's environment.d reader is not installed: the line for it is not read back)"
fi

begin "another copy in a folder hosts search is named, with the command that removes it"
d="$tmp/copies"
h="$tmp/a home 'h'"
mkdir -p "$d" "$h/.lv2/Tizzo.lv2"
echo "another copy" >"$h/.lv2/Tizzo.lv2/manifest.ttl"
# The VST3 goes into the home folder's own VST3 folder: that one is the copy installed, not another.
# shellcheck disable=SC2046
run_job "$d" $(folders_under "$d") HOME="$h" TIZZO_VST3_DIR="$h/.vst3"
[ "$status" -eq 0 ] || fail "exit status $status"
grep -q "list Tizzo twice" "$out" || fail "no note of another copy"
# The commands for the copies in this home folder (the machine's own folders may hold others).
cmd="$(grep "^    rm -rf .*a home" "$out" || true)"
if [ -z "$cmd" ]; then
    fail "no command removing the other copy"
else
    paste_run "$cmd"
    [ ! -e "$h/.lv2/Tizzo.lv2" ] || fail "the printed command left the other copy: $cmd"
    holds "$h/.vst3/Tizzo.vst3/Contents/x86_64-linux/Tizzo.so" "vst3 1" \
        || fail "the printed commands remove the VST3 installed: $cmd"
    holds "$d/lv2/Tizzo.lv2/manifest.ttl" "lv2 1" || fail "the printed commands remove the LV2 installed: $cmd"
fi

begin "a copy only root can remove is named with the command to run as root"
d="$tmp/root-copy"
h="$d/home"
mkdir -p "$h/.lv2/Tizzo.lv2" "$checkout/out"
echo "another copy" >"$h/.lv2/Tizzo.lv2/manifest.ttl"
# A folder the job's user cannot write: root writes any, so root runs the job as nobody.
chmod 555 "$h/.lv2"
if [ "$(id -u)" -eq 0 ]; then
    chmod a+rx "$tmp" && chmod -R a+rX "$checkout" "$stubs"
    chown nobody "$d"
    as_user=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
fi
# shellcheck disable=SC2046
run_job "$d" $(folders_under "$d") HOME="$h"
as_user=()
[ "$status" -eq 0 ] || fail "exit status $status"
! grep -q "sudo" "$out" || fail "the end relies on sudo"
# The command follows the line saying to run it as root.
cmd="$(sed -n '/^  run as root/,/^[^ ]/{/^    rm -rf .*root-copy/s/^    //p;}' "$out")"
if [ -z "$cmd" ]; then
    fail "no command removing the other copy under a line saying to run it as root"
else
    # As root it pastes; any other user is let in first.
    [ "$(id -u)" -eq 0 ] || chmod 755 "$h/.lv2"
    paste_run "$cmd"
    [ ! -e "$h/.lv2/Tizzo.lv2" ] || fail "the printed command left the other copy: $cmd"
fi
chmod 755 "$h/.lv2"

begin "the stop message's commands paste as printed"
d="$tmp/stop"
mkdir -p "$d"
printf 'a file\n' >"$d/a-file"
# shellcheck disable=SC2046
# The build's folder given relative to where the job runs: pasted elsewhere, it must mean the same.
run_job "$d" $(folders_under "$d") TIZZO_BUILD_DIR=build TIZZO_VST3_DIR="$d/a-file/vst3" RUNTEST_STOP_AT_DEPS=1
[ "$status" -ne 0 ] || fail "not stopped"
grep -qF "VST3 (TIZZO_VST3_DIR)" "$out" || fail "the message does not name the VST3's folder"
paste_again '/ folders you can write:$\|^Name folders that can be written:$/'
# The folder that failed is replaced, the others the run was given are kept.
[ "$(recorded again TIZZO_VST3_DIR)" = "$home/.vst3" ] || fail "the suggested TIZZO_VST3_DIR: $cmd"
for pair in TIZZO_BUILD_DIR=build TIZZO_LV2_DIR=lv2 TIZZO_BIN_DIR=bin TIZZO_SHARED_DATA_DIR=data; do
    [ "$(recorded again "${pair%=*}")" = "$d/${pair#*=}" ] || fail "${pair%=*} is not kept: $cmd"
done
[ "$(recorded again arg)" = "$checkout/scripts/run.sh" ] || fail "the command to run it again: $cmd"

#==================================================================================================
begin "deps.sh, for a user who is not root with packages missing: short lines, a command to paste"
# The real deps.sh, where dpkg-query knows no package (it notes each it is asked about) and apt-get
# notes its arguments. Root runs it as nobody.
deps="$tmp/deps/deps.sh"
mkdir -p "$tmp/deps"
cp "$source_root/scripts/deps.sh" "$deps"
cat >"$stubs/dpkg-query" <<'EOF'
#!/usr/bin/env bash
echo "${@: -1}" >>"$RUNTEST_RECORD/queried"
exit 1
EOF
cat >"$stubs/apt-get" <<'EOF'
#!/usr/bin/env bash
printf '%s\n' "$@" >>"$RUNTEST_RECORD/apt-get"
EOF
chmod +x "$stubs/dpkg-query" "$stubs/apt-get"
for arg in "" tests; do
    what="deps.sh${arg:+ $arg}"
    rm -rf "$record"
    mkdir -m 777 "$record"
    if [ "$(id -u)" -eq 0 ]; then
        chmod a+rx "$tmp" && chmod -R a+rX "$tmp/deps" "$stubs"
        as_user=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
    fi
    status=0
    # shellcheck disable=SC2086
    "${as_user[@]}" env -u TIZZO_APT_LOCK_WAIT PATH="$stubs:$PATH" RUNTEST_RECORD="$record" \
        bash "$deps" $arg >"$out" 2>&1 </dev/null || status=$?
    as_user=()
    [ "$status" -eq 1 ] || fail "$what: exit status $status, not 1"
    [ -s "$record/queried" ] || fail "$what: dpkg-query was not asked"
    [ ! -e "$record/apt-get" ] || fail "$what: apt-get ran"
    expect_short_lines "$what"
    # The command it prints, over its lines, installs every package missing.
    cmd="$(sed -n '/^    apt-get install /,/[^\\]$/p' "$out")"
    paste_run "$cmd"
    asked="$(grep -v -x -e install -e '-.*' "$record/apt-get" 2>/dev/null | sort)"
    if [ -z "$asked" ] || [ "$asked" != "$(sort "$record/queried")" ]; then
        fail "$what: the printed command: $cmd"
    fi
done

begin "ninja's progress: a line at each tenth of the steps"
# ninja's step lines for counts of steps in turn (a count that starts again, as after regenerating),
# and the lines the terminal gets.
of20="10% (2 of 20 steps);20% (4 of 20 steps);30% (6 of 20 steps);40% (8 of 20 steps);50% (10 of 20 steps)"
of20="$of20;60% (12 of 20 steps);70% (14 of 20 steps);80% (16 of 20 steps);90% (18 of 20 steps);100% (20 of 20 steps)"
of905="10% (91 of 905 steps);20% (181 of 905 steps);30% (272 of 905 steps);40% (362 of 905 steps)"
of905="$of905;50% (453 of 905 steps);60% (543 of 905 steps);70% (634 of 905 steps)"
of905="$of905;80% (724 of 905 steps);90% (815 of 905 steps);100% (905 of 905 steps)"
progress=(
    "905|$of905"
    "19|"
    "20 20|$of20;$of20"
)
for row in "${progress[@]}"; do
    IFS='|' read -r counts want <<<"$row"
    got="$(for m in $counts; do for i in $(seq 1 "$m"); do echo "[$i/$m] step $i"; done; done \
        | bash "$source_root/scripts/ninja_progress.sh" | sed 's/^  //' | paste -sd ';')"
    [ "$got" = "$want" ] || fail "steps $counts: got \"$got\""
done

# Each tenth's line comes as ninja reaches its step, through the log's tee as in the scripts, while
# ninja still holds the pipe open: the writer waits for each line before it writes on (a reader that
# waits for a block of input to fill, as mawk does on a pipe, shows none until the build ends).
: >"$out"
coproc reader { tee -a "$tmp/progress.log" | bash "$source_root/scripts/ninja_progress.sh"; }
# shellcheck disable=SC2154
to_progress="${reader[1]}" from_progress="${reader[0]}" reader_pid="$reader_PID"
for i in $(seq 1 20); do
    echo "[$i/20] step $i" >&"$to_progress"
    [ $((i % 2)) -eq 0 ] || continue
    if ! IFS= read -r -t 60 line <&"$from_progress"; then
        fail "no line within 60 s of ninja's step $i of 20, with ninja's output still open"
        break
    fi
    [ "$line" = "  $((i * 5))% ($i of 20 steps)" ] || fail "at step $i of 20: got \"$line\""
done
exec {to_progress}>&-
wait "$reader_pid" || fail "the progress lines' reader failed"

echo
if [ "$failures" -gt 0 ]; then
    echo "run.sh: $failures checks failed" >&2
    exit 1
fi
echo "run.sh: all checks passed"
