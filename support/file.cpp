#include "support/file.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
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

FileText::FileText(FileText&& other) noexcept
    : data_(other.data_), size_(other.size_), mapped_(other.mapped_), released_(other.released_) {
    other.data_ = nullptr;
    other.size_ = other.mapped_ = other.released_ = 0;
}

FileText& FileText::operator=(FileText&& other) noexcept {
    if (this != &other) {
        Free();
        data_ = other.data_;
        size_ = other.size_;
        mapped_ = other.mapped_;
        released_ = other.released_;
        other.data_ = nullptr;
        other.size_ = other.mapped_ = other.released_ = 0;
    }
    return *this;
}

FileText::~FileText() {
    Free();
}

void FileText::Free() {
    if (data_ != nullptr) ::munmap(data_, mapped_);
    data_ = nullptr;
    size_ = mapped_ = released_ = 0;
}

void FileText::Release(size_t offset) {
    // A margin stays behind the offset: a reader may still hold the token it stopped at.
    constexpr size_t Margin = 64 * 1024;
    const auto page = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
    if (data_ == nullptr || offset <= Margin) return;
    const size_t end = std::min(offset - Margin, size_) / page * page;
    if (end <= released_) return;
    ::madvise(data_ + released_, end - released_, MADV_DONTNEED);
    released_ = end;
}

std::optional<FileText> ReadFileText(const std::filesystem::path& path, const RetryPrompt& prompt,
                                     FileStatistics* stats) {
    for (;;) {
        errno = 0;
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        struct stat info {};
        if (fd >= 0 && ::fstat(fd, &info) == 0 && !S_ISDIR(info.st_mode)) {
            // The text goes to a private mapping of its own, so that its pages can be given back
            // one by one; the file itself is read as usual and may change afterwards.
            FileText text;
            const auto page = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
            const auto size = static_cast<size_t>(info.st_size);
            bool ok = true;
            if (size > 0) {
                text.mapped_ = (size + page - 1) / page * page;
                void* memory = ::mmap(nullptr, text.mapped_, PROT_READ | PROT_WRITE,
                                      MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
                if (memory == MAP_FAILED) {
                    text.mapped_ = 0;
                    ok = false;
                } else {
                    text.data_ = static_cast<char*>(memory);
#ifdef MADV_HUGEPAGE
                    // A large text is backed by large pages where the system can: a few
                    // faults instead of one per page.
                    ::madvise(memory, text.mapped_, MADV_HUGEPAGE);
#endif
                }
            }
            // A file that shrinks while it is read gives what it still holds.
            while (ok && text.size_ < size) {
                const ssize_t got = ::read(fd, text.data_ + text.size_, size - text.size_);
                if (got < 0 && errno == EINTR) continue;
                if (got < 0) ok = false;
                if (got <= 0) break;
                text.size_ += static_cast<size_t>(got);
            }
            ::close(fd);
            if (ok) {
                if (stats != nullptr) {
                    ++stats->ReadCount;
                    stats->ReadBytes += text.size_;
                }
                return text;
            }
        } else if (fd >= 0) {
            if (errno == 0) errno = EISDIR;
            const int code = errno;
            ::close(fd);
            errno = code;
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
