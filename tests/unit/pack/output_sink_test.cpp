// The packer's output pieces: a payload read from its file window by window, the PE checksum
// summed as the pieces pass, and the fields written again once they are known.
#include "pack/jar/jar_digest.h"
#include "pack/launcher_format.h"
#include "pack/output_sink.h"
#include "pack/pe/pe_headers.h"
#include "pack/resource_data_writer.h"
#include "tests/unit/pack/temporary_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

namespace {

Bytes Pattern(std::size_t size, unsigned seed) {
    Bytes bytes(size);
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<unsigned char>((i * 2654435761u + seed) >> 13);
    return bytes;
}

// The checksum over pieces that start at odd and even offsets, the field itself zero, equals
// the one over the finished file, whatever the cut; a byte at the very end counts too.
TEST(PackOutputSink, SumsThePeChecksumOverPiecesCutAnywhere) {
    for (std::size_t size : {1u, 2u, 9u, 64u, 1001u, 70000u}) {
        Bytes file = Pattern(size, static_cast<unsigned>(size));
        const std::uint64_t field = size >= 70 ? 64 : size / 2 * 2;
        for (std::size_t i = field; i < field + 4 && i < size; ++i)
            file[i] = 0;
        const std::uint32_t expected = ComputePeChecksum(file, field);
        for (std::size_t cut : {1u, 3u, 8u, 13u, 4096u}) {
            PeChecksum checksum;
            for (std::size_t at = 0; at < size; at += cut)
                checksum.See(at, file.data() + at, std::min(cut, size - at));
            EXPECT_EQ(checksum.Value(size), expected) << size << " bytes cut every " << cut;
        }
    }
    PeChecksum zeros;
    const Bytes none(10, 0);
    zeros.See(0, none.data(), none.size());
    EXPECT_EQ(zeros.Value(none.size()), ComputePeChecksum(none, 100));
}

Resource Payload(const FileSpan& span) {
    Resource resource{ResourceName::Text("CLASSES"), ResourceName::Number(1000), 1033, {}};
    resource.stored = span;
    return resource;
}

// A payload left in its file arrives as the same bytes as one held in memory (also in windows
// of 4 MiB and a rest), its digest is written where its placeholder stood, and the checksum
// seen includes both.
TEST(PackOutputSink, StreamsAStoredPayloadAndFillsInItsDigest) {
    const Bytes payload = Pattern((9u << 20) + 5, 7);
    const TemporaryFile file(payload);
    const auto input = InputFile::Open(file.path);
    Resource digest{ResourceName::Text("MD5-SUM"), ResourceName::Number(6000), 1033, Bytes(32, 0)};
    digest.payloadDigest = true;
    for (bool stored : {true, false}) {
        Resource classes = stored ? Payload({input, 0, input->Size()})
                                  : Resource{ResourceName::Text("CLASSES"),
                                             ResourceName::Number(1000), 1033, payload};
        const ResourceList resources = {digest, classes};
        MemorySink sink;
        PeChecksum checksum;
        sink.Observe(&checksum);
        sink.Append(Pattern(3, 1)); // an odd start for what follows
        ResourceDataWriter writer(sink, resources);
        writer.Write(resources[0]);
        writer.Write(resources[1]);
        const std::optional<std::string> text = writer.Finish();
        const std::uint64_t size = sink.Size();
        const Bytes out = sink.Take();
        ASSERT_TRUE(text);
        EXPECT_EQ(*text, JarDigestText(payload));
        EXPECT_EQ(std::string(out.begin() + 3, out.begin() + 35), *text);
        EXPECT_TRUE(std::equal(payload.begin(), payload.end(), out.begin() + 35));
        EXPECT_EQ(size, out.size());
        EXPECT_EQ(checksum.Value(size), ComputePeChecksum(out, out.size()));
    }
}

// A payload file that is shorter when it is read than when it was opened stops the writing.
TEST(PackOutputSink, RefusesAPayloadFileThatShrankAfterItWasOpened) {
    const TemporaryFile file(Pattern(5u << 20, 3));
    const auto input = InputFile::Open(file.path);
    std::filesystem::resize_file(file.path, 1u << 20);
    MemorySink sink;
    try {
        sink.AppendSpan({input, 0, input->Size()}, nullptr);
        FAIL() << "a shrunk payload was written";
    } catch (const PackError& error) {
        EXPECT_EQ(std::string(error.what()),
                  "cannot read " + file.path + ": it changed while it was read");
    }
    EXPECT_THROW(input->RequireUnchanged(), PackError);
}

} // namespace
