#include "bridge/main_class_report.h"

#include "bridge/java_exception.h"
#include "bridge/java_vm.h"
#include "core/diagnostics.h"

namespace {

bool IsInstanceOfClass(JNIEnv* env, jobject object, const char* className) {
    jclass type = env->FindClass(className);
    if (type == nullptr) {
        env->ExceptionClear();
        return false;
    }
    const bool result = env->IsInstanceOf(object, type) == JNI_TRUE;
    env->DeleteLocalRef(type);
    return result;
}

jthrowable CauseOf(JNIEnv* env, jthrowable thrown) {
    jclass throwable = env->FindClass("java/lang/Throwable");
    jmethodID getCause =
        throwable ? env->GetMethodID(throwable, "getCause", "()Ljava/lang/Throwable;") : nullptr;
    auto cause =
        getCause ? static_cast<jthrowable>(env->CallObjectMethod(thrown, getCause)) : nullptr;
    env->ExceptionClear();
    if (throwable != nullptr)
        env->DeleteLocalRef(throwable);
    return cause;
}

// The VM says that the class itself is missing with a NoClassDefFoundError whose cause is the
// class loader's ClassNotFoundException; java names that cause. A class that is there but needs
// a missing one (its superclass) is named by the NoClassDefFoundError itself.
std::string NotFoundCause(JNIEnv* env, jthrowable thrown, const std::string& className) {
    const std::string text = ThrowableText(env, thrown);
    jthrowable cause = CauseOf(env, thrown);
    if (cause == nullptr)
        return text;
    std::string causeText;
    if (IsInstanceOfClass(env, cause, "java/lang/ClassNotFoundException"))
        causeText = ThrowableText(env, cause);
    env->DeleteLocalRef(cause);
    const std::string missingItself = "java.lang.ClassNotFoundException: " + className;
    return causeText == missingItself ? causeText : text;
}

// The class path the VM searched, from its java.class.path property.
std::string ClassPathOfVm(JNIEnv* env) {
    std::string text;
    if (jstring value = SystemPropertyValue(env, "java.class.path")) {
        if (const char* chars = env->GetStringUTFChars(value, nullptr)) {
            text = chars;
            env->ReleaseStringUTFChars(value, chars);
        }
        env->DeleteLocalRef(value);
    }
    env->ExceptionClear();
    return text;
}

} // namespace

std::optional<std::string> MainClassLoadFailureText(JNIEnv* env, const char* className) {
    jthrowable thrown = env->ExceptionOccurred();
    if (thrown == nullptr)
        return std::nullopt;
    env->ExceptionClear();
    const std::string name = className;
    std::optional<std::string> text;
    if (IsInstanceOfClass(env, thrown, "java/lang/ExceptionInInitializerError")) {
        // Not a loading failure: the VM describes it with its stack trace.
    } else if (IsInstanceOfClass(env, thrown, "java/lang/NoClassDefFoundError") ||
               IsInstanceOfClass(env, thrown, "java/lang/ClassNotFoundException")) {
        text = "Error: Could not find or load main class " + name +
               "\nCaused by: " + NotFoundCause(env, thrown, name) + "\n";
    } else if (IsInstanceOfClass(env, thrown, "java/lang/LinkageError")) {
        text = "Error: LinkageError occurred while loading main class " + name + "\n\t" +
               ThrowableText(env, thrown) + "\n";
    }
    if (!text)
        env->Throw(thrown);
    env->DeleteLocalRef(thrown);
    return text;
}

void ReportMainClassNotFound(JNIEnv* env, const char* className) {
    if (!AreReportsForEndUsers()) {
        DescribeJavaException(env);
        return;
    }
    // The property is asked for with the lookup's exception set aside, as JNI requires.
    jthrowable thrown = env->ExceptionOccurred();
    env->ExceptionClear();
    Trace("Main class %s not loaded from the class path %s\n", className,
          ClassPathOfVm(env).c_str());
    if (thrown != nullptr) {
        env->Throw(thrown);
        env->DeleteLocalRef(thrown);
    }
    if (const std::optional<std::string> report = MainClassLoadFailureText(env, className))
        ReportJavaStyleError(*report);
    else
        DescribeJavaException(env);
}
