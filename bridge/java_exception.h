// Telling the user about the Java exception that ends a launch.
#pragma once

#include <jni.h>

// Has the VM describe the pending exception on standard error, and clears it. The windowed
// build shows the description in an error box instead when its standard error goes nowhere,
// since the user would otherwise see nothing at all.
void DescribeJavaException(JNIEnv* env);
