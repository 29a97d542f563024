// One instance per application: the first holds the name, later ones hand their arguments over.
#pragma once

#include "core/result.h"
#include "platform/instance_channel.h"
#include "runtime/jvm_entry_points.h"

#include <cstddef>
#include <vector>

#include <string>

// The name under which launchers of the main class find each other: the class name with "."
// between its parts, so that "t/Single" and "t.Single" name the same instance.
std::string InstanceNameOf(const char* mainClassName);

enum class InstanceRole {
    kFirst,
    kSecond,
};

// Claims the application's name for the main class; the report (no launch) when the
// single-instance place is another user's.
[[nodiscard]] Result<InstanceRole> IsFirstInstance(const char* mainClassName);
// What the first instance's receiver thread needs: the main class whose initSingleApplication
// gets the arguments and the VM's entry points. Its owner keeps it while the thread serves.
struct FirstInstance {
    std::string mainClassName;
    std::string name; // InstanceNameOf(mainClassName)
    JvmEntryPoints entryPoints;
};

// The first instance serves later launchers' hand-offs on a thread of its own; the report when
// that thread cannot start (the application runs all the same). What goes wrong later on that
// thread it reports itself: nobody waits for it.
[[nodiscard]] Status InitializeFirstInstance(const FirstInstance& instance);

enum class HandOffOutcome {
    kDelivered,   // the first instance took the arguments
    kBecameFirst, // the first instance ended meanwhile: this launcher holds the name now
};

// A later instance hands its arguments to the first one and brings the application forward.
// A first instance that cannot take them yet (its receiver not made) or that has just ended is
// tried again for a few seconds; the arguments are never dropped without a word: the report
// when nothing answered within the retry time.
[[nodiscard]] Result<HandOffOutcome> NotifyFirstInstance(const char* mainClassName, int argc,
                                                         char** argv);

// One hand-off received by the first instance: the arguments go to initSingleApplication.
void OnInstanceArguments(const FirstInstance& instance, const platform::InstanceMessage* copyData);

// The texts of a received block of size bytes (pointers into it); false for a block that does
// not hold what it claims.
bool ParseArgs(const void* block, std::size_t size, std::vector<const char*>* args);

// Whether two executable file names name the same program: Windows file names compare ignoring
// case ("App.exe" and "APP.EXE"), byte for byte beyond ASCII.
bool IsSameExecutableName(const char* a, const char* b);

// The first top-level window of a process running an executable of the same file name, or 0.
platform::InstanceWindow FindAppWindow(const char* exePath);
