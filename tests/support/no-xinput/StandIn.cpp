// A library named as XCB's input extension library (libxcb-xinput.so.0) that holds none of its
// functions. Put first on the library path, it makes the process look like one on a system without
// that library: the key routing then hears no presses of the mouse's buttons.
extern "C"
{
    int tizzoNoInputExtension = 1;
}
