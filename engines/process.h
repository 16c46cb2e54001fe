#pragma once

// The external engines: other programs that play and analyse through the engine protocols. This
// library starts them, speaks their protocols and turns what they say into the program's own
// engine reports. It knows no Qt and no window: the desktop program and tavlix-cli both use it.

#include <sys/types.h>

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tvx::engines {

// An engine's command line split into its words as a shell splits them ("double quotes",
// 'single quotes', backslash escapes), without a shell: nothing is expanded or redirected. None,
// with the problem, for an unfinished quote or an empty command.
std::optional<std::vector<std::string>> SplitCommandLine(std::string_view text,
                                                         std::string* problem = nullptr);

// One engine process with its standard input, output and error as pipes. Started from an
// argument list in its own folder (no shell); its output is read in whole lines without ever
// blocking longer than asked, and a line or a backlog over the limits ends the reading with a
// message instead of growing without end. Every line exchanged can be followed through Log.
class EngineProcess {
  public:
    struct Options {
        std::vector<std::string> Arguments;        // the program first
        std::filesystem::path Folder;              // empty: the program's working folder
        size_t MaxLineBytes = 64 * 1024;           // a longer line cuts the engine off
        size_t MaxPendingBytes = 4 * 1024 * 1024;  // output read but not yet taken
    };
    // What a read found.
    enum class Read {
        Line,      // a whole line, without its line end
        Timeout,   // no whole line within the time
        Ended,     // the engine closed its output (it exited or crashed)
        Overflow,  // a line or the backlog went over the limits; Problem() says which
    };
    // Where a line went: to the engine, from its output, from its error output.
    enum class Direction { ToEngine, FromEngine, ErrorOutput };

    EngineProcess() = default;
    ~EngineProcess();
    EngineProcess(const EngineProcess&) = delete;
    EngineProcess& operator=(const EngineProcess&) = delete;

    // Starts the program; false with Problem() when it cannot be started.
    bool Start(const Options& options);
    bool Started() const { return pid_ > 0; }
    // Writes one line (the line end is added); false when the engine no longer reads.
    bool Send(std::string_view line);
    // Waits up to timeoutMs (0: only what is there) for the engine's next line.
    Read ReadLine(std::string& line, int timeoutMs);
    // Whether the process still runs; once it ended, ExitText() says how.
    bool Running();
    // "exited with status N" or "was killed by signal N (NAME)"; empty while it runs.
    const std::string& ExitText() const { return exitText_; }
    // The last problem: why the start failed, or which limit a read went over.
    const std::string& Problem() const { return problem_; }
    // Ends the engine: closes its input (a polite engine quits), waits up to graceMs, then
    // SIGTERM and, after graceMs more, SIGKILL. Does nothing when it was not started.
    void Stop(int graceMs = 500);

    // Called for every line exchanged, and for the engine's error output.
    std::function<void(Direction, std::string_view)> Log;

  private:
    // Reads what the pipes hold into the buffers, waiting up to timeoutMs for something.
    void Pump(int timeoutMs);
    void CloseAll();
    bool Reap(bool wait);

    pid_t pid_ = -1;
    int in_ = -1, out_ = -1, err_ = -1;
    Options options_;
    std::string outBuffer_, errBuffer_;
    bool outEnded_ = false;
    std::string exitText_, problem_;
};

}  // namespace tvx::engines
