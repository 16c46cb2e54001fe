#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <limits>
#include <string>
#include <thread>

#include "support/format.h"
#include "support/sysinfo.h"

namespace tvx::support {
namespace {

TEST(FormatSize, UnitsOf1024WithUpToTwoDecimals) {
    const struct {
        uint64_t Bytes;
        const char* Text;
    } cases[] = {
        {0, "0 B"},
        {1023, "1023 B"},
        {1024, "1 KB"},
        {1029, "1 KB"},     // 1.0049 rounds down
        {1030, "1.01 KB"},  // 1.0059 rounds up
        {1536, "1.5 KB"},
        {163840, "160 KB"},
        {1000000, "976.56 KB"},
        {1048575, "1 MB"},  // rounds up to 1024 KB, written in the next unit
        {10485760, "10 MB"},
        {30000000, "28.61 MB"},
        {2512555868ull, "2.34 GB"},
        {uint64_t{1} << 40, "1 TB"},
        {uint64_t{1} << 51, "2048 TB"},
        {std::numeric_limits<uint64_t>::max(), "16777216 TB"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatSize(c.Bytes), c.Text) << c.Bytes;
}

TEST(FormatSeconds, ThreeDecimals) {
    const struct {
        int64_t Ms;
        const char* Text;
    } cases[] = {
        {0, "0.000 s"}, {12, "0.012 s"}, {1500, "1.500 s"}, {61234, "61.234 s"}, {-250, "-0.250 s"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatSeconds(c.Ms), c.Text) << c.Ms;
}

TEST(FreeMemory, MemInfoGivesAvailablePlusFreeSwap) {
    const std::string full =
        "MemTotal:       16318412 kB\n"
        "MemFree:         1234567 kB\n"
        "MemAvailable:    8000000 kB\n"
        "SwapCached:            0 kB\n"
        "SwapTotal:       2097148 kB\n"
        "SwapFree:        1048576 kB";  // last line without a line break
    EXPECT_EQ(ParseMemInfo(full), (8000000ull + 1048576ull) * 1024);

    EXPECT_EQ(ParseMemInfo("MemAvailable: 4 kB\n"), 4096u);  // no swap line: no swap
    EXPECT_FALSE(ParseMemInfo("MemTotal: 100 kB\nSwapFree: 5 kB\n"));
    EXPECT_FALSE(ParseMemInfo("MemAvailable: lots\n"));
    EXPECT_FALSE(ParseMemInfo(""));

    // The live query answers something on any machine that can run the tests.
    EXPECT_GT(FreeVirtualMemoryBytes(), 0u);
}

TEST(ThreadCpuTime, RunsWhileTheThreadWorksAndStandsStillWhileItSleeps) {
    using Clock = std::chrono::steady_clock;
    // Work until the thread has used 30 ms (a busy machine may take longer to give it that).
    const uint64_t start = ThreadCpuMs();
    const auto deadline = Clock::now() + std::chrono::seconds(20);
    volatile uint64_t sink = 0;
    while (ThreadCpuMs() < start + 30 && Clock::now() < deadline) {
        for (int i = 0; i < 10000; ++i)
            sink = sink + static_cast<uint64_t>(i);
    }
    EXPECT_GE(ThreadCpuMs(), start + 30);
    // A quarter of a second asleep uses next to nothing.
    const uint64_t before = ThreadCpuMs();
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
    EXPECT_LT(ThreadCpuMs() - before, 50u);
}

}  // namespace
}  // namespace tvx::support
