#include "instance/instance_guard.h"

#include "bridge/java_vm.h"
#include "instance/instance_args_block.h"
#include "core/diagnostics.h"
#include "core/executable_path.h"
#include "core/path_names.h"
#include "platform/instance_channel.h"
#include "platform/paths.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

constexpr const char* kSingleInstanceMethod = "initSingleApplication";
constexpr const char* kSingleInstanceSignature = "([Ljava/lang/String;)V";

// The main class name; set before the window thread starts and never changed afterwards.
const char* instanceClassName = nullptr;

int HandleValue(platform::InstanceWindow window) {
    return static_cast<int>(window);
}

void OnFetchError(std::uint32_t code) {
    Trace("GetMessage error %d\n", static_cast<int>(code));
}

void OnInstanceMessage(const platform::InstanceMessage* message) {
    Trace("Got a COPYDATA msg\n");
    OnInstanceArguments(message);
}

} // namespace

int IsFirstInstance(const char* name) {
    if (platform::OpenInstanceMutex(name) != platform::MutexOpenResult::kAbsent) {
        Trace("IsFirstInstance FALSE\n");
        return 0;
    }
    // Another launcher may have made the name since it was looked for: then that one is first.
    if (platform::CreateInstanceMutex(name) == platform::MutexCreateResult::kAlreadyExists) {
        Trace("IsFirstInstance FALSE\n");
        return 0;
    }
    Trace("IsFirstInstance TRUE\n");
    return 1;
}

int InitializeFirstInstance(const char* name) {
    Trace("InitializeFirstInstance\n");
    instanceClassName = name;
    RegisterInstanceWindowClass();
    if (!platform::StartInstanceThread(InstanceWindowThread)) {
        platform::AbandonInstanceReceiver();
        ReportInstanceError("Fail creating thread");
        return 0;
    }
    return 1;
}

void RegisterInstanceWindowClass() {
    platform::RegisterInstanceWindowClass(instanceClassName, OnInstanceMessage);
}

unsigned InstanceWindowThread(void*) {
    const platform::InstanceWindow window = platform::CreateInstanceWindow(instanceClassName);
    if (window == 0) {
        ReportInstanceError("Unable to create window %s\n", instanceClassName);
        return 0;
    }
    Trace("Notify (HIDDEN) Window is %d\n", HandleValue(window));
    platform::HideInstanceWindow(window);
    const unsigned quitValue = platform::RunInstanceMessageLoop(OnFetchError);
    Trace("Left windows proc\n");
    return quitValue;
}

bool ParseArgs(const void* block, std::size_t size, std::vector<const char*>* args) {
    if (!SplitInstanceArgsBlock(static_cast<const unsigned char*>(block), size, args))
        return false;
    for (std::size_t i = 0; i < args->size(); ++i)
        Trace("ParseArgs: args[%d] %s\n", static_cast<int>(i), (*args)[i]);
    return true;
}

void OnInstanceArguments(const platform::InstanceMessage* copyData) {
    PrintStatus("Callback!!!\n");
    if (copyData == nullptr || copyData->data == nullptr || copyData->tag != kInstanceArgsTag)
        return;
    // A block that does not hold what it claims within its size is ignored like a foreign one.
    std::vector<const char*> args;
    if (!ParseArgs(copyData->data, copyData->size, &args))
        return;
    for (const char* arg : args)
        Trace("Callback!!! %s\n", arg);

    JavaVM* vm = GetRunningJavaVM();
    if (vm == nullptr)
        return;
    JNIEnv* env = nullptr;
    if (vm->AttachCurrentThread(reinterpret_cast<void**>(&env), nullptr) != 0) {
        ReportInstanceError("Cannot attach thread");
    } else if (jclass mainClass = GetMainClass(env, instanceClassName); mainClass == nullptr) {
        ReportInstanceError("Cannot Find Class %s\n", instanceClassName);
    } else if (jmethodID method = env->GetStaticMethodID(mainClass, kSingleInstanceMethod,
                                                         kSingleInstanceSignature);
               method == nullptr) {
        ReportInstanceError("Cannot find method SINGLEINSTANCE_METHOD\n");
    } else {
        const int count = static_cast<int>(args.size());
        // The texts are only read; the array builder takes them as a plain vector.
        jobjectArray array = NewPlatformStringArray(env, const_cast<char**>(args.data()), count);
        Trace("NewPlatformStringArray %d %d\n",
              static_cast<int>(reinterpret_cast<std::intptr_t>(array)), count);
        if (array == nullptr)
            env->ExceptionClear(); // only exception calls are allowed while one is pending
        else
            env->CallStaticVoidMethod(mainClass, method, array);
    }
    vm->DetachCurrentThread();
}

int NotifyFirstInstance(const char* name, int argc, char** argv) {
    Trace("Notify...\n");
    const platform::InstanceWindow window = platform::FindInstanceWindow(name);
    Trace("HWND %d\n", HandleValue(window));
    if (window == 0 || !platform::IsInstanceWindow(window))
        return 0;

    const std::vector<unsigned char> block = BuildInstanceArgsBlock(argc, argv);
    const platform::InstanceMessage message{kInstanceArgsTag,
                                            static_cast<std::uint32_t>(block.size()), block.data()};
    Trace("NotifyFirstInstance SendMessage\n");
    platform::SendInstanceMessage(window, message);

    const std::string exePath = ReadExecutablePath();
    if (const platform::InstanceWindow app = FindAppWindow(exePath.c_str()); app != 0) {
        Trace("Activating this window %d\n", HandleValue(app));
        platform::ActivateWindow(app);
    }
    return 1;
}

platform::InstanceWindow FindAppWindow(const char* exePath) {
    const std::string fileName = BaseName(exePath);
    Trace("Finding app window of %s\n", fileName.c_str());
    return platform::FindWindowOfExecutable(fileName.c_str());
}
