// The three invocation entry points of a bound VM library.
#pragma once

#include <jni.h>

using CreateJavaVmFunction = jint(JNICALL*)(JavaVM** vm, void** env, void* args);
using GetDefaultJavaVmInitArgsFunction = jint(JNICALL*)(void* args);
using GetCreatedJavaVmsFunction = jint(JNICALL*)(JavaVM** vms, jsize capacity, jsize* count);

struct JvmEntryPoints {
    CreateJavaVmFunction createJavaVm = nullptr;
    GetDefaultJavaVmInitArgsFunction getDefaultJavaVmInitArgs = nullptr;
    GetCreatedJavaVmsFunction getCreatedJavaVms = nullptr;
};
