// The launcher's exit codes. Scripts and installers act on them, and the README's "Exit codes"
// table documents them: a change here is a change there (a unit test holds the two together).
// A Java program's own System.exit(n) passes through as n.
#pragma once

enum class ExitCode : int {
    kSuccess = 0,           // main returned, or the update client took over
    kLaunchFailed = 1,      // a switch lacks its value, the cache file could not be written, the
                            // VM could not be created, the main class or main method is missing,
                            // main threw, or a second instance handed its arguments over
    kNoJavaRuntime = 2,     // no Java runtime found
    kNoVmConfig = 3,        // the runtime's jvm.cfg is missing or names no VM
    kNoVmLibrary = 5,       // no VM library named in jvm.cfg exists
    kVmLibraryUnusable = 6, // the VM library cannot be loaded or lacks the invocation entry points
};

inline constexpr ExitCode kExitCodes[] = {
    ExitCode::kSuccess,    ExitCode::kLaunchFailed, ExitCode::kNoJavaRuntime,
    ExitCode::kNoVmConfig, ExitCode::kNoVmLibrary,  ExitCode::kVmLibraryUnusable,
};

constexpr int StatusOf(ExitCode code) {
    return static_cast<int>(code);
}
