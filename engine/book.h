#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "rules/rules.h"

namespace tvx::engine {

// The opening book of standard chess and the ECO classification that comes with it.
//
// Every position reached along a line of the opening list ECO/ECO.txt has one entry in a hash
// table of positions: the range of list lines that pass through it and their number. The number
// is the weight with which the driver picks book moves; the range names the openings of a
// position. The table is saved as the book file (its raw bytes, no header) so that the list is
// parsed only once; the opening names go to ECO/ECONames.txt beside it.
//
// A full table: the build keeps one entry free so that every search for an absent position
// ends at an empty entry; new positions beyond that are left out (existing entries still
// count their lines) and the report says so once. Searches also stop after one round of the
// table, so a foreign book file without an empty entry cannot hang a lookup.

// One entry of the table. In memory and in the book file an entry is 10 bytes, little-endian,
// in this order: lock u32, first line u16, last line u16, weight u16.
struct BookRecord {
    static constexpr size_t Size = 10;

    uint32_t Lock = 0;    // HashLock of the position
    uint16_t First = 0;   // first list line (1-based) through the position; 0 = empty entry
    uint16_t Last = 0;    // last list line through the position
    uint16_t Weight = 0;  // number of list lines through the position

    static BookRecord Read(const uint8_t* slot);
    void Write(uint8_t* slot) const;
};

// The names of one line of the opening list, in list order.
struct TBookName {
    std::string Code;  // ECO code, such as "C60"
    std::string Name;
    std::string Variation;
};

// Where the book reads and writes. The program takes them from its program directory and the
// option "Book File" (InProgramDir); tests point them anywhere.
struct BookFiles {
    std::filesystem::path BookFile;  // the table's bytes
    std::filesystem::path EcoText;   // moves TAB code TAB name TAB variation
    std::filesystem::path EcoNames;  // code TAB name TAB variation

    // The option's text is relative to the program directory unless it is absolute; stored
    // settings may write "\" as the separator.
    static BookFiles InProgramDir(const std::filesystem::path& programDir,
                                  std::string_view bookFileOption = "ECO\\ECO.dat");
};

// What one LoadBook did.
enum class BookSource : uint8_t {
    AlreadyLoaded,  // nothing was done: the loaded flag was set
    BookFile,       // the table came from the book file
    EcoText,        // the table was built from the opening list
    Nothing,        // neither file could be used: the book is empty
};

struct BookLoadResult {
    BookSource Source = BookSource::Nothing;
    // The text for the message box: the reader's messages of unreadable moves ("Line n: ..."),
    // followed by file problems (a refused book file, files that could not be written).
    // Empty when all went well.
    std::string Report;
};

class OpeningBook {
  public:
    static constexpr uint32_t TableEntries = 32768;
    static constexpr uint32_t TableMask = TableEntries - 1;
    static constexpr size_t FileBytes = size_t{TableEntries} * BookRecord::Size;  // 327,680
    // The error report of unreadable moves stops growing at this length.
    static constexpr size_t ReportLimit = 1024;

    OpeningBook();

    bool Loaded() const { return loaded_; }
    // Makes the next LoadBook load again (the option "Book File" changed).
    void ClearLoaded() { loaded_ = false; }

    // Loads the book once: from the book file when it exists and is sound, otherwise built from
    // the opening list, after which both the book file and the names file are written. A book
    // file that is not exactly one table long, holds impossible entries, or whose names file is
    // missing or does not cover its lines is refused (said in the report) and the book is built
    // from the list instead. rules must be set up for standard chess: its keys are the keys of
    // the table. Its current position and move list are left as they were.
    BookLoadResult LoadBook(const rules::Rules& rules, const BookFiles& files);

    // The entry of a position, or none. Slot HashKey AND 32767, then the next slots in turn
    // until the lock matches or an empty entry ends the search.
    std::optional<BookRecord> BookEntry(const rules::Position& p) const;
    // The entry of the colour-reversed position (found through its mirror key).
    std::optional<BookRecord> MirroredBookEntry(const rules::Rules& rules,
                                                const rules::Position& p) const;

    // "C60 - Ruy Lopez (Spanish opening) ()" for line i (1-based); empty outside 1..LineCount.
    std::string BookLineText(int i) const;
    int LineCount() const { return static_cast<int>(names_.size()); }
    const std::vector<TBookName>& Names() const { return names_; }

    // Positions with an entry (the "ECO Positions..." count) and the command's message.
    uint32_t PositionCount() const { return positionCount_; }
    std::string EcoPositionsText() const;

    // The book weight of every move of rules' current list: each move is made, the side
    // toggled and the position looked up (0 when absent or when the book is empty). weights
    // must hold MoveCount() values. The position is restored afterwards.
    void RootWeights(rules::Rules& rules, std::span<uint16_t> weights) const;

    // The book file: exactly FileBytes bytes, the table's entries in slot order.
    // Both return an empty text on success, otherwise what went wrong.
    std::string WriteBookFile(const std::filesystem::path& path) const;
    std::string ReadBookFile(const std::filesystem::path& path);
    std::string WriteNames(const std::filesystem::path& path) const;
    std::string ReadNames(const std::filesystem::path& path);

    // Builds the table from the opening list's text (the content of ECO/ECO.txt), replacing
    // the table and the names. Returns the report of unreadable moves.
    std::string BuildFromText(const rules::Rules& rules, std::string_view text);

    BookRecord EntryAt(uint32_t slot) const;

  private:
    void Reset();
    // Adds one pass of line `line` through the position with this key pair.
    void Record(uint32_t key, uint32_t lock, uint16_t line);
    std::optional<BookRecord> Find(uint32_t key, uint32_t lock) const;
    // Why the table read from a file cannot be used (empty when it can).
    std::string TableProblem() const;

    std::vector<uint8_t> table_;  // TableEntries entries of BookRecord::Size bytes
    std::vector<TBookName> names_;
    uint32_t positionCount_ = 0;
    bool loaded_ = false;
    bool full_ = false;  // a new position found no free entry while building
};

}  // namespace tvx::engine
