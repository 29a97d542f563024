#pragma once

#include <string>
#include <vector>

// Reads a whole file; throws PackError naming the file when it cannot be read.
std::vector<unsigned char> ReadWholeFile(const std::string& path);

// Throws PackError when path names something other than a regular file, which writing the
// output would replace (a device, a FIFO, a folder, a link).
void RequireRegularFileOrNothing(const std::string& path);
