// Writes resources' bytes into an output, from memory or from their file, and fills in the
// MD5-SUM that the packer computes from the CLASSES bytes as they pass.
#pragma once

#include "pack/output_sink.h"

#include <optional>
#include <string>

class ResourceDataWriter {
  public:
    ResourceDataWriter(OutputSink& sink, const ResourceList& resources);

    void Write(const Resource& resource);
    OutputSink& Sink() { return sink_; }
    // Writes the computed digest text in its place; returns it (none when nothing asked for it).
    std::optional<std::string> Finish();

  private:
    OutputSink& sink_;
    bool digestWanted_ = false;
    bool digestTaken_ = false;
    std::optional<std::uint64_t> digestAt_;
    std::optional<std::string> digestText_;
};
