// The runtime's jvm.cfg and the choice of the VM library.
#pragma once

#include "core/result.h"
#include "platform/open_file.h"
#include "runtime/bounded_path.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The VM entries of jvm.cfg in file order, each with its leading "-".
using KnownVmTable = std::vector<std::string>;

// The open jvm.cfg below the runtime's "lib" folder or its architecture folder; null when
// neither opens. openedPath, when given, receives the path of the file opened.
platform::OwnedStream OpenJvmConfig(const char* jrePath, std::string* openedPath = nullptr);
// The entries of the runtime's jvm.cfg, with a warning for each line left out; the report
// (kNoVmConfig) when it cannot be opened or names no VM.
Result<KnownVmTable> ReadJvmConfig(const char* jrePath);
const char* GetArchitectureName();
bool IsRunningUnderWow64();
// The path of the VM library of that name when it exists (and is at most maxLength bytes).
std::optional<std::string> FindJvmLibrary(const std::string& jrePath, std::string_view vmName,
                                          std::size_t maxLength = kMaxRuntimePathLength);

// The path of the library of the first entry of the known-VM table whose library exists.
// Reports nothing: the caller reports a failed selection.
std::optional<std::string> SelectKnownVm(const std::string& jrePath, const KnownVmTable& knownVms);

// Empties the table once the selection is made: it is not used again.
void ReleaseKnownVmTable(KnownVmTable* knownVms);
