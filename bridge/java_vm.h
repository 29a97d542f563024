// Creating the Java VM in this process and calling into it through the JNI function tables.
#pragma once

#include "core/launcher_state.h"

#include <jni.h>

bool StartJavaVM(JavaVM** vm, JNIEnv** env, const JvmEntryPoints& entryPoints);
jclass FindJavaClass(JNIEnv* env, const char* name);
jclass GetMainClass(JNIEnv* env, const char* name);
jobjectArray NewPlatformStringArray(JNIEnv* env, char** strings, int count);
JavaVM* GetRunningJavaVM();
