#!/usr/bin/env bash
# The main job: installs what the build needs, builds the plug-in in Release, installs the VST3, the LV2
# and the data folders (instrument archives), and renders a demo through the installed VST3.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/deps.sh

build="${TIZZO_BUILD_DIR:-build-release}"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTIZZO_BUILD_TESTS=OFF
ninja -C "$build" -j "$(nproc)"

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
TIZZO_SHARED_DATA_DIR="$shared" "$build/bin/tizzo-host" render "$vst3_dir/Tizzo.vst3" out/demo.wav \
    --seconds 16 --bpm 120 --rate 48000 --block 256 --notes 12
