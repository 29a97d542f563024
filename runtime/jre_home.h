// Finding the home folder of the Java runtime: private runtime, the maker's keys, the public key.
#pragma once

#include "core/result.h"
#include "platform/registry.h"
#include "runtime/java_search_options.h"
#include "runtime/search_log.h"
#include "runtime/trusted_chain.h"

#include <optional>
#include <string>

inline constexpr int kJrePathBufferSize = 1024;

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

// Writes the home of the runtime found into buffer and says where it was found; without one,
// the report "could not find java.dll" (with the refused private runtime, if any), which ends
// the launch with kNoJavaRuntime. The places searched are in requirement->searched; the notes
// say what single registry keys lacked and which public runtime was taken.
Result<RuntimeSource> FindJREPath(char* buffer, int size, RuntimeRequirement* requirement);
// Refuses the private runtime at home for a file of it found later (its VM library).
void RefusePrivateRuntime(const char* home, const TrustVerdict& verdict,
                          RuntimeRequirement* requirement);
bool GetLauncherHome(char* buffer, int size);
// Writes the runtime home one registry key names into buffer. A key that names none gives the
// line that says why (the search goes on after it); a CurrentVersion other than the version
// required is a note.
Status GetJREHome(char* buffer, int size, const char* keyName,
                  std::optional<std::string>* requiredVersion, SearchLog& searched);

// Reads one REG_SZ value of an open key; false for a missing value, another type, or a value
// whose stored size is not strictly below size.
bool ReadRegistryString(platform::RegistryKey key, const char* valueName, char* buffer, int size);
