// The launch sequence and the two hooks that the Java VM calls.
#pragma once

#include <jni.h>

int java_main(int argc, char** argv);

extern "C" void JNICALL java_AbortHook();
extern "C" void JNICALL java_ExitHook(jint code);
