// A jar as the packer needs to know it: a zip archive whose central directory lists its entries,
// and the bytes of single entries (the manifest).
#pragma once

#include "pack/byte_view.h"
#include "pack/jar/archive_bytes.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct JarEntry {
    std::string name;
    std::uint16_t flags = 0;
    std::uint16_t method = 0;
    std::uint32_t crc = 0;
    std::uint64_t packedSize = 0;
    std::uint64_t size = 0;
    std::uint64_t localHeader = 0; // file offset of the entry's local header
};

class JarArchive {
  public:
    // Reads the central directory (zip64 as well; data before the archive is allowed, as in a
    // self-extracting archive). Throws PackError naming what is wrong.
    // The bytes must outlive the archive.
    explicit JarArchive(const Bytes& bytes);
    // The archive in its file, of which only the directory and the entries read are read.
    explicit JarArchive(std::shared_ptr<const InputFile> file);

    const std::vector<JarEntry>& Entries() const { return entries_; }
    // The entry of that name, compared byte for byte, or of any letter case when asked.
    const JarEntry* Find(const std::string& name, bool anyCase = false) const;
    // The entry's bytes, checked against its size and CRC; throws PackError when they are damaged.
    std::string Read(const JarEntry& entry, std::uint64_t limit) const;

  private:
    void ReadDirectory();

    ArchiveBytes bytes_;
    std::vector<JarEntry> entries_;
};

// The CRC-32 that zip archives record for an entry's bytes.
std::uint32_t ZipCrc32(std::string_view bytes);

// The text of META-INF/MANIFEST.MF, or none when the jar has no manifest.
std::optional<std::string> ReadJarManifest(const JarArchive& jar);
