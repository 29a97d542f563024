// The main section of a jar manifest (META-INF/MANIFEST.MF): "Name: value" lines, each line
// ended by CR LF, LF or CR, a line that starts with one space continuing the one before, the
// section ended by an empty line.
#pragma once

#include <optional>
#include <string>
#include <string_view>

// Whether two names are the same with ASCII letters compared regardless of case, as the Java
// runtime compares manifest attribute names and the manifest's entry name.
bool SameIgnoringAsciiCase(std::string_view a, std::string_view b);

// The value of the main section's attribute of that name (compared without regard to letter
// case), with surrounding blanks removed; none when the section does not hold it.
std::optional<std::string> MainManifestAttribute(const std::string& manifest,
                                                 const std::string& name);
