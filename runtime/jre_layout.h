// Where the files of a Java runtime lie below its home folder on this platform.
#pragma once

#ifdef _WIN32
// The runtime's java library, the file that marks a folder as a runtime home.
inline constexpr const char* kJavaLibraryInHome = "\\bin\\java.dll";
inline constexpr const char* kPrivateJreFolder = "\\jre";
// VM libraries lie in <home><kVmFoldersParent><vm><kVmLibraryInFolder>.
inline constexpr const char* kVmFoldersParent = "\\bin\\";
inline constexpr const char* kVmLibraryInFolder = "\\jvm.dll";
// Old runtimes keep their VM folders below an architecture folder as well.
inline constexpr bool kVmFoldersAlsoUnderArchitecture = false;
// The java command, found on PATH in <home>\bin.
inline constexpr const char* kJavaCommandName = "java.exe";
#else
inline constexpr const char* kJavaLibraryInHome = "/lib/libjava.so";
inline constexpr const char* kPrivateJreFolder = "/jre";
inline constexpr const char* kVmFoldersParent = "/lib/";
inline constexpr const char* kVmLibraryInFolder = "/libjvm.so";
inline constexpr bool kVmFoldersAlsoUnderArchitecture = true; // Java 8: lib/<arch>/<vm>
inline constexpr const char* kJavaCommandName = "java";
#endif

// Every runtime names its version in this file of its home.
inline constexpr const char* kReleaseFileName = "release";
