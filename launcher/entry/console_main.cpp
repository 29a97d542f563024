// Entry point of the console builds.
#include "launcher/java_main.h"

int main(int argc, char** argv) {
    return java_main(argc, argv);
}
