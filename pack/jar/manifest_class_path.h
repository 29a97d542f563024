// A jar manifest's Class-Path names jars relative to the jar itself. A packed jar runs from the
// cache folder, where those are not found; the launcher's CLASS-PATH can name them relative to
// the executable instead.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The relative entries of a Class-Path value (blank-separated relative URLs, %XX decoded), in
// order; absolute URLs and paths are left out, since they resolve the same from anywhere.
std::vector<std::string> RelativeClassPathEntries(std::string_view classPath);

// The --class-path text that names the entries beside the executable ("#lib/a.jar"), with the
// launcher's list and folder separators.
std::string ExecutableRelativeClassPath(const std::vector<std::string>& entries, char listSeparator,
                                        char folderSeparator);

// The warning for a packed jar whose manifest has a Class-Path (its value as given), with the
// --class-path text that would find the entries; nothing when there are no relative entries or
// the CLASS-PATH given already names each of them.
std::optional<std::string> ManifestClassPathWarning(std::string_view classPath,
                                                    std::string_view givenClassPath,
                                                    char listSeparator, char folderSeparator);

// The local files among the absolute entries of a Class-Path value ("/x" or "file:/x", %XX
// decoded), in order. The VM's class-data sharing resolves every Class-Path entry against the
// jar's folder, an absolute one too, so it archives the classes of these files only when the
// class path itself names them.
std::vector<std::string> AbsoluteFileClassPathEntries(std::string_view classPath);

// The class path text with those of the entries appended that it does not name yet; the
// entries appended in added.
std::string AppendMissingEntries(std::string_view classPath,
                                 const std::vector<std::string>& entries, char listSeparator,
                                 std::vector<std::string>* added);
