#include "bridge/java_vm.h"

#include "bridge/java_exception.h"
#include "bridge/main_class_report.h"
#include "core/checked_alloc.h"
#include "core/diagnostics.h"
#include "platform/arguments.h"
#include "platform/unicode_text.h"

#include <cstdlib>
#include <cstring>

namespace {

// The encoding in which the system hands the launcher its texts (the ANSI code page on Windows,
// the locale's encoding elsewhere), as the VM reports it; null when the VM does not say.
jstring NativeEncodingName(JNIEnv* env) {
    return SystemPropertyValue(env, "sun.jnu.encoding");
}

jstring NewStringInEncoding(JNIEnv* env, const char* text, jstring encoding) {
    const jsize length = static_cast<jsize>(std::strlen(text));
    jclass stringClass = env->FindClass("java/lang/String");
    if (stringClass == nullptr)
        return nullptr;
    jmethodID constructor = encoding
                                ? env->GetMethodID(stringClass, "<init>", "([BLjava/lang/String;)V")
                                : env->GetMethodID(stringClass, "<init>", "([B)V");
    if (constructor == nullptr)
        return nullptr;
    jbyteArray bytes = env->NewByteArray(length);
    if (bytes == nullptr)
        return nullptr;
    env->SetByteArrayRegion(bytes, 0, length, reinterpret_cast<const jbyte*>(text));
    jstring result = nullptr;
    if (!env->ExceptionOccurred()) {
        result = static_cast<jstring>(
            encoding ? env->NewObject(stringClass, constructor, bytes, encoding)
                     : env->NewObject(stringClass, constructor, bytes));
    }
    env->DeleteLocalRef(bytes);
    return result;
}

// A Java string straight from the UTF-16 form of a UTF-8 text: no code page in between.
jstring NewStringFromUtf8(JNIEnv* env, const char* text) {
    const std::u16string utf16 = platform::Utf8ToUtf16(text);
    static_assert(sizeof(jchar) == sizeof(char16_t));
    return env->NewString(reinterpret_cast<const jchar*>(utf16.data()),
                          static_cast<jsize>(utf16.size()));
}

} // namespace

jstring SystemPropertyValue(JNIEnv* env, const char* name) {
    jclass systemClass = env->FindClass("java/lang/System");
    if (systemClass == nullptr) {
        env->ExceptionClear();
        return nullptr;
    }
    jmethodID getProperty = env->GetStaticMethodID(systemClass, "getProperty",
                                                   "(Ljava/lang/String;)Ljava/lang/String;");
    jstring key = getProperty ? env->NewStringUTF(name) : nullptr;
    jobject value = key ? env->CallStaticObjectMethod(systemClass, getProperty, key) : nullptr;
    if (env->ExceptionOccurred()) {
        env->ExceptionClear();
        value = nullptr;
    }
    if (key)
        env->DeleteLocalRef(key);
    env->DeleteLocalRef(systemClass);
    return static_cast<jstring>(value);
}

bool StartJavaVM(JavaVM** vm, JNIEnv** env, const JvmEntryPoints& entryPoints,
                 JavaVMOption* options, int optionCount) {
    JavaVMInitArgs args;
    std::memset(&args, 0, sizeof args);
    args.version = JNI_VERSION_1_2;
    args.nOptions = optionCount;
    args.options = options;
    args.ignoreUnrecognized = JNI_FALSE;
    const jint result = entryPoints.createJavaVm(vm, reinterpret_cast<void**>(env), &args);
    return result == 0;
}

jclass FindJavaClass(JNIEnv* env, const char* name) {
    const std::size_t length = std::strlen(name);
    char* slashed = static_cast<char*>(CheckedMalloc(length + 1));
    const std::int64_t start = IsDebugTraceEnabled() ? ReadPerformanceCounter() : 0;
    for (std::size_t i = 0; i <= length; ++i)
        slashed[i] = name[i] == '.' ? '/' : name[i];
    jclass found = env->FindClass(slashed);
    std::free(slashed);
    if (IsDebugTraceEnabled()) {
        const std::int64_t elapsed = CounterToMicroseconds(ReadPerformanceCounter() - start);
        Trace("%ld micro seconds to load main class\n",
              static_cast<long>(static_cast<std::int32_t>(elapsed)));
        Trace("----_JAVA_LAUNCHER_DEBUG----\n");
    }
    return found;
}

jclass GetMainClass(JNIEnv* env, const char* name) {
    DebugTrace("GetMainClass ()\n");
    jclass found = FindJavaClass(env, name);
    if (found == nullptr)
        ReportMainClassNotFound(env, name);
    DebugTrace("GetMainClass %d\n", static_cast<int>(reinterpret_cast<std::intptr_t>(found)));
    return found;
}

jobjectArray NewPlatformStringArray(JNIEnv* env, char** strings, int count) {
    jclass stringClass = env->FindClass("java/lang/String");
    if (stringClass == nullptr)
        return nullptr;
    jobjectArray array = env->NewObjectArray(count, stringClass, nullptr);
    if (array == nullptr)
        return nullptr;
    jstring encoding = platform::kArgumentsAreUnicode ? nullptr : NativeEncodingName(env);
    for (int i = 0; i < count; ++i) {
        jstring element = platform::kArgumentsAreUnicode
                              ? NewStringFromUtf8(env, strings[i])
                              : NewStringInEncoding(env, strings[i], encoding);
        if (element == nullptr)
            return nullptr;
        env->SetObjectArrayElement(array, i, element);
        env->DeleteLocalRef(element);
    }
    if (encoding)
        env->DeleteLocalRef(encoding);
    return array;
}

JavaVM* GetRunningJavaVM(const JvmEntryPoints& entryPoints) {
    JavaVM* vm = nullptr;
    jsize count = 0;
    entryPoints.getCreatedJavaVms(&vm, 1, &count);
    return vm;
}

bool VmSharesClasses(JNIEnv* env) {
    jclass systemClass = env->FindClass("java/lang/System");
    if (systemClass == nullptr) {
        env->ExceptionClear();
        return true; // nothing known: the cache stays
    }
    jmethodID getProperty = env->GetStaticMethodID(systemClass, "getProperty",
                                                   "(Ljava/lang/String;)Ljava/lang/String;");
    jstring key = getProperty ? env->NewStringUTF("java.vm.info") : nullptr;
    jobject value = key ? env->CallStaticObjectMethod(systemClass, getProperty, key) : nullptr;
    bool sharing = true;
    if (env->ExceptionOccurred()) {
        env->ExceptionClear();
    } else if (value != nullptr) {
        const char* text = env->GetStringUTFChars(static_cast<jstring>(value), nullptr);
        if (text != nullptr) {
            sharing = std::strstr(text, "sharing") != nullptr;
            env->ReleaseStringUTFChars(static_cast<jstring>(value), text);
        }
        env->DeleteLocalRef(value);
    }
    if (key)
        env->DeleteLocalRef(key);
    env->DeleteLocalRef(systemClass);
    return sharing;
}
