// The lines the packer prints after packing: the output, then one line per resource it holds.
#pragma once

#include "pack/resource_model.h"

#include <cstdint>
#include <string>

// A text for one line: printable ASCII as it is, every other byte (the space and the backslash
// too) as \xNN.
std::string PrintableText(const std::vector<unsigned char>& bytes);

std::string PackSummary(const std::string& output, const char* formatName, std::uint64_t outputSize,
                        const ResourceList& resources);
