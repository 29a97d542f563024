#include "launcher/java_main.h"

#include "args/command_line.h"
#include "args/embedded_options.h"
#include "args/option_list.h"
#include "bridge/java_exception.h"
#include "args/vm_options_file.h"
#include "bridge/java_vm.h"
#include "bridge/launch_stack_size.h"
#include "bridge/splash_class.h"
#include "bridge/vm_option_text.h"
#include "instance/instance_guard.h"
#include "core/diagnostics.h"
#include "core/exit_codes.h"
#include "launcher/dpi_awareness.h"
#include "launcher/launch.h"
#include "payload/class_cache.h"
#include "payload/class_data_archive.h"
#include "payload/launch_settings_resource.h"
#include "payload/own_resource.h"
#include "payload/resource_catalogue.h"
#include "payload/splash_screen.h"
#include "platform/environment.h"
#include "platform/file_trust.h"
#include "platform/paths.h"
#include "platform/thread.h"
#include "runtime/jre_home.h"
#include "runtime/jvm_config.h"
#include "runtime/jvm_library.h"
#include "runtime/no_runtime_report.h"
#include "runtime/runtime_release.h"
#include "update/update_client.h"

#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

namespace {

constexpr const char* kStringArrayMethodSignature = "([Ljava/lang/String;)V";

// The launch the VM's hooks act on: set by java_main while its Launch lives.
Launch* runningLaunch = nullptr;

class RunningLaunch {
  public:
    explicit RunningLaunch(Launch& launch) { runningLaunch = &launch; }
    ~RunningLaunch() { runningLaunch = nullptr; }
    RunningLaunch(const RunningLaunch&) = delete;
    RunningLaunch& operator=(const RunningLaunch&) = delete;
};

const char* OrNull(const char* text) {
    return text ? text : "(null)";
}

void TraceTokens(const char* format, int count, char** tokens) {
    for (int i = 0; i < count; ++i)
        Trace(format, i, tokens[i]);
}

void DeleteCacheFileFromHook() {
    if (runningLaunch && runningLaunch->cacheFilePath)
        Trace("SafeDelete returned %d\n", SafeDelete(runningLaunch->cacheFilePath));
}

// "-Dsun.java.command=<main class> <arguments>", by which jps, jcmd and JFR name the
// application. The option list refers to the text until the VM exists.
std::string JavaCommandOption(const char* mainClassName, int argc, char** argv) {
    std::string option = "-Dsun.java.command=";
    option += mainClassName;
    for (int i = 0; i < argc; ++i) {
        option += ' ';
        option += argv[i];
    }
    return option;
}

// The update check and, when it asks for one, the hand-over. True when the update client took
// over and this launch ends.
bool HandedOverToUpdate(int argc, char** argv) {
    PrintNoticeOrTrace("Update Check\n");
    const UpdateClientAnswer check = RunUpdateClient(kUpdateCheckMode, argc, argv);
    PrintReports(check.notes);
    if (check.yes) {
        PrintNoticeOrTrace("Needs update\n");
        const UpdateClientAnswer apply = RunUpdateClient(kUpdateApplyMode, argc, argv);
        PrintReports(apply.notes);
        if (apply.yes) {
            PrintNoticeOrTrace(
                "Did Update, exiting this process. Update Client will launch again!\n");
            return true;
        }
    } else {
        PrintNoticeOrTrace("No Update Needed\n");
    }
    return false;
}

// Puts the cache file on the class path (and, with -crypt, makes it the Java agent). False when
// there is no cache file; the reasons have been reported.
bool UseCacheFile(const LaunchSwitches& switches, OptionList& options, Launch& launch) {
    DebugTrace("Adding Module as Class Path\n");
    Trace("Preparing Cache\n");
    const Result<const char*> saved = launch.classCache.Save();
    PrintReportsOf(saved);
    if (!saved)
        return false;
    launch.cacheFilePath = *saved;
    Trace("Using cache\n");
    // The VM gets the file that was checked, under a name that nobody else can redirect.
    const char* cacheFileForVm = launch.classCache.FileNameForVm();
    options.AddClassPath(cacheFileForVm);
    if (switches.agentMode) {
        launch.agentOption = std::string("-javaagent:") + cacheFileForVm;
        options.AddOption(launch.agentOption.c_str(), nullptr);
        DebugTrace("Adding javaagent as Class Path\n");
    }
    return true;
}

// wendmoor.Splash.close(), on whichever Java thread the application calls it.
void JNICALL CloseSplashFromJava(JNIEnv*, jclass) {
    CloseSplashScreen();
}

// The Java phase after the VM exists: the main class, the single-instance check, main itself.
// Returns the launch result.
int RunJavaPhase(JavaVM* vm, JNIEnv* env, Launch& launch, const char* mainClassName, int argc,
                 char** argv) {
    if (IsDebugTraceEnabled()) {
        PrintStatus("Main-Class is '%s'\n", mainClassName ? mainClassName : "");
        PrintStatus("App's (%d)\n", argc);
        for (int i = 0; i < argc; ++i)
            PrintStatus("    argv[%2d] = '%s'\n", i, argv[i]);
    }

    // Before the main class, so that even its static initialiser can close the picture.
    if (launch.definesSplashClass)
        DefineSplashClass(env, &CloseSplashFromJava);

    // Without a name there is no class to look up: end as for a main class that is not found.
    if (mainClassName == nullptr)
        return StatusOf(ExitCode::kLaunchFailed);
    jclass mainClass = GetMainClass(env, mainClassName);
    if (mainClass == nullptr)
        return StatusOf(ExitCode::kLaunchFailed);

    Trace("Checking for InitSingleApplication Method\n");
    jmethodID singleInstance =
        env->GetStaticMethodID(mainClass, "initSingleApplication", kStringArrayMethodSignature);
    if (singleInstance != nullptr) {
        Trace("There will be only one instance\n");
        const Result<InstanceRole> role = IsFirstInstance(mainClassName);
        if (!role) {
            PrintReport(role.GetReport());
            return StatusOf(role.GetReport().exitCode);
        }
        if (*role == InstanceRole::kSecond) {
            Trace("This is not the first instance of the program, it will exit\n");
            const Result<HandOffOutcome> handOff = NotifyFirstInstance(mainClassName, argc, argv);
            if (!handOff) {
                PrintReport(handOff.GetReport());
                return StatusOf(handOff.GetReport().exitCode);
            }
            // Delivered: the running instance has the arguments and this launch ends.
            if (*handOff != HandOffOutcome::kBecameFirst)
                return StatusOf(ExitCode::kLaunchFailed);
        }
        Trace("This is the instance\n");
        launch.firstInstance = FirstInstance{.mainClassName = mainClassName,
                                             .name = InstanceNameOf(mainClassName),
                                             .entryPoints = launch.jvmEntryPoints};
        // A receiver that cannot start is reported; the application runs all the same.
        PrintReportsOf(InitializeFirstInstance(launch.firstInstance));
    } else {
        env->ExceptionClear();
    }

    Trace("Searching main method\n");
    jmethodID mainMethod = env->GetStaticMethodID(mainClass, "main", kStringArrayMethodSignature);
    if (mainMethod == nullptr) {
        if (env->ExceptionOccurred())
            DescribeJavaException(env);
        else
            ReportError("No main method found in specified class.\n");
        return StatusOf(ExitCode::kLaunchFailed);
    }

    jobjectArray arguments = NewPlatformStringArray(env, argv, argc);
    if (arguments == nullptr) {
        DescribeJavaException(env);
        return StatusOf(ExitCode::kLaunchFailed);
    }

    Trace("Calling main()\n");
    env->CallStaticVoidMethod(mainClass, mainMethod, arguments);
    // An application whose main returns has shown what it shows, or runs on without a window.
    CloseSplashScreen();
    if (env->ExceptionOccurred()) {
        HandOverUncaughtException(vm, env);
        return StatusOf(ExitCode::kLaunchFailed);
    }

    DebugTrace("Detaching\n");
    if (vm->DetachCurrentThread() != 0) {
        PrintError("Could not detach main thread.\n");
        return StatusOf(ExitCode::kLaunchFailed);
    }
    return launch.exitStatus.load();
}

struct ChosenVm {
    std::string jrePath;
    std::string jvmPath;
    // The levels of a private runtime's VM library, held as they were checked until the load.
    platform::LevelHold vmLibraryLevels;
};

// Finds the runtime, reads its jvm.cfg and picks the VM library; a failure has been reported and
// carries only the launch's exit code. A private runtime whose chosen VM library fails the trust
// check is given up for the next place of the search, once.
Result<ChosenVm> ChooseVmLibrary(RuntimeRequirement* runtime) {
    for (;;) {
        const Result<FoundRuntime> found = FindJREPath(runtime);
        PrintReportsOf(found);
        if (!found) {
            PrintReport(NoRuntimeReport(
                runtime->requiredJreVersion ? runtime->requiredJreVersion->c_str() : nullptr,
                runtime->options, runtime->searched));
            return Report{.text = "", .exitCode = found.GetReport().exitCode};
        }
        const std::string& jrePath = found->home;
        Result<KnownVmTable> knownVms = ReadJvmConfig(jrePath.c_str());
        PrintReportsOf(knownVms);
        if (!knownVms)
            return Report{.text = "", .exitCode = knownVms.GetReport().exitCode};
        std::optional<std::string> jvmPath = SelectKnownVm(jrePath, *knownVms);
        if (!jvmPath) {
            ReportError("Error: could not find a Java Virtual Machine.\n");
            return Report{.text = "", .exitCode = ExitCode::kNoVmLibrary};
        }
        ReleaseKnownVmTable(&*knownVms);
        if (found->source == RuntimeSource::kRegistry)
            return ChosenVm{jrePath, std::move(*jvmPath), {}};
        // The VM library lies below the home: its path begins with the home's.
        platform::LevelHold levels;
        const TrustVerdict verdict =
            CheckTrustedChain(jrePath, jvmPath->substr(jrePath.size()), &levels);
        if (verdict.Trusted())
            return ChosenVm{jrePath, std::move(*jvmPath), std::move(levels)};
        RefusePrivateRuntime(jrePath, verdict, runtime);
    }
}

// What the launch thread needs to create the VM and run main.
struct JavaPhaseCall {
    Launch* launch;
    OptionList* options;
    const char* mainClassName;
    int argc;
    char** argv;
};

// On the launch thread: creates the VM, runs the Java phase and destroys the VM; the result is
// the launch's exit status.
int CreateVmAndRunMain(void* parameter) {
    const auto* call = static_cast<const JavaPhaseCall*>(parameter);
    JavaVM* vm = nullptr;
    JNIEnv* env = nullptr;
    Trace("Starting VM\n");
    if (!StartJavaVM(&vm, &env, call->launch->jvmEntryPoints, call->options->Options(),
                     call->options->Count())) {
        if (!call->launch->optionsFileOrigins.empty())
            PrintError("Options from the VM options file %s\n",
                       call->launch->optionsFileOrigins.c_str());
        ReportError("Could not create the Java virtual machine.\n");
        return StatusOf(ExitCode::kLaunchFailed);
    }
    if (call->launch->classDataArchive.CacheHandedOver())
        call->launch->classDataArchive.NoteSharing(VmSharesClasses(env));

    const int launchResult =
        RunJavaPhase(vm, env, *call->launch, call->mainClassName, call->argc, call->argv);

    DebugTrace("Cleanup...%s\n", "");
    DebugTrace("Destroy VM()\n");
    const jint destroyed = vm->DestroyJavaVM();
    DebugTrace("Destroy Done... %d\n", static_cast<int>(destroyed));
    call->launch->classDataArchive.Finish();
    DebugTrace("After cleanup...\n");
    return launchResult;
}

} // namespace

extern "C" void JNICALL java_AbortHook() {
    Trace("java_AbortHook called. JVM terminated abnormally\n");
    CloseSplashScreen();
    DeleteCacheFileFromHook();
}

extern "C" void JNICALL java_ExitHook(jint code) {
    Trace("java_ExitHook called with EXIT status %d\n", static_cast<int>(code));
    CloseSplashScreen();
    if (runningLaunch)
        runningLaunch->exitStatus.store(code);
    DeleteCacheFileFromHook();
    // The VM has written a new archive by now; the process ends when this hook returns.
    if (runningLaunch)
        runningLaunch->classDataArchive.Finish();
}

// Fixed output: the error reports and status lines of the launch sequence (and its traces, which
// the tests read) keep their texts; the README documents them with the exit codes.
int java_main(int argc, char** argv) {
    Launch launch;
    const RunningLaunch hooksReachIt(launch);

    if (platform::IsEnvironmentVariableDefined("TRACE"))
        EnableTrace(true);
    // A distribution's packaging strips every installed program; without its catalogue the
    // launcher could only fail later with reports about single resources.
    if (CarriesNoApplicationResources()) {
        ReportError("this launcher carries no application resources (was it stripped after "
                    "packing?)\n");
        return StatusOf(ExitCode::kLaunchFailed);
    }
    // Read before anything is printed; without the resource the launcher behaves as it always has.
    const std::optional<LaunchSettings> carriedSettings = LoadLaunchSettings();
    const LaunchSettings settings = carriedSettings.value_or(LaunchSettings{});
    MakeNoticesQuiet(settings.quiet);
    // At once, before the runtime search: the picture is what the user sees while Java starts.
    // Every way out of this function closes it.
    const SplashScreenScope splashScope;
    const SplashStart splash = StartSplashScreen(settings);
    launch.definesSplashClass = splash.carried;
    launch.runtime.options = JavaSearchOptions{
        .findInstalledJava = settings.findInstalledJava,
        .versionRange = settings.javaVersion,
        .noJavaMessage = settings.noJavaMessage.value_or(""),
        .downloadUrl = settings.downloadUrl.value_or(""),
        .optionsFile = settings.optionsFile,
    };
    WriteBanner();
    if (platform::IsEnvironmentVariableDefined("_JAVA_LAUNCHER_DEBUG")) {
        EnableDebugTrace(true);
        Trace("----_JAVA_LAUNCHER_DEBUG----\n");
    }

    // With pass-arguments the command line belongs to the application alone.
    OptionList options;
    LaunchSwitches switches;
    if (!settings.passArguments) {
        const Status parsed = ParseArguments(&argc, &argv, &switches, &options);
        PrintReportsOf(parsed);
        if (!parsed)
            return StatusOf(parsed.GetReport().exitCode);
    }

    Result<std::vector<std::string>> embeddedOptions = GetVirtualMachineOptions();
    PrintReportsOf(embeddedOptions);
    launch.vmOptionTexts = std::move(embeddedOptions).Value();
    for (std::string& text : launch.vmOptionTexts)
        launch.vmOptionWords.push_back(text.data());
    char** vmOptionTokens = launch.vmOptionWords.empty() ? nullptr : launch.vmOptionWords.data();
    int vmOptionTokenCount = static_cast<int>(launch.vmOptionWords.size());
    TraceTokens("VM Args [%d]=%s\n", vmOptionTokenCount, vmOptionTokens);
    if (const Status usable = VmOptionsClassPathUsable(vmOptionTokenCount, vmOptionTokens);
        !usable) {
        PrintReport(usable.GetReport());
        return StatusOf(usable.GetReport().exitCode);
    }
    PrintReportsOf(ParseArguments(&vmOptionTokenCount, &vmOptionTokens, &switches, &options,
                                  ParseFailure::kReportedOnly));
    TraceTokens("Remaining VM Args [%d]=%s\n", vmOptionTokenCount, vmOptionTokens);

    if (switches.dpiAware) {
        Trace("Attempt to set DPI Awareness\n");
        EnableDpiAwareness();
    }

    launch.runtime.requiredJreVersion = switches.requiredJreVersion;
    launch.runtime.publicJreAllowed = switches.publicJreAllowed;
    Result<ChosenVm> chosenVm = ChooseVmLibrary(&launch.runtime);
    if (!chosenVm)
        return StatusOf(chosenVm.GetReport().exitCode);
    const char* jrePath = chosenVm->jrePath.c_str();
    const char* jvmPath = chosenVm->jvmPath.c_str();
    if (const Status bound = BindJvmLibrary(jvmPath, &launch.jvmEntryPoints); !bound) {
        PrintReport(bound.GetReport());
        return StatusOf(bound.GetReport().exitCode);
    }
    // Loaded: nobody may rename the folders it was checked in until here (Windows).
    chosenVm->vmLibraryLevels.clear();

    // From here on the argument list holds the application's arguments only.
    ++argv;
    --argc;

    Result<std::optional<std::string>> carriedMainClass = GetMainClassFromResource();
    if (!carriedMainClass)
        PrintReport(carriedMainClass.GetReport());
    else
        launch.mainClass = std::move(*carriedMainClass);
    const char* mainClassName = launch.mainClass ? launch.mainClass->c_str() : nullptr;
    Trace("Main Class %s\n", OrNull(mainClassName));
    if (settings.noJar)
        Trace("No jar: the class path runs in place\n");
    else if (!UseCacheFile(switches, options, launch))
        return StatusOf(ExitCode::kLaunchFailed);

    if (HandedOverToUpdate(argc, argv))
        return StatusOf(ExitCode::kSuccess);

    const Result<std::string> carriedClassPath = GetClassPathFromResource(jrePath);
    PrintReportsOf(carriedClassPath);
    if (!carriedClassPath)
        return StatusOf(carriedClassPath.GetReport().exitCode);
    const std::string& resourceClassPath = *carriedClassPath;
    if (!resourceClassPath.empty()) {
        DebugTrace("Resource class path '%s'\n", resourceClassPath.c_str());
        options.AddClassPath(resourceClassPath.c_str());
    }
    // Before the embedded options, so that a vendor's own archive options win.
    if (settings.classDataArchive) {
        ArchiveLaunch archiveLaunch;
        archiveLaunch.jreHome = jrePath;
        archiveLaunch.vmLibrary = jvmPath;
        archiveLaunch.runtimeVersion = ReadRuntimeVersion(jrePath);
        archiveLaunch.featureVersion = FeatureVersionOf(archiveLaunch.runtimeVersion);
        archiveLaunch.classPath = options.ClassPath().c_str();
        archiveLaunch.vmOptionCount = vmOptionTokenCount;
        archiveLaunch.vmOptions = vmOptionTokens;
        archiveLaunch.cacheDigest = launch.classCache.Digest();
        for (const std::string& option : launch.classDataArchive.Prepare(archiveLaunch))
            options.AddOption(option.c_str(), nullptr);
    }
    options.AddOptions(vmOptionTokenCount, vmOptionTokens);
    if (settings.optionsFile) {
        Result<std::string> origins = AddVmOptionsFromFile(&options);
        PrintReportsOf(origins);
        launch.optionsFileOrigins = std::move(origins).Value();
    }
    if (carriedSettings && mainClassName) {
        launch.javaCommandOption = JavaCommandOption(mainClassName, argc, argv);
        options.AddOption(launch.javaCommandOption.c_str(), nullptr);
    }
    // The application can tell that a picture stands in for its window until it shows one.
    if (splash.shown)
        options.AddOption("-Dwendmoor.splash=true", nullptr);
    PrintReportsOf(options.AddClassPathOption());
    options.AddOption("abort", reinterpret_cast<void*>(&java_AbortHook));
    options.AddOption("exit", reinterpret_cast<void*>(&java_ExitHook));

    if (const Status converted =
            ConvertOptionListForVm(options.Options(), options.Count(), launch.convertedOptionTexts);
        !converted) {
        PrintReport(converted.GetReport());
        return StatusOf(converted.GetReport().exitCode);
    }
    // The VM gets a thread of its own: the first thread's stack also holds the command line,
    // which may take much of it, and its size is the system's choice, not the -Xss given.
    JavaPhaseCall call{&launch, &options, mainClassName, argc, argv};
    const std::size_t stackSize = LaunchThreadStackSize(options.Options(), options.Count());
    DebugTrace("Launch thread stack %lu bytes\n", static_cast<unsigned long>(stackSize));
    int launchResult = StatusOf(ExitCode::kLaunchFailed);
    if (!platform::RunOnNewThread(stackSize, CreateVmAndRunMain, &call, &launchResult)) {
        Trace("Could not start the launch thread; the VM runs on the first thread\n");
        launchResult = CreateVmAndRunMain(&call);
    }
    DebugTrace("Exit java_main %d\n", launchResult);
    return launchResult;
}
