// The packer's OUTPUT, written beside its path under a temporary name and moved into place only
// when whole: an error on the way (a write that fails, a jar that changes while it is read)
// leaves no OUTPUT, and the temporary file goes with the writer.
#pragma once

#include "pack/output_sink.h"

#include "platform/streamed_file.h"

#include <string>

class OutputFile : public OutputSink {
  public:
    // Throws PackError when the temporary file cannot be made; the mode bits are modeSource's.
    OutputFile(const std::string& path, const std::string& modeSource);
    // Throws PackError; the temporary file is gone then.
    void Commit();

  protected:
    void Put(const unsigned char* bytes, std::size_t size) override;
    void PutAt(std::uint64_t at, const unsigned char* bytes, std::size_t size) override;
    bool PutCopyOf(const FileSpan& span) override;
    bool CopiesInKernel() const override { return platform::FileReplacement::kCopiesInKernel; }

  private:
    [[noreturn]] void FailWriting() const;

    std::string path_;
    platform::FileReplacement file_;
};
