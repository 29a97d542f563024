// The version a Java runtime states in its "release" file, the one place every runtime since
// Java 9 (and most Java 8 builds) names its version without being started.
#pragma once

#include <string>
#include <string_view>

// The value of JAVA_VERSION in the text of a release file ("17.0.15" from JAVA_VERSION="17.0.15"),
// without its quotes; empty when the text has no such line.
std::string JavaVersionFromReleaseText(std::string_view text);

// The feature release of a version text: 17 for "17.0.15", "17", "17-ea" or "17+35", 8 for
// "1.8.0_292". 0 when the text does not start with a version number.
int FeatureVersionOf(std::string_view version);

// JAVA_VERSION of <home>/release, or an empty text when the file is missing or has none.
std::string ReadRuntimeVersion(const char* home);
