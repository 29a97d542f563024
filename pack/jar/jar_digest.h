// The digest text the packer writes as MD5-SUM by default: the jar's MD5 (RFC 1321) as 32
// upper-case hexadecimal characters, the same text a launcher computes from its payload, so that a
// warm start names its cache file without hashing the payload.
#pragma once

#include <string>
#include <vector>

std::string JarDigestText(const std::vector<unsigned char>& jar);
// The packer's own MD5 routine, which JarDigestText takes where the system has none.
std::string FallbackJarDigestText(const std::vector<unsigned char>& jar);
