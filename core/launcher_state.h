// The one process-wide record through which the steps of a launch hand their results on.
#pragma once

#include <jni.h>

#include <atomic>
#include <cstdint>

using CreateJavaVmFunction = jint(JNICALL*)(JavaVM** vm, void** env, void* args);
using GetDefaultJavaVmInitArgsFunction = jint(JNICALL*)(void* args);
using GetCreatedJavaVmsFunction = jint(JNICALL*)(JavaVM** vms, jsize capacity, jsize* count);

struct JvmEntryPoints {
    CreateJavaVmFunction createJavaVm = nullptr;
    GetDefaultJavaVmInitArgsFunction getDefaultJavaVmInitArgs = nullptr;
    GetCreatedJavaVmsFunction getCreatedJavaVms = nullptr;
};

struct LauncherState {
    bool publicJreAllowed = false;
    bool agentMode = false;
    bool dpiAware = false;
    char* requiredJreVersion = nullptr;
    char* classPath = nullptr;
    std::int32_t classPathCapacity = 0;
    JavaVMOption* options = nullptr;
    std::int32_t optionCount = 0;
    std::int32_t optionCapacity = 0;
    char* mainClassName = nullptr;
    char* cacheFilePath = nullptr;
    // Written by the exit hook on a VM thread, read once by the main thread after main returned.
    std::atomic<std::int32_t> exitStatus{0};
    JvmEntryPoints jvmEntryPoints;
};

extern LauncherState launcherState;
