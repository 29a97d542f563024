#include "bridge/splash_class.h"

#include "bridge/java_exception.h"
#include "bridge/splash_class_bytes.h"
#include "core/diagnostics.h"

#include <string>

namespace {

// Traces why the class is missing and clears what the VM left pending.
bool GiveUp(JNIEnv* env, const char* step) {
    std::string reason;
    if (jthrowable thrown = env->ExceptionOccurred()) {
        env->ExceptionClear();
        reason = ThrowableText(env, thrown);
        env->DeleteLocalRef(thrown);
    }
    Trace("No class wendmoor.Splash: %s failed%s%s\n", step, reason.empty() ? "" : ": ",
          reason.c_str());
    return false;
}

// ClassLoader.getSystemClassLoader(): the loader of the class path, which FindClass uses for the
// main class too.
jobject SystemClassLoader(JNIEnv* env) {
    jclass loaderClass = env->FindClass("java/lang/ClassLoader");
    if (loaderClass == nullptr)
        return nullptr;
    jmethodID getSystemLoader =
        env->GetStaticMethodID(loaderClass, "getSystemClassLoader", "()Ljava/lang/ClassLoader;");
    jobject loader =
        getSystemLoader ? env->CallStaticObjectMethod(loaderClass, getSystemLoader) : nullptr;
    env->DeleteLocalRef(loaderClass);
    return loader;
}

} // namespace

bool DefineSplashClass(JNIEnv* env, SplashCloseNative close) {
    jobject loader = SystemClassLoader(env);
    if (loader == nullptr)
        return GiveUp(env, "ClassLoader.getSystemClassLoader");
    jclass splash = env->DefineClass(kSplashClassName, loader,
                                     reinterpret_cast<const jbyte*>(kSplashClassBytes.data()),
                                     static_cast<jsize>(kSplashClassBytes.size()));
    env->DeleteLocalRef(loader);
    if (splash == nullptr)
        return GiveUp(env, "DefineClass");
    JNINativeMethod method{const_cast<char*>(kSplashCloseName),
                           const_cast<char*>(kSplashCloseSignature),
                           reinterpret_cast<void*>(close)};
    const bool registered = env->RegisterNatives(splash, &method, 1) == JNI_OK;
    env->DeleteLocalRef(splash);
    if (!registered)
        return GiveUp(env, "RegisterNatives");
    Trace("Defined wendmoor.Splash\n");
    return true;
}
