// The TEXT-ENCODING mark: a launcher that carries it reads its texts as UTF-8, one without reads
// them in the ANSI code page of the machine it runs on. The packer writes the texts it is given
// as UTF-8, so it marks every launcher it packs.
#pragma once

#include "pack/resource_model.h"

#include <string>
#include <vector>

inline constexpr const char* kTextEncodingType = "TEXT-ENCODING";
inline constexpr const char* kUtf8TextEncoding = "UTF-8";

// Adds the mark to resources (the packed result) unless changedTypes names TEXT-ENCODING (the
// request removed or gave it) or it is there already. A text that an unmarked launcher carried
// and this run keeps is in an unknown code page: ASCII reads the same either way, anything else
// is refused (PackError), since marking would turn it into other characters.
void MarkTextsAsUtf8(ResourceList& resources, const std::vector<std::string>& changedTypes);
