// The rule for files beside the application that change what the launcher runs (a private
// runtime, a VM options file): their owner is the running user or the administrators, and no
// one else may write them.
#pragma once

#include "platform/file_trust_facts.h"

#include <cstddef>
#include <optional>
#include <string>

// Why a file with these facts must not be used; empty when it may.
std::string TrustRefusal(const platform::FileTrustFacts& facts);

// The bytes of a file that the rule lets through, at most maxSize of them; otherwise nothing,
// with the reason in refusal.
std::optional<std::string> ReadTrustedFile(const char* path, std::size_t maxSize,
                                           std::string* refusal);
