#include "support/file.h"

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

}  // namespace

std::optional<std::string> ReadWholeFile(const std::filesystem::path& path,
                                         const RetryPrompt& prompt) {
    for (;;) {
        errno = 0;
        std::ifstream in(path, std::ios::binary);
        if (in) {
            std::string content((std::istreambuf_iterator<char>(in)),
                                std::istreambuf_iterator<char>());
            if (!in.bad()) return content;
        }
        if (!prompt || !prompt(Problem("Cannot read", path))) return std::nullopt;
    }
}

bool WriteWholeFile(const std::filesystem::path& path, std::string_view content,
                    const RetryPrompt& prompt) {
    std::filesystem::path temporary = path;
    temporary += ".tmp";
    for (;;) {
        errno = 0;
        bool written = false;
        {
            std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
            if (out) {
                out.write(content.data(), static_cast<std::streamsize>(content.size()));
                out.flush();
                written = static_cast<bool>(out);
            }
        }
        std::error_code error;
        if (written) {
            std::filesystem::rename(temporary, path, error);
            if (!error) return true;
            errno = error.value();
        }
        const std::string problem = Problem("Cannot write", path);
        std::filesystem::remove(temporary, error);
        if (!prompt || !prompt(problem)) return false;
    }
}

}  // namespace tvx::support
