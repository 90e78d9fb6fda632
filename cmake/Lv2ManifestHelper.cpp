// The program that writes the LV2 bundle's description at build time: JUCE's own, run with this
// build's data. It loads the plug-in, whose processor reads the sound set at construction; pointed at
// the sounds the build made and at a scratch user folder, it finds what it needs (no "missing files"
// report in the build's output, though nothing is wrong), reads nothing installed on the build machine
// and writes nothing into the builder's home.
#include <cstdlib>

#define main juceLv2TurtleDumpMain
#include <juce_audio_plugin_client/LV2/juce_LV2TurtleDumpProgram.cpp>
#undef main

int main (int argc, const char** argv)
{
    setenv ("TIZZO_SHARED_DATA_DIR", TIZZO_LV2_HELPER_SHARED_DIR, 1);
    setenv ("TIZZO_USER_DATA_DIR", TIZZO_LV2_HELPER_USER_DIR, 1);
    return juceLv2TurtleDumpMain (argc, argv);
}
