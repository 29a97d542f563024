// The VM-OPTIONS text as an embedded VM takes it. The java command accepts some options as two
// words ("--add-opens X") and turns them into the one-word form ("--add-opens=X") before its VM
// sees them; the launcher hands its tokens to the VM as they are, so the packer writes the
// one-word form. Options that only the java command itself can act on are refused.
#pragma once

#include <string>
#include <vector>

struct VmOptionsText {
    std::string text;
    std::vector<std::string> rewrites; // "--add-opens X" -> "--add-opens=X", one a pair
};

// Throws PackError naming a refused option, or a two-word option without its value.
VmOptionsText ToEmbeddedForm(const std::string& text);
