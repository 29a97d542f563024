// Finding the home folder of the Java runtime: private runtime, the maker's keys, the public key.
#pragma once

#include "core/result.h"
#include "platform/registry.h"
#include "runtime/java_search_options.h"
#include "runtime/search_log.h"
#include "runtime/trusted_chain.h"

#include <optional>
#include <string>

// What the runtime search looks for.
struct RuntimeRequirement {
    // The version subkey to read; when none is asked for, the first key's CurrentVersion sets it
    // and the keys read after it must offer the same version.
    std::optional<std::string> requiredJreVersion;
    bool publicJreAllowed = false;
    // The private runtime that failed the trust check (an empty home while none did): once
    // refused, a search goes on with the registry, and a failed one names it.
    std::string refusedHome{};
    TrustVerdict refusal{};
    // What the packer chose for the search beyond the usual places.
    JavaSearchOptions options{};
    // The places the last search looked at, for the no-runtime report.
    SearchLog searched{};
};

// Whether the home found is the private runtime beside the launcher, whose VM library must pass
// the trust check as well.
enum class RuntimeSource { kPrivate, kRegistry };

struct FoundRuntime {
    std::string home;
    RuntimeSource source = RuntimeSource::kRegistry;
};

// The home of the runtime found and where it was found; without one, the report "could not find
// java.dll" (with the refused private runtime, if any), which ends the launch with
// kNoJavaRuntime. The places searched are in requirement->searched; the notes say what single
// registry keys lacked and which public runtime was taken.
Result<FoundRuntime> FindJREPath(RuntimeRequirement* requirement);
// Refuses the private runtime at home for a file of it found later (its VM library).
void RefusePrivateRuntime(const std::string& home, const TrustVerdict& verdict,
                          RuntimeRequirement* requirement);
// The folder above the launcher's own folder; none when the launcher's path is unknown or longer
// than the runtime search takes (kMaxRuntimePathLength).
std::optional<std::string> GetLauncherHome();
// The JavaHome that the key names for the required version (or its CurrentVersion, which then
// becomes the required one). A key that names none gives the line that says why (the search
// goes on after it); a CurrentVersion other than the version required is a note.
Result<std::string> GetJREHome(const char* keyName, std::optional<std::string>* requiredVersion,
                               SearchLog& searched);

// Reads one REG_SZ value of an open key, up to its first zero; nothing for a missing value,
// another type, or a value whose stored size (its terminator included) is above
// kMaxRuntimePathLength bytes.
std::optional<std::string> ReadRegistryString(platform::RegistryKey key, const char* valueName);
