// Telling the user about the Java exception that ends a launch.
#pragma once

#include <jni.h>

#include <string>

// Throwable.toString() of an exception that is not pending: its class name and message, as the
// VM's description begins; empty when it cannot be had. Nothing is left pending.
std::string ThrowableText(JNIEnv* env, jthrowable thrown);

// Has the VM describe the pending exception on standard error, and clears it. The windowed
// build shows the description in an error box instead when its standard error goes nowhere,
// since the user would otherwise see nothing at all.
void DescribeJavaException(JNIEnv* env);

// The exception that main threw goes, as the java command hands it, to the thread's uncaught
// exception handler: the application's own, or the default one that prints it on System.err.
// The VM calls it when the thread is detached with the exception pending, so this detaches the
// thread. The windowed build's error box stands in when its standard error goes nowhere.
void HandOverUncaughtException(JavaVM* vm, JNIEnv* env);
