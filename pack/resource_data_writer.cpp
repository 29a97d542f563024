#include "pack/resource_data_writer.h"

#include "pack/jar/jar_digest.h"
#include "pack/launcher_format.h"

#include <algorithm>

namespace {

constexpr std::size_t kDigestTextSize = 32;

bool IsPayload(const Resource& resource) {
    return resource.type == ResourceName::Text("CLASSES");
}

class DigestObserver : public ByteObserver {
  public:
    void See(std::uint64_t, const unsigned char* bytes, std::size_t size) override {
        digest.Add(bytes, size);
    }
    JarDigest digest;
};

} // namespace

ResourceDataWriter::ResourceDataWriter(OutputSink& sink, const ResourceList& resources)
    : sink_(sink) {
    digestWanted_ = std::any_of(resources.begin(), resources.end(),
                                [](const Resource& r) { return r.payloadDigest; });
}

void ResourceDataWriter::Write(const Resource& resource) {
    if (resource.payloadDigest) {
        if (resource.bytes.size() != kDigestTextSize || digestAt_)
            throw PackError("internal error: the computed MD5-SUM has no place of its own");
        digestAt_ = sink_.Size();
        sink_.AppendZeros(kDigestTextSize);
        return;
    }
    const bool hashed = digestWanted_ && IsPayload(resource) && !digestTaken_;
    if (!hashed) {
        if (resource.stored)
            sink_.AppendSpan(*resource.stored, nullptr);
        else
            sink_.Append(resource.bytes);
        return;
    }
    digestTaken_ = true;
    DigestObserver observer;
    if (resource.stored) {
        sink_.AppendSpan(*resource.stored, &observer);
    } else {
        observer.digest.Add(resource.bytes.data(), resource.bytes.size());
        sink_.Append(resource.bytes);
    }
    digestText_ = observer.digest.Text();
}

std::optional<std::string> ResourceDataWriter::Finish() {
    if (!digestWanted_)
        return std::nullopt;
    if (!digestAt_ || !digestText_)
        throw PackError("internal error: the computed MD5-SUM names no CLASSES resource");
    sink_.Overwrite(*digestAt_, reinterpret_cast<const unsigned char*>(digestText_->data()),
                    digestText_->size());
    return digestText_;
}
