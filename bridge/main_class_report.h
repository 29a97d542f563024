// A main class that cannot be loaded, told as the java command tells it: "Error: Could not find
// or load main class X" and its cause, instead of the VM's description of the raw exception.
#pragma once

#include <jni.h>

#include <optional>
#include <string>

// With a failed main class lookup pending: the report's lines, the pending exception cleared.
// Nothing, with the exception left pending, when loading itself did not fail (the class's
// static initialiser threw), since that exception's stack trace is what helps there.
std::optional<std::string> MainClassLoadFailureText(JNIEnv* env, const char* className);

// With the failed lookup of the main class pending: launchers with launch settings report it as
// the java command does, with the VM's class path in the trace; others have the VM describe the
// exception. The exception is cleared.
void ReportMainClassNotFound(JNIEnv* env, const char* className);
