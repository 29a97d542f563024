#include "bridge/java_exception.h"

#include "core/build_variant.h"
#include "core/diagnostics.h"
#include "platform/debug_output.h"

#include <string>

namespace {

bool ShowsExceptionsInABox() {
    return IsWindowedBuild() && platform::StandardErrorGoesNowhere();
}

} // namespace

std::string ThrowableText(JNIEnv* env, jthrowable thrown) {
    std::string text;
    jclass throwable = env->FindClass("java/lang/Throwable");
    jmethodID toString =
        throwable ? env->GetMethodID(throwable, "toString", "()Ljava/lang/String;") : nullptr;
    jstring description =
        toString ? static_cast<jstring>(env->CallObjectMethod(thrown, toString)) : nullptr;
    if (description != nullptr) {
        if (const char* chars = env->GetStringUTFChars(description, nullptr)) {
            text = chars;
            env->ReleaseStringUTFChars(description, chars);
        }
        env->DeleteLocalRef(description);
    }
    // Whatever went wrong on the way must not stay pending for the clean-up.
    if (jthrowable secondary = env->ExceptionOccurred()) {
        env->ExceptionClear();
        env->DeleteLocalRef(secondary);
    }
    if (throwable != nullptr)
        env->DeleteLocalRef(throwable);
    return text;
}

void HandOverUncaughtException(JavaVM* vm, JNIEnv* env) {
    if (ShowsExceptionsInABox())
        DescribeJavaException(env);
    else
        vm->DetachCurrentThread();
}

void DescribeJavaException(JNIEnv* env) {
    if (!ShowsExceptionsInABox()) {
        env->ExceptionDescribe();
        return;
    }
    jthrowable thrown = env->ExceptionOccurred();
    if (thrown == nullptr)
        return;
    env->ExceptionClear();
    std::string description = ThrowableText(env, thrown);
    if (description.empty())
        description = "a Java exception";
    env->DeleteLocalRef(thrown);
    ReportError("Exception in thread \"main\" %s\n", description.c_str());
}
