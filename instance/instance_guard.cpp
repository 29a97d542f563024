#include "instance/instance_guard.h"

#include "bridge/java_vm.h"
#include "instance/instance_args_block.h"
#include "core/diagnostics.h"
#include "core/executable_path.h"
#include "core/path_names.h"
#include "platform/ansi_text.h"
#include "platform/instance_channel.h"
#include "platform/paths.h"

#include <chrono>
#include <cstdint>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr const char* kSingleInstanceMethod = "initSingleApplication";
constexpr const char* kSingleInstanceSignature = "([Ljava/lang/String;)V";
// How long a second launcher tries to reach a first instance that cannot take its arguments,
// and how often.
constexpr auto kHandOffRetryTime = std::chrono::seconds(5);
constexpr auto kHandOffRetryPause = std::chrono::milliseconds(100);

int HandleValue(platform::InstanceWindow window) {
    return static_cast<int>(window);
}

const FirstInstance& InstanceOf(void* context) {
    return *static_cast<const FirstInstance*>(context);
}

void OnReceiverReady(void* context, platform::InstanceWindow receiver) {
    if (receiver == 0)
        ReportInstanceError("Unable to create window %s\n",
                            InstanceOf(context).mainClassName.c_str());
    else
        Trace("Notify (HIDDEN) Window is %d\n", HandleValue(receiver));
}

void OnHandOff(void* context, const platform::InstanceMessage* message) {
    Trace("Got a COPYDATA msg\n");
    OnInstanceArguments(InstanceOf(context), message);
}

void OnFetchError(void*, std::uint32_t code) {
    Trace("GetMessage error %d\n", static_cast<int>(code));
}

void OnReceiverStopped(void*) {
    Trace("Left windows proc\n");
}

} // namespace

std::string InstanceNameOf(const char* mainClassName) {
    std::string name = mainClassName;
    for (char& c : name)
        if (c == '/')
            c = '.';
    return name;
}

namespace {

// An error of the single-instance part: cut like a report, only on the debugger output in the
// windowed build.
Report InstanceReport(std::string text) {
    return Report{.text = FormatReportText("%s", text.c_str()),
                  .channel = ReportChannel::kInstanceReport};
}

Result<InstanceRole> RoleOf(platform::InstanceClaim claim, const std::string& name) {
    switch (claim) {
    case platform::InstanceClaim::kHeldByOther:
        return InstanceRole::kSecond;
    case platform::InstanceClaim::kPlaceNotOwn:
        return InstanceReport("The single-instance folder for " + name +
                              " belongs to another user; it is not used\n");
    case platform::InstanceClaim::kClaimed:
    case platform::InstanceClaim::kNotClaimable:
        // A name that cannot be made at all leaves this launcher first: nobody else runs under
        // it.
        break;
    }
    return InstanceRole::kFirst;
}

} // namespace

Result<InstanceRole> IsFirstInstance(const char* mainClassName) {
    const std::string name = InstanceNameOf(mainClassName);
    const platform::InstanceClaim claim =
        platform::ClaimInstanceName(name.c_str(), platform::ClaimPolicy::kFirstLook);
    // Another user who made the usual folder first keeps no launch from running: the next place
    // that is this user's alone serves instead.
    const platform::InstancePlace place = platform::GetInstancePlace();
    if (!place.passedOver.empty() && !place.path.empty())
        Trace("The single-instance folder %s; using %s\n", place.passedOver.c_str(),
              place.path.c_str());
    Result<InstanceRole> role = RoleOf(claim, name);
    Trace(role && *role == InstanceRole::kFirst ? "IsFirstInstance TRUE\n"
                                                : "IsFirstInstance FALSE\n");
    return role;
}

Status InitializeFirstInstance(const FirstInstance& instance) {
    Trace("InitializeFirstInstance\n");
    const platform::HandOffReceiver receiver{OnReceiverReady, OnHandOff, OnFetchError,
                                             OnReceiverStopped,
                                             const_cast<FirstInstance*>(&instance)};
    if (!platform::ServeHandOffs(instance.name.c_str(), receiver)) {
        Report report = InstanceReport("Fail creating thread");
        report.endsLaunch = false;
        return report;
    }
    return {};
}

bool ParseArgs(const void* block, std::size_t size, std::vector<const char*>* args) {
    if (!SplitInstanceArgsBlock(static_cast<const unsigned char*>(block), size, args))
        return false;
    for (std::size_t i = 0; i < args->size(); ++i)
        Trace("ParseArgs: args[%d] %s\n", static_cast<int>(i), (*args)[i]);
    return true;
}

void OnInstanceArguments(const FirstInstance& instance, const platform::InstanceMessage* copyData) {
    PrintNotice("Callback!!!\n");
    if (copyData == nullptr || copyData->data == nullptr || copyData->tag != kInstanceArgsTag)
        return;
    // A block that does not hold what it claims within its size is ignored like a foreign one.
    std::vector<const char*> args;
    if (!ParseArgs(copyData->data, copyData->size, &args))
        return;
    for (const char* arg : args)
        Trace("Callback!!! %s\n", arg);

    JavaVM* vm = GetRunningJavaVM(instance.entryPoints);
    if (vm == nullptr)
        return;
    JNIEnv* env = nullptr;
    if (vm->AttachCurrentThread(reinterpret_cast<void**>(&env), nullptr) != 0) {
        ReportInstanceError("Cannot attach thread");
    } else if (jclass mainClass = GetMainClass(env, instance.mainClassName.c_str());
               mainClass == nullptr) {
        ReportInstanceError("Cannot Find Class %s\n", instance.mainClassName.c_str());
    } else if (jmethodID method = env->GetStaticMethodID(mainClass, kSingleInstanceMethod,
                                                         kSingleInstanceSignature);
               method == nullptr) {
        ReportInstanceError("Cannot find method SINGLEINSTANCE_METHOD\n");
    } else {
        const int count = static_cast<int>(args.size());
        // The block carries ANSI texts, so that launchers of every version understand each other.
        std::vector<std::string> texts;
        std::vector<char*> pointers;
        for (const char* arg : args)
            texts.push_back(platform::AnsiToUtf8(arg));
        for (std::string& text : texts)
            pointers.push_back(text.data());
        jobjectArray array = NewPlatformStringArray(env, pointers.data(), count);
        Trace("NewPlatformStringArray %d %d\n",
              static_cast<int>(reinterpret_cast<std::intptr_t>(array)), count);
        if (array == nullptr)
            env->ExceptionClear(); // only exception calls are allowed while one is pending
        else
            env->CallStaticVoidMethod(mainClass, method, array);
    }
    vm->DetachCurrentThread();
}

namespace {

// One attempt: the receiver, if there is one, takes the record.
bool TryHandOff(const std::string& name, const platform::InstanceMessage& message) {
    const platform::InstanceWindow receiver = platform::FindInstanceReceiver(name.c_str());
    Trace("HWND %d\n", HandleValue(receiver));
    if (receiver == 0 || !platform::IsInstanceReceiverAlive(receiver))
        return false;
    Trace("NotifyFirstInstance SendMessage\n");
    return platform::HandOff(receiver, message);
}

void ActivateApplication() {
    const std::string exePath = ReadExecutablePath();
    if (const platform::InstanceWindow app = FindAppWindow(exePath.c_str()); app != 0) {
        Trace("Activating this window %d\n", HandleValue(app));
        platform::ActivateWindow(app);
    }
}

} // namespace

Result<HandOffOutcome> NotifyFirstInstance(const char* mainClassName, int argc, char** argv) {
    Trace("Notify...\n");
    const std::string name = InstanceNameOf(mainClassName);
    // The block's format holds texts in the ANSI code page: a character outside it goes as "?".
    std::vector<std::string> texts;
    std::vector<const char*> pointers;
    for (int i = 0; i < argc; ++i)
        texts.push_back(platform::Utf8ToAnsiOrQuestionMarks(argv[i]));
    for (const std::string& text : texts)
        pointers.push_back(text.c_str());
    const std::vector<unsigned char> block =
        BuildInstanceArgsBlock(argc, pointers.empty() ? nullptr : pointers.data());
    const platform::InstanceMessage message{kInstanceArgsTag,
                                            static_cast<std::uint32_t>(block.size()), block.data()};
    const auto giveUp = std::chrono::steady_clock::now() + kHandOffRetryTime;
    for (;;) {
        if (TryHandOff(name, message)) {
            ActivateApplication();
            return HandOffOutcome::kDelivered;
        }
        // The first instance may have ended meanwhile; when its name is free this launcher is
        // the first instance now, with its own arguments.
        const bool lastTry = std::chrono::steady_clock::now() >= giveUp;
        const platform::InstanceClaim claim = platform::ClaimInstanceName(
            name.c_str(),
            lastTry ? platform::ClaimPolicy::kTakeOverEnded : platform::ClaimPolicy::kFirstLook);
        if (claim == platform::InstanceClaim::kClaimed) {
            Trace("The first instance has ended; this is the instance now\n");
            return HandOffOutcome::kBecameFirst;
        }
        if (lastTry)
            return InstanceReport("Could not hand the arguments to the running instance of " +
                                  name + "\n");
        std::this_thread::sleep_for(kHandOffRetryPause);
    }
}

bool IsSameExecutableName(const char* a, const char* b) {
    const auto lower = [](char c) {
        return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    };
    for (; *a != '\0' && *b != '\0'; ++a, ++b)
        if (lower(*a) != lower(*b))
            return false;
    return *a == *b;
}

platform::InstanceWindow FindAppWindow(const char* exePath) {
    const std::string fileName = BaseName(exePath);
    Trace("Finding app window of %s\n", fileName.c_str());
    return platform::FindWindowOfExecutable(
        [](const char* name, const void* wanted) {
            return IsSameExecutableName(name, static_cast<const std::string*>(wanted)->c_str());
        },
        &fileName);
}
