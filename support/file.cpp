#include "support/file.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <system_error>

namespace tvx::support {

namespace {

std::string Problem(const std::string& what, const std::filesystem::path& path) {
    const int code = errno;
    std::string text = what + " " + path.string();
    if (code != 0) text += ": " + std::string(std::strerror(code));
    return text;
}

// Writes the whole content to `path` (created or truncated) and makes sure it reached the disk
// before the caller renames it over the old file. Zero on success, else an errno value (EIO
// when the library gave none).
int WriteAndSync(const std::filesystem::path& path, std::string_view content) {
    errno = 0;
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return errno != 0 ? errno : EIO;
    int error = 0;
    if (!content.empty() && std::fwrite(content.data(), 1, content.size(), file) != content.size())
        error = errno != 0 ? errno : EIO;
    if (error == 0 && std::fflush(file) != 0) error = errno != 0 ? errno : EIO;
    if (error == 0 && ::fsync(::fileno(file)) != 0) error = errno != 0 ? errno : EIO;
    if (std::fclose(file) != 0 && error == 0) error = errno != 0 ? errno : EIO;
    return error;
}

}  // namespace

std::optional<std::string> ReadWholeFile(const std::filesystem::path& path,
                                         const RetryPrompt& prompt, FileStatistics* stats) {
    for (;;) {
        errno = 0;
        std::ifstream in(path, std::ios::binary);
        if (in) {
            std::string content((std::istreambuf_iterator<char>(in)),
                                std::istreambuf_iterator<char>());
            if (!in.bad()) {
                if (stats != nullptr) {
                    ++stats->ReadCount;
                    stats->ReadBytes += content.size();
                }
                return content;
            }
        }
        if (!prompt || !prompt(Problem("Cannot read", path))) return std::nullopt;
    }
}

bool WriteWholeFile(const std::filesystem::path& path, std::string_view content,
                    const RetryPrompt& prompt, FileStatistics* stats) {
    std::filesystem::path temporary = path;
    temporary += ".tmp";
    for (;;) {
        int code = WriteAndSync(temporary, content);
        if (code == 0) {
            std::error_code error;
            std::filesystem::rename(temporary, path, error);
            if (!error) {
                if (stats != nullptr) {
                    ++stats->WriteCount;
                    stats->WriteBytes += content.size();
                }
                return true;
            }
            code = error.value();
        }
        std::string problem = "Cannot write " + path.string();
        if (code != 0) problem += ": " + std::string(std::strerror(code));
        std::error_code ignored;
        if (std::filesystem::is_regular_file(temporary, ignored)) {
            std::filesystem::remove(temporary, ignored);
        }
        if (!prompt || !prompt(problem)) return false;
    }
}

}  // namespace tvx::support
