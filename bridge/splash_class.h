// wendmoor.Splash, the class by which an application closes the splash picture itself:
// Class.forName("wendmoor.Splash").getMethod("close").invoke(null), with no compile-time
// dependency on the launcher.
#pragma once

#include <jni.h>

// The native side of Splash.close(); the launcher passes the function that closes its picture.
using SplashCloseNative = void(JNICALL*)(JNIEnv* env, jclass splashClass);

// Defines the class in the system class loader (the one that loads the application's classes,
// so that they see it) and registers close. False when the VM refused either; the reason has
// been traced and no exception is left pending: the launch goes on without the class.
bool DefineSplashClass(JNIEnv* env, SplashCloseNative close);
