#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace tvx::support {

// File access that never loses data and never reports a failure as success. A failed read or
// write asks the caller's prompt with a description of the problem: true tries again, false
// gives up. Without a prompt a failure gives up at once.
using RetryPrompt = std::function<bool(const std::string& problem)>;

// Files and bytes that were read and written, for the program's run statistics.
struct FileStatistics {
    uint64_t ReadCount = 0;
    uint64_t ReadBytes = 0;
    uint64_t WriteCount = 0;
    uint64_t WriteBytes = 0;
};

// The whole content of a file; none when it cannot be read (after the prompt gave up).
// A whole file read or written counts in stats when given.
std::optional<std::string> ReadWholeFile(const std::filesystem::path& path,
                                         const RetryPrompt& prompt = {},
                                         FileStatistics* stats = nullptr);

// A file's text held in memory that can give back the part already read: a reader going
// through a large file keeps only what lies ahead of it.
class FileText {
  public:
    FileText() = default;
    FileText(FileText&& other) noexcept;
    FileText& operator=(FileText&& other) noexcept;
    FileText(const FileText&) = delete;
    FileText& operator=(const FileText&) = delete;
    ~FileText();

    std::string_view View() const { return {data_, size_}; }
    // Returns the memory of the text before `offset` (less a margin) to the system, in whole
    // pages. That part reads as zero bytes afterwards: call it only for text left behind.
    void Release(size_t offset);

  private:
    friend std::optional<FileText> ReadFileText(const std::filesystem::path&, const RetryPrompt&,
                                                FileStatistics*);
    void Free();

    char* data_ = nullptr;
    size_t size_ = 0;
    size_t mapped_ = 0;    // bytes of the mapping (whole pages)
    size_t released_ = 0;  // bytes from the start already given back
};

// The whole text of a file as a FileText; none when it cannot be read (after the prompt gave
// up). Counts in stats like ReadWholeFile.
std::optional<FileText> ReadFileText(const std::filesystem::path& path,
                                     const RetryPrompt& prompt = {},
                                     FileStatistics* stats = nullptr);

// Replaces a file's content in one step: the new content goes to a temporary file in the same
// folder, which then takes the file's name with one rename. A crash, a full disk or a write
// error leaves the old file as it was. True only when every byte was written.
bool WriteWholeFile(const std::filesystem::path& path, std::string_view content,
                    const RetryPrompt& prompt = {}, FileStatistics* stats = nullptr);

}  // namespace tvx::support
