// Creating the Java VM in this process and calling into it through the JNI function tables.
#pragma once

#include "runtime/jvm_entry_points.h"

#include <jni.h>

// Creates the VM with the options (read only during the call).
bool StartJavaVM(JavaVM** vm, JNIEnv** env, const JvmEntryPoints& entryPoints,
                 JavaVMOption* options, int optionCount);
jclass FindJavaClass(JNIEnv* env, const char* name);
// Looks the main class up; a class that is not found is reported (for end users as the java
// command reports it) and gives null.
jclass GetMainClass(JNIEnv* env, const char* name);
// A system property of the running VM (System.getProperty); null when it has none. Must be
// called with no exception pending.
jstring SystemPropertyValue(JNIEnv* env, const char* name);
jobjectArray NewPlatformStringArray(JNIEnv* env, char** strings, int count);
// The VM created through these entry points, or null.
JavaVM* GetRunningJavaVM(const JvmEntryPoints& entryPoints);
// Whether the VM shares classes from an archive ("sharing" in its java.vm.info property).
bool VmSharesClasses(JNIEnv* env);
