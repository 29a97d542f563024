/*
 * Lists the entries of a zip archive and extracts single ones. Construction works backwards from
 * the end of the file: the end record, or the zip64 record it leads to, gives the central
 * directory's place, and ReadDirectory turns each header there into a JarEntry with offsets
 * corrected for data placed before the archive. Read later follows such an entry to its local
 * header, unpacks the bytes and checks them. Malformed archives end in a PackError, while a
 * missing name or manifest is an ordinary empty result.
 */
#include "pack/jar/jar_archive.h"

#include "pack/jar/inflate.h"
#include "pack/jar/jar_manifest.h"

#include <algorithm>
#include <array>

namespace {

// Signatures as little-endian numbers: 0x06054b50 is 50 4B 05 06 in the file.
constexpr std::uint32_t kEndRecord = 0x06054b50;
constexpr std::uint32_t kZip64EndRecord = 0x06064b50;
constexpr std::uint32_t kZip64Locator = 0x07064b50;
constexpr std::uint32_t kCentralHeader = 0x02014b50;
constexpr std::uint32_t kLocalHeader = 0x04034b50;
constexpr std::uint64_t kEndRecordSize = 22;
constexpr std::uint64_t kCentralHeaderSize = 46;
constexpr std::uint64_t kLocalHeaderSize = 30;
constexpr std::uint16_t kZip64Extra = 0x0001;
// 16 MiB, compared with the size the directory declares before anything is unpacked.
constexpr std::uint64_t kLargestManifest = 16u << 20;

PackError NotAJar(const std::string& why) {
    return PackError("not a zip archive with a central directory (" + why + ")");
}

struct CentralDirectory {
    std::uint64_t offset = 0; // as recorded, before the archive's own start is added
    std::uint64_t size = 0;
    std::uint64_t entries = 0;
    std::uint64_t recordAt = 0; // where the record that described it starts
};

// The end-of-central-directory record nearest the end of the file (a comment may follow it).
std::optional<std::uint64_t> FindEndRecord(const ArchiveBytes& bytes) {
    if (bytes.Size() < kEndRecordSize)
        return std::nullopt;
    const std::uint64_t last = bytes.Size() - kEndRecordSize;
    // The comment's length is a 16-bit field, so the record starts at most 65535 bytes before the
    // last position where it fits.
    const std::uint64_t first = last > 0xFFFF ? last - 0xFFFF : 0;
    // The test sees at before the decrement, so the body runs from last down to first inclusive,
    // and stops properly even when first is 0. The comment must also fit in the file, which weeds
    // out chance signatures near the end.
    for (std::uint64_t at = last + 1; at-- > first;)
        if (bytes.U32(at, "zip end record") == kEndRecord &&
            at + kEndRecordSize + bytes.U16(at + 20, "zip end record") <= bytes.Size())
            return at;
    return std::nullopt;
}

// Takes the directory's place and entry count from the end record, or from the zip64 record when a
// field is saturated and a locator precedes the end record. recordAt is set to whichever record
// supplied the values, as ReadDirectory measures back from it.
CentralDirectory ReadEndRecords(const ArchiveBytes& bytes) {
    const auto end = FindEndRecord(bytes);
    if (!end)
        throw NotAJar("no end of central directory record");
    CentralDirectory directory{bytes.U32(*end + 16, "zip end record"),
                               bytes.U32(*end + 12, "zip end record"),
                               bytes.U16(*end + 10, "zip end record"), *end};
    if (bytes.U16(*end + 4, "zip end record") != 0 &&
        bytes.U16(*end + 4, "zip end record") != 0xFFFF)
        throw NotAJar("an archive split over several disks");
    const bool zip64 = directory.entries == 0xFFFF || directory.size == 0xFFFFFFFF ||
                       directory.offset == 0xFFFFFFFF;
    if (!zip64)
        return directory;
    // A saturated value without a zip64 locator is the value itself: writers that switch to
    // zip64 only above 65535 entries store exactly 65535 so, and the Java runtime reads that
    // archive by its end record.
    if (*end < 20 || bytes.U32(*end - 20, "zip64 locator") != kZip64Locator)
        return directory;
    // The locator names the zip64 record by its offset in the archive; with data placed before
    // the archive, the record is found right before the locator instead (its usual place).
    std::uint64_t recordAt = bytes.U64(*end - 20 + 8, "zip64 locator");
    auto isRecord = [&](std::uint64_t at) {
        // The record's 56 fixed bytes must end no later than the locator, which takes the 20 bytes
        // before the end record.
        return at + 56 <= *end - 20 && bytes.U32(at, "zip64 end record") == kZip64EndRecord;
    };
    if (!isRecord(recordAt)) {
        recordAt = *end >= 20 + 56 ? *end - 20 - 56 : 0;
        if (*end < 20 + 56 || !isRecord(recordAt))
            throw NotAJar("the zip64 end record is damaged");
    }
    return {bytes.U64(recordAt + 48, "zip64 end record"),
            bytes.U64(recordAt + 40, "zip64 end record"),
            bytes.U64(recordAt + 32, "zip64 end record"), recordAt};
}

// Applies a zip64 extra field: the 64-bit values of exactly the fields saturated at 32 bits.
void ApplyZip64Extra(const ArchiveBytes& bytes, std::uint64_t extra, std::uint64_t extraEnd,
                     JarEntry& entry, bool sizeSaturated, bool packedSaturated,
                     bool offsetSaturated) {
    // Walks the extra fields, each an id, a length and that many bytes. Without a zip64 field, or
    // when a field overruns the area, the 32-bit values stay as they are.
    while (extra + 4 <= extraEnd) {
        const std::uint16_t id = bytes.U16(extra, "zip extra field");
        const std::uint16_t length = bytes.U16(extra + 2, "zip extra field");
        std::uint64_t at = extra + 4;
        const std::uint64_t end = at + length;
        if (end > extraEnd)
            break;
        if (id == kZip64Extra) {
            // Values are packed without gaps in the order size, packed size, offset, and
            // unsaturated ones are absent. With size and offset saturated, the size is at extra +
            // 4 and the offset at extra + 12, so the order of the three calls below matters.
            auto take = [&](std::uint64_t& field) {
                if (at + 8 > end)
                    throw NotAJar("a zip64 extra field is too short in " + entry.name);
                field = bytes.U64(at, "zip extra field");
                at += 8;
            };
            if (sizeSaturated)
                take(entry.size);
            if (packedSaturated)
                take(entry.packedSize);
            if (offsetSaturated)
                take(entry.localHeader);
            return;
        }
        extra = end;
    }
}

} // namespace

JarArchive::JarArchive(const Bytes& bytes) : bytes_(bytes) {
    ReadDirectory();
}

JarArchive::JarArchive(std::shared_ptr<const InputFile> file) : bytes_(std::move(file)) {
    ReadDirectory();
}

void JarArchive::ReadDirectory() {
    const ArchiveBytes& bytes = bytes_;
    const CentralDirectory directory = ReadEndRecords(bytes);
    if (directory.size > directory.recordAt)
        throw NotAJar("the central directory is larger than the archive");
    // Where the directory really starts; any difference to the recorded offset is data placed
    // before the archive, which shifts every offset it records.
    const std::uint64_t start = directory.recordAt - directory.size;
    if (directory.offset > start)
        throw NotAJar("the central directory lies outside the file");
    const std::uint64_t shift = start - directory.offset;
    std::uint64_t at = start;
    const std::uint64_t end = directory.recordAt;
    // The claimed count is not used to reserve memory; a count that is too high ends in the
    // exception once the headers run out.
    for (std::uint64_t i = 0; i < directory.entries; ++i) {
        if (at + kCentralHeaderSize > end || bytes.U32(at, "central directory") != kCentralHeader)
            throw NotAJar("the central directory holds fewer entries than it claims");
        JarEntry entry;
        entry.flags = bytes.U16(at + 8, "central directory");
        entry.method = bytes.U16(at + 10, "central directory");
        entry.crc = bytes.U32(at + 16, "central directory");
        entry.packedSize = bytes.U32(at + 20, "central directory");
        entry.size = bytes.U32(at + 24, "central directory");
        const std::uint64_t nameLength = bytes.U16(at + 28, "central directory");
        const std::uint64_t extraLength = bytes.U16(at + 30, "central directory");
        const std::uint64_t commentLength = bytes.U16(at + 32, "central directory");
        entry.localHeader = bytes.U32(at + 42, "central directory");
        const std::uint64_t next =
            at + kCentralHeaderSize + nameLength + extraLength + commentLength;
        // Must come before the name is fetched, because Range does not check its bounds.
        if (next > end)
            throw NotAJar("a central directory entry runs past the directory");
        Bytes scratch;
        const unsigned char* name = bytes.Range(at + kCentralHeaderSize, nameLength, scratch);
        // Copied at once, as name may point into scratch, which ends with this pass.
        entry.name.assign(reinterpret_cast<const char*>(name), nameLength);
        const std::uint64_t extra = at + kCentralHeaderSize + nameLength;
        // The three comparisons are evaluated before the call, so they still see the 32-bit values
        // that the function may replace.
        ApplyZip64Extra(bytes, extra, extra + extraLength, entry, entry.size == 0xFFFFFFFF,
                        entry.packedSize == 0xFFFFFFFF, entry.localHeader == 0xFFFFFFFF);
        // start - shift is the recorded directory offset, so unshifted values are compared here
        // and the addition below cannot overflow.
        if (entry.localHeader > start - shift)
            throw NotAJar("the entry " + entry.name + " lies outside the archive");
        entry.localHeader += shift;
        entries_.push_back(std::move(entry));
        at = next;
    }
}

// The first match in directory order wins, also among duplicates. The pointer leads into entries_,
// so it is valid only as long as this archive keeps that list.
const JarEntry* JarArchive::Find(const std::string& name, bool anyCase) const {
    for (const JarEntry& entry : entries_)
        if (entry.name == name || (anyCase && SameIgnoringAsciiCase(entry.name, name)))
            return &entry;
    return nullptr;
}

// entry must come from this archive, since its offset is used on bytes_. The limit applies to the
// declared size, which in turn caps what InflateRaw may produce.
std::string JarArchive::Read(const JarEntry& entry, std::uint64_t limit) const {
    const std::string what = "the entry " + entry.name;
    if (entry.flags & 1)
        throw PackError(what + " is encrypted");
    if (entry.size > limit)
        throw PackError(what + " is larger than " + std::to_string(limit) + " bytes");
    if (bytes_.U32(entry.localHeader, "zip local header") != kLocalHeader)
        throw PackError(what + " has no local header where the directory says");
    // The name and extra lengths are taken from the local header, as its extra field may differ
    // from the directory's. A header at 1000 with a 20-byte name and 4 extra bytes puts the data
    // at 1054.
    const std::uint64_t data = entry.localHeader + kLocalHeaderSize +
                               bytes_.U16(entry.localHeader + 26, "zip local header") +
                               bytes_.U16(entry.localHeader + 28, "zip local header");
    if (!FitsIn(data, entry.packedSize, bytes_.Size()))
        throw PackError(what + " runs past the end of the file");
    Bytes scratch;
    const unsigned char* packed = bytes_.Range(data, entry.packedSize, scratch);
    std::optional<std::string> content;
    // A stored entry whose two sizes differ matches none of the branches, leaves content empty and
    // is reported as damaged below.
    if (entry.method == 0 && entry.packedSize == entry.size)
        content.emplace(reinterpret_cast<const char*>(packed), entry.size);
    else if (entry.method == 8)
        content = InflateRaw(packed, entry.packedSize, entry.size);
    else if (entry.method != 0)
        throw PackError(what + " uses compression method " + std::to_string(entry.method) +
                        ", which a jar cannot use");
    if (!content || content->size() != entry.size || ZipCrc32(*content) != entry.crc)
        throw PackError(what + " is damaged (its size or CRC does not match)");
    return *content;
}

// Table-driven CRC-32, lowest bit first: each table value is the effect of eight single-bit steps,
// so the loop takes a byte at a time. Empty data gives 0, as the starting value is inverted at the
// end.
std::uint32_t ZipCrc32(std::string_view data) {
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> values{};
        for (std::uint32_t i = 0; i < 256; ++i) {
            std::uint32_t c = i;
            for (int bit = 0; bit < 8; ++bit)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            values[i] = c;
        }
        return values;
    }();
    std::uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char byte : data)
        crc = table[(crc ^ byte) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

std::optional<std::string> ReadJarManifest(const JarArchive& jar) {
    // The Java runtime takes the entry of exactly that name, else one of any letter case.
    const JarEntry* manifest = jar.Find("META-INF/MANIFEST.MF");
    // Asking for any case straight away could return a differently spelled entry that merely
    // stands earlier in the directory.
    if (!manifest)
        manifest = jar.Find("META-INF/MANIFEST.MF", true);
    if (!manifest)
        return std::nullopt;
    // A manifest that is present but unreadable throws, so callers can tell it from a missing one.
    return jar.Read(*manifest, kLargestManifest);
}
