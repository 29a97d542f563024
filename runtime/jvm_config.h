// The runtime's jvm.cfg and the choice of the VM library.
#pragma once

#include "core/result.h"
#include "platform/open_file.h"

#include <string>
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
bool JvmLibraryExists(const char* jrePath, const char* vmName, char* jvmPath, int size);

// The first entry of the known-VM table whose library exists; its path is left in jvmPath.
// Reports nothing: the caller reports a failed selection.
bool SelectKnownVm(const char* jrePath, const KnownVmTable& knownVms, char* jvmPath, int size);

// Empties the table once the selection is made: it is not used again.
void ReleaseKnownVmTable(KnownVmTable* knownVms);
