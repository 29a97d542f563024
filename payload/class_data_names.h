// The names of the class-data archives in the per-user folder. Every name of a launcher begins
// with "<base name>.<digest>.<fingerprint>", its stem: the digest names the application's
// version, the fingerprint the runtime (its path and version) and the class path the archive is
// made for, so that any change of these gives a new archive and leaves the old one stale.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// FNV-1a over 64 bits: a stable fingerprint for names, not a protection against anyone (the
// folder is the user's own).
class Fingerprint {
  public:
    void Add(std::string_view text);
    void Add(std::int64_t number);
    std::string Hex() const; // 16 lower-case hexadecimal characters

  private:
    std::uint64_t hash_ = 0xcbf29ce484222325ULL;
};

// "<base name>.<digest>.<fingerprint>". Characters of the digest outside letters, digits, '-'
// and '_' become '_', and it is cut to 64 characters, so a vendor's digest text can neither leave
// the folder nor break the name apart.
std::string ArchiveStem(std::string_view baseName, std::string_view digest,
                        std::string_view fingerprint);

// "<stem>.<size>.jsa": the archive carries its own size, so a truncated one is recognised before
// a VM maps it (HotSpot 17 crashes on a truncated dynamic archive).
std::string ArchiveFileName(std::string_view stem, std::int64_t size);
// "<stem>.<size>.aot": the runtime's AOT cache, named like an archive.
std::string AotCacheFileName(std::string_view stem, std::int64_t size);
// "<stem>.~<tag>.tmp": where the VM writes a new archive before it is moved into place.
std::string TemporaryArchiveName(std::string_view stem, std::string_view tag);
// "<stem>.lock": held by the one launch that may write the archive.
std::string ArchiveLockName(std::string_view stem);
// "<stem>.~<tag>.mapped": made and held (locked) by a launch whose VM maps the archive, removed
// when the VM has come back. One that nobody holds is what a VM left that crashed on the archive.
std::string MappedArchiveMarkName(std::string_view stem, std::string_view tag);

// "<stem>.rejected": the VM did not map an AOT cache of this stem once; "<stem>.dynamic": the AOT
// cache could not be made or was rejected again, and this stem keeps the dynamic archive.
std::string AotCacheRejectedMarkName(std::string_view stem);
std::string DynamicArchiveFallbackName(std::string_view stem);

enum class ArchiveEntryKind { archive, aotCache, temporary, lock, mappedMark, mechanismMark };

struct ArchiveEntry {
    ArchiveEntryKind kind = ArchiveEntryKind::archive;
    std::string stem;      // "<base name as found>.<digest>.<fingerprint>"
    std::int64_t size = 0; // archives and caches only: the size the name states
};

// What a file of the folder is to the launcher of this base name (ASCII letters in any case,
// since Windows names ignore it); none when the name is not one of its names. Files of a launcher
// whose base name merely begins with this one ("App.x" for "App") are never taken for its own.
std::optional<ArchiveEntry> ParseArchiveEntry(std::string_view fileName, std::string_view baseName);
