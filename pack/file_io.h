#pragma once

#include <string>
#include <vector>

// Reads a whole file; throws PackError naming the file when it cannot be read.
std::vector<unsigned char> ReadWholeFile(const std::string& path);

// Writes the bytes beside path under a temporary name, then renames it into place, so that path
// appears whole or not at all. Throws PackError on failure (and removes the temporary file).
void WriteFileAtomically(const std::string& path, const std::vector<unsigned char>& bytes,
                         const std::string& modeSource);

// Throws PackError when path names something other than a regular file, which writing the
// output would replace (a device, a FIFO, a folder, a link).
void RequireRegularFileOrNothing(const std::string& path);
