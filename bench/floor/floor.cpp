// The least a native launcher can do to run a Java program in its own process: bind libjvm.so by
// path, create the VM with the class path option and the two hook options, find the main class,
// call main with the remaining arguments and destroy the VM. Start-up benchmarks compare the
// launcher against this program; anything the launcher costs beyond it is launcher overhead.
//
// usage: wendmoor-floor LIBJVM CLASSPATH MAIN-CLASS [ARG...]
#include <jni.h>

#include <dlfcn.h>

#include <cstdio>
#include <string>

namespace {

using CreateJavaVm = jint(JNICALL*)(JavaVM**, void**, void*);

jint exitStatus = 0;

extern "C" void JNICALL AbortHook() {}

extern "C" void JNICALL ExitHook(jint code) {
    exitStatus = code;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s LIBJVM CLASSPATH MAIN-CLASS [ARG...]\n", argv[0]);
        return 2;
    }
    void* library = dlopen(argv[1], RTLD_NOW | RTLD_GLOBAL);
    if (library == nullptr) {
        std::fprintf(stderr, "%s\n", dlerror());
        return 6;
    }
    auto create = reinterpret_cast<CreateJavaVm>(dlsym(library, "JNI_CreateJavaVM"));
    if (create == nullptr) {
        std::fprintf(stderr, "JNI_CreateJavaVM missing\n");
        return 6;
    }

    std::string classPath = std::string("-Djava.class.path=") + argv[2];
    JavaVMOption options[3] = {};
    options[0].optionString = classPath.data();
    options[1].optionString = const_cast<char*>("abort");
    options[1].extraInfo = reinterpret_cast<void*>(&AbortHook);
    options[2].optionString = const_cast<char*>("exit");
    options[2].extraInfo = reinterpret_cast<void*>(&ExitHook);
    JavaVMInitArgs args = {};
    args.version = JNI_VERSION_1_2;
    args.nOptions = 3;
    args.options = options;
    args.ignoreUnrecognized = JNI_FALSE;

    JavaVM* vm = nullptr;
    JNIEnv* env = nullptr;
    if (create(&vm, reinterpret_cast<void**>(&env), &args) != 0) {
        std::fprintf(stderr, "Could not create the Java virtual machine.\n");
        return 1;
    }

    int result = 1;
    std::string slashed = argv[3];
    for (char& c : slashed)
        if (c == '.')
            c = '/';
    jclass mainClass = env->FindClass(slashed.c_str());
    jmethodID mainMethod =
        mainClass ? env->GetStaticMethodID(mainClass, "main", "([Ljava/lang/String;)V") : nullptr;
    jclass stringClass = mainMethod ? env->FindClass("java/lang/String") : nullptr;
    jobjectArray arguments =
        stringClass ? env->NewObjectArray(argc - 4, stringClass, nullptr) : nullptr;
    for (int i = 4; arguments && i < argc; ++i)
        env->SetObjectArrayElement(arguments, i - 4, env->NewStringUTF(argv[i]));
    if (arguments != nullptr)
        env->CallStaticVoidMethod(mainClass, mainMethod, arguments);
    if (env->ExceptionOccurred())
        env->ExceptionDescribe();
    else if (arguments != nullptr && vm->DetachCurrentThread() == 0)
        result = exitStatus;
    vm->DestroyJavaVM();
    return result;
}
