// Entry point of the windowed build: the start-up code has split the command line already.
#include <cstdlib>
#include <windows.h>

int java_main(int argc, char** argv);

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    return java_main(__argc, __argv);
}
