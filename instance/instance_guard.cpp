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

void OnReceiverReady(platform::InstanceWindow receiver) {
    if (receiver == 0)
        ReportInstanceError("Unable to create window %s\n", instanceClassName);
    else
        Trace("Notify (HIDDEN) Window is %d\n", HandleValue(receiver));
}

void OnHandOff(const platform::InstanceMessage* message) {
    Trace("Got a COPYDATA msg\n");
    OnInstanceArguments(message);
}

void OnFetchError(std::uint32_t code) {
    Trace("GetMessage error %d\n", static_cast<int>(code));
}

void OnReceiverStopped() {
    Trace("Left windows proc\n");
}

constexpr platform::HandOffReceiver kReceiver{OnReceiverReady, OnHandOff, OnFetchError,
                                              OnReceiverStopped};

} // namespace

bool IsFirstInstance(const char* name) {
    // A name that cannot be made at all leaves this launcher first: nobody else runs under it.
    const bool first = platform::ClaimInstanceName(name) != platform::InstanceClaim::kHeldByOther;
    Trace(first ? "IsFirstInstance TRUE\n" : "IsFirstInstance FALSE\n");
    return first;
}

bool InitializeFirstInstance(const char* name) {
    Trace("InitializeFirstInstance\n");
    instanceClassName = name;
    if (!platform::ServeHandOffs(name, kReceiver)) {
        ReportInstanceError("Fail creating thread");
        return false;
    }
    return true;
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

bool NotifyFirstInstance(const char* name, int argc, char** argv) {
    Trace("Notify...\n");
    const platform::InstanceWindow receiver = platform::FindInstanceReceiver(name);
    Trace("HWND %d\n", HandleValue(receiver));
    if (receiver == 0 || !platform::IsInstanceReceiverAlive(receiver))
        return false;

    const std::vector<unsigned char> block = BuildInstanceArgsBlock(argc, argv);
    const platform::InstanceMessage message{kInstanceArgsTag,
                                            static_cast<std::uint32_t>(block.size()), block.data()};
    Trace("NotifyFirstInstance SendMessage\n");
    platform::HandOff(receiver, message);

    const std::string exePath = ReadExecutablePath();
    if (const platform::InstanceWindow app = FindAppWindow(exePath.c_str()); app != 0) {
        Trace("Activating this window %d\n", HandleValue(app));
        platform::ActivateWindow(app);
    }
    return true;
}

platform::InstanceWindow FindAppWindow(const char* exePath) {
    const std::string fileName = BaseName(exePath);
    Trace("Finding app window of %s\n", fileName.c_str());
    return platform::FindWindowOfExecutable(fileName.c_str());
}
