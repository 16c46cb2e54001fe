/*
 * Runs an engine as a child process with three pipes and exchanges whole lines with it under time
 * and size limits. Start spawns the child, Send writes to its input, and Pump is the one place
 * that reads, filling outBuffer_ and errBuffer_. ReadLine takes lines from outBuffer_ and calls
 * Pump for more until its deadline. Reap collects the exit status and resets pid_, on which
 * Running and Stop rely.
 */
#include "engines/process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

#include "support/clock.h"

extern char** environ;

namespace tvx::engines {

std::optional<std::vector<std::string>> SplitCommandLine(std::string_view text,
                                                         std::string* problem) {
    std::vector<std::string> words;
    std::string word;
    // Tells an empty quoted word from no word at all: '' yields an empty argument, while two
    // spaces in a row yield nothing.
    bool inWord = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == ' ' || c == '\t' || c == '\n') {
            if (inWord) words.push_back(std::move(word));
            word.clear();
            inWord = false;
        } else if (c == '\'' || c == '"') {
            // Up to the closing quote; inside double quotes a backslash escapes \ " $ and `.
            inWord = true;
            // The quoted part joins whatever touches it: a"b c"d becomes the single word ab cd.
            size_t j = i + 1;
            for (; j < text.size() && text[j] != c; ++j) {
                if (c == '"' && text[j] == '\\' && j + 1 < text.size() &&
                    std::strchr("\\\"$`", text[j + 1]) != nullptr)
                    ++j;
                word += text[j];
            }
            if (j >= text.size()) {
                if (problem != nullptr) *problem = std::string("unfinished ") + c + " quote";
                return std::nullopt;
            }
            // Now on the closing quote, which the loop's own step passes over.
            i = j;
        } else if (c == '\\' && i + 1 < text.size()) {
            // Outside quotes the next character is taken literally, even a space. A backslash at
            // the very end has no next one and is kept as itself below.
            inWord = true;
            word += text[++i];
        } else {
            inWord = true;
            word += c;
        }
    }
    if (inWord) words.push_back(std::move(word));
    if (words.empty()) {
        if (problem != nullptr) *problem = "no command given";
        return std::nullopt;
    }
    return words;
}

namespace {

void SetNonBlocking(int fd) {
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
}

std::string ErrorText(const char* what, int error) {
    return std::string(what) + ": " + std::strerror(error);
}

// Takes one line (up to '\n', without it and a '\r' before it) from the front of buffer.
bool TakeLine(std::string& buffer, std::string& line) {
    // "ab\r\ncd" gives the line "ab" and leaves "cd" waiting; without a '\n' neither string is
    // touched.
    const size_t end = buffer.find('\n');
    if (end == std::string::npos) return false;
    line.assign(buffer, 0, end);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    buffer.erase(0, end + 1);
    return true;
}

}  // namespace

EngineProcess::~EngineProcess() {
    Stop(200);
}

bool EngineProcess::Start(const Options& options) {
    // With no grace an engine still running is killed almost at once, so its pipes and pid are
    // released before new ones take their place.
    Stop(0);
    options_ = options;
    outBuffer_.clear();
    errBuffer_.clear();
    outEnded_ = false;
    exitText_.clear();
    problem_.clear();
    if (options.Arguments.empty()) {
        problem_ = "no command given";
        return false;
    }
    // A write to an engine that has gone must be an error, not the end of this program.
    struct sigaction current {};
    // The setting holds for the whole program, so a handler it installed itself is left alone.
    // With the signal ignored, write fails with an error that Send can handle.
    if (sigaction(SIGPIPE, nullptr, &current) == 0 && current.sa_handler == SIG_DFL)
        signal(SIGPIPE, SIG_IGN);

    int input[2], output[2], error[2];
    // Close-on-exec keeps our ends out of the child; if it held a copy of input[1], closing ours
    // in Stop would never give it an end of input. The dup2 copies made below do not carry the
    // flag.
    if (pipe2(input, O_CLOEXEC) != 0) {
        problem_ = ErrorText("pipe", errno);
        return false;
    }
    if (pipe2(output, O_CLOEXEC) != 0) {
        problem_ = ErrorText("pipe", errno);
        close(input[0]);
        close(input[1]);
        return false;
    }
    if (pipe2(error, O_CLOEXEC) != 0) {
        problem_ = ErrorText("pipe", errno);
        for (int fd : {input[0], input[1], output[0], output[1]})
            close(fd);
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, input[0], 0);
    posix_spawn_file_actions_adddup2(&actions, output[1], 1);
    posix_spawn_file_actions_adddup2(&actions, error[1], 2);
    if (!options.Folder.empty())
        posix_spawn_file_actions_addchdir_np(&actions, options.Folder.c_str());
    std::vector<char*> argv;
    for (const std::string& argument : options.Arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    // The array must end in a null pointer. Its other entries point into options.Arguments, which
    // outlives the spawn call.
    argv.push_back(nullptr);
    // The engine gets a process group of its own: a Ctrl+C in the terminal is ours to handle.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    // Group 0 means a new group numbered by the child's own pid.
    posix_spawnattr_setpgroup(&attributes, 0);
    pid_t pid = -1;
    // The error is the return value, not errno, which is why strerror is given spawned below.
    const int spawned = posix_spawnp(&pid, argv[0], &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    // The child has its own copies of these ends. Holding output[1] or error[1] open here would
    // keep read from ever reporting the end of the stream.
    close(input[0]);
    close(output[1]);
    close(error[1]);
    if (spawned != 0) {
        problem_ = "can not start " + options.Arguments.front() + ": " + std::strerror(spawned);
        for (int fd : {input[1], output[0], error[0]})
            close(fd);
        return false;
    }
    pid_ = pid;
    in_ = input[1];
    out_ = output[0];
    err_ = error[0];
    SetNonBlocking(out_);
    SetNonBlocking(err_);
    return true;
}

bool EngineProcess::Send(std::string_view line) {
    if (in_ < 0) return false;
    if (Log) Log(Direction::ToEngine, line);
    std::string text(line);
    text += '\n';
    size_t written = 0;
    // write may take only part of the text, so the loop goes on from what was accepted.
    while (written < text.size()) {
        const ssize_t n = write(in_, text.data() + written, text.size() - written);
        if (n < 0) {
            if (errno == EINTR) continue;
            // The engine stopped reading: its input is of no more use.
            close(in_);
            // Later calls return false at once, while output the engine has already written can
            // still be read.
            in_ = -1;
            return false;
        }
        written += static_cast<size_t>(n);
    }
    return true;
}

void EngineProcess::Pump(int timeoutMs) {
    pollfd fds[2];
    nfds_t count = 0;
    // Output is read ahead only up to the backlog limit: beyond it the engine waits.
    const bool readOutput = out_ >= 0 && outBuffer_.size() < options_.MaxPendingBytes;
    if (readOutput) fds[count++] = {out_, POLLIN, 0};
    if (err_ >= 0) fds[count++] = {err_, POLLIN, 0};
    if (count == 0) {
        // With nothing to poll, the sleep keeps callers that loop until a deadline from spinning.
        if (timeoutMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(timeoutMs));
        return;
    }
    // A timeout and an interrupted poll look the same to the caller; ReadLine and Stop check their
    // own clocks and call again.
    if (poll(fds, count, timeoutMs) <= 0) return;
    char chunk[65536];
    for (nfds_t i = 0; i < count; ++i) {
        if ((fds[i].revents & (POLLIN | POLLHUP | POLLERR)) == 0) continue;
        // Slot 0 belongs to the error output when the engine's output is not being read, so the
        // index alone does not tell.
        const bool isOutput = readOutput && i == 0;
        int& fd = isOutput ? out_ : err_;
        const ssize_t n = read(fd, chunk, sizeof chunk);
        if (n > 0) {
            (isOutput ? outBuffer_ : errBuffer_).append(chunk, static_cast<size_t>(n));
        } else if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
            // End of file or a real error closes the stream for good; EAGAIN and EINTR just leave
            // it for the next call.
            close(fd);
            fd = -1;
            if (isOutput) outEnded_ = true;
        }
    }
    // The error output is only followed: whole lines to the log, an endless line in pieces.
    std::string line;
    while (TakeLine(errBuffer_, line))
        if (Log) Log(Direction::ErrorOutput, line);
    // Text without a line end is passed on once it exceeds the limit or its stream has closed, so
    // that it neither grows without bound nor gets lost.
    if (errBuffer_.size() > options_.MaxLineBytes || (err_ < 0 && !errBuffer_.empty())) {
        if (Log) Log(Direction::ErrorOutput, errBuffer_);
        errBuffer_.clear();
    }
}

EngineProcess::Read EngineProcess::ReadLine(std::string& line, int timeoutMs) {
    const uint64_t deadline = support::SteadyMilliseconds() + static_cast<uint64_t>(timeoutMs);
    for (;;) {
        // Buffered lines come before the check for the end, so what an engine said just before
        // exiting is still delivered.
        if (TakeLine(outBuffer_, line)) {
            if (line.size() > options_.MaxLineBytes) {
                problem_ =
                    "sent a line longer than " + std::to_string(options_.MaxLineBytes) + " bytes";
                return Read::Overflow;
            }
            if (Log) Log(Direction::FromEngine, line);
            return Read::Line;
        }
        // The buffer is left as it is, so further calls report Overflow again until Start or Stop
        // clears it.
        if (outBuffer_.size() > options_.MaxLineBytes) {
            problem_ = "sent a line longer than " + std::to_string(options_.MaxLineBytes) +
                       " bytes without a line end";
            return Read::Overflow;
        }
        if (outEnded_ || out_ < 0) {
            // A last line without its line end still counts.
            if (!outBuffer_.empty()) {
                line = std::move(outBuffer_);
                outBuffer_.clear();
                if (Log) Log(Direction::FromEngine, line);
                return Read::Line;
            }
            return Read::Ended;
        }
        const uint64_t now = support::SteadyMilliseconds();
        if (now >= deadline) {
            // One last look without waiting, which also makes a timeout of 0 useful: a line or an
            // end that is already there goes round the loop again instead of being reported as
            // Timeout.
            Pump(0);
            if (outBuffer_.find('\n') == std::string::npos && !outEnded_) return Read::Timeout;
            continue;
        }
        // Pump may return early with part of a line. If that takes 300 of 1000 ms, the next round
        // waits the remaining 700.
        Pump(static_cast<int>(deadline - now));
    }
}

bool EngineProcess::Reap(bool wait) {
    if (pid_ <= 0) return true;
    int status = 0;
    const pid_t done = waitpid(pid_, &status, wait ? 0 : WNOHANG);
    // waitpid gives 0 while the child still runs, so false means not collected yet.
    if (done != pid_) return false;
    if (WIFEXITED(status)) {
        exitText_ = "exited with status " + std::to_string(WEXITSTATUS(status));
    } else if (WIFSIGNALED(status)) {
        const int signal = WTERMSIG(status);
        exitText_ = "was killed by signal " + std::to_string(signal) + " (" +
                    std::string(strsignal(signal)) + ")";
    }
    // Once collected, the number may be given to another process, so it must not be signalled or
    // waited for again.
    pid_ = -1;
    return true;
}

bool EngineProcess::Running() {
    // The first test is needed because Reap also returns true when there is no child. Asking may
    // itself collect the child and fill exitText_.
    return pid_ > 0 && !Reap(false);
}

void EngineProcess::CloseAll() {
    for (int* fd : {&in_, &out_, &err_}) {
        if (*fd >= 0) close(*fd);
        *fd = -1;
    }
}

void EngineProcess::Stop(int graceMs) {
    // The child may already have been collected by Running, with its pipes still open.
    if (pid_ <= 0) {
        CloseAll();
        return;
    }
    if (in_ >= 0) {
        // The end of its input is the first hint to leave; SIGTERM and then SIGKILL follow, so
        // graceMs of 500 can take about a second before the kill.
        close(in_);
        in_ = -1;
    }
    // Each step waits while reading what the engine still says, so it is not held up writing.
    const auto waitFor = [this](int ms) {
        const uint64_t deadline = support::SteadyMilliseconds() + static_cast<uint64_t>(ms);
        while (!Reap(false)) {
            if (support::SteadyMilliseconds() >= deadline) return false;
            // Unread output is dropped, since a full backlog would stop Pump from reading and
            // leave the engine stuck in a write.
            outBuffer_.clear();
            Pump(10);
        }
        return true;
    };
    if (!waitFor(graceMs)) {
        kill(pid_, SIGTERM);
        if (!waitFor(graceMs)) {
            kill(pid_, SIGKILL);
            // SIGKILL can not be caught or ignored, so this wait without a limit comes to an end.
            Reap(true);
        }
    }
    CloseAll();
}

}  // namespace tvx::engines
