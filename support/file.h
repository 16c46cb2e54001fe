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

// Replaces a file's content in one step: the new content goes to a temporary file in the same
// folder, which then takes the file's name with one rename. A crash, a full disk or a write
// error leaves the old file as it was. True only when every byte was written.
bool WriteWholeFile(const std::filesystem::path& path, std::string_view content,
                    const RetryPrompt& prompt = {}, FileStatistics* stats = nullptr);

}  // namespace tvx::support
