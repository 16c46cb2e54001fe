/*
 * Keeps an opening book as a fixed-size hash table of byte-packed records, each giving the range
 * of opening lines that reach a position and how often it was entered. LoadBook fills the table
 * once, either from a saved binary file with its names file or by replaying a text list of
 * openings, and then saves the result. Line numbers tie the two halves together: a record stores
 * them counted from 1, and the names list holds line n at index n - 1. Lookups start at the slot
 * the hash key selects and step forward until the lock matches or an empty entry ends the search.
 */
#include "engine/book.h"
#include "support/bytes.h"

#include <algorithm>
#include <fstream>
#include <memory>
#include <system_error>

#include "rules/notation.h"
#include "support/file.h"

namespace tvx::engine {

namespace {

using support::ReadU16;
using support::WriteU16;

// Splits a line at TABs into at most `fields` parts; the last part runs to the end of the line.
std::vector<std::string_view> SplitTabs(std::string_view line, size_t fields) {
    // The result always has at least one part, so callers may read element 0 even for an empty
    // line. With 4 fields, "a\tb\tc\td\te" gives "a", "b", "c" and "d\te". The parts are views
    // into the caller's text and must not outlive it.
    std::vector<std::string_view> parts;
    while (parts.size() + 1 < fields) {
        const size_t tab = line.find('\t');
        if (tab == std::string_view::npos) break;
        parts.push_back(line.substr(0, tab));
        line.remove_prefix(tab + 1);
    }
    parts.push_back(line);
    return parts;
}

// The lines of a text, without their line breaks ("\n" or "\r\n").
std::vector<std::string_view> SplitLines(std::string_view text) {
    // Empty lines are kept, because callers number lines by position: "a\n\nb\n" gives "a", "" and
    // "b". A final line break adds no further line.
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.push_back(line);
        // Without this exit the last line would loop forever: npos + 1 wraps to 0, so nothing
        // would be removed from the text.
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    return lines;
}

// A move number such as "12." or "12...": the list writes them between the moves.
bool IsMoveNumber(std::string_view piece) {
    size_t i = 0;
    while (i < piece.size() && piece[i] >= '0' && piece[i] <= '9')
        ++i;
    // Both digits and at least one dot are needed: "12", "..." and "12.e4" are not move numbers
    // and go on to be read as moves.
    if (i == 0 || i == piece.size()) return false;
    for (; i < piece.size(); ++i)
        if (piece[i] != '.') return false;
    return true;
}

std::string PathText(const std::filesystem::path& path) {
    return path.generic_string();
}

}  // namespace

BookRecord BookRecord::Read(const uint8_t* slot) {
    BookRecord r;
    // The lock is stored lowest byte first: bytes 44 33 22 11 (hex) read as 0x11223344. Write must
    // keep the same layout, since the table is saved to disk byte for byte.
    r.Lock = static_cast<uint32_t>(slot[0]) | (static_cast<uint32_t>(slot[1]) << 8) |
             (static_cast<uint32_t>(slot[2]) << 16) | (static_cast<uint32_t>(slot[3]) << 24);
    r.First = ReadU16(slot + 4);
    r.Last = ReadU16(slot + 6);
    r.Weight = ReadU16(slot + 8);
    return r;
}

void BookRecord::Write(uint8_t* slot) const {
    for (int i = 0; i < 4; ++i)
        slot[i] = static_cast<uint8_t>(Lock >> (8 * i));
    WriteU16(slot + 4, First);
    WriteU16(slot + 6, Last);
    WriteU16(slot + 8, Weight);
}

BookFiles BookFiles::InProgramDir(const std::filesystem::path& programDir,
                                  std::string_view bookFileOption) {
    std::string option(bookFileOption);
    // Where a backslash is not a path separator, "books\main.bin" would otherwise count as a
    // single file name instead of a file in a folder.
    for (char& c : option)
        if (c == '\\') c = '/';
    BookFiles files;
    const std::filesystem::path book(option);
    files.BookFile = book.is_absolute() ? book : programDir / book;
    files.EcoText = programDir / "ECO" / "ECO.txt";
    files.EcoNames = programDir / "ECO" / "ECONames.txt";
    return files;
}

OpeningBook::OpeningBook() : table_(FileBytes, 0) {}

void OpeningBook::Reset() {
    // The loaded_ flag is left alone here, so emptying the book does not allow LoadBook to run a
    // second time.
    table_.assign(FileBytes, 0);
    names_.clear();
    positionCount_ = 0;
    full_ = false;
}

BookRecord OpeningBook::EntryAt(uint32_t slot) const {
    // Masking lets any 32-bit value serve as a slot, and the widening to size_t comes before the
    // multiplication.
    return BookRecord::Read(table_.data() + size_t{slot & TableMask} * BookRecord::Size);
}

std::optional<BookRecord> OpeningBook::Find(uint32_t key, uint32_t lock) const {
    // At most one round: a full table (possible with a foreign book file) has no empty entry
    // to end the search.
    uint32_t slot = key & TableMask;
    for (uint32_t step = 0; step < TableEntries; ++step, slot = (slot + 1) & TableMask) {
        const BookRecord e = EntryAt(slot);
        // First is 0 only in an empty entry, since line numbers start at 1. Stopping here is right
        // because entries are never removed singly, so no gap can open between a position's
        // starting slot and its entry.
        if (e.First == 0) return std::nullopt;
        if (e.Lock == lock) return e;
    }
    return std::nullopt;
}

std::optional<BookRecord> OpeningBook::BookEntry(const rules::Position& p) const {
    return Find(p.HashKey, p.HashLock);
}

std::optional<BookRecord> OpeningBook::MirroredBookEntry(const rules::Rules& rules,
                                                         const rules::Position& p) const {
    // The low half of the 64-bit key picks the slot and the high half is the lock:
    // 0x1111222233334444 gives key 0x33334444 and lock 0x11112222.
    const uint64_t key = rules.MirrorKey(p);
    return Find(static_cast<uint32_t>(key), static_cast<uint32_t>(key >> 32));
}

void OpeningBook::Record(uint32_t key, uint32_t lock, uint16_t line) {
    uint32_t slot = key & TableMask;
    for (uint32_t step = 0; step < TableEntries; ++step, slot = (slot + 1) & TableMask) {
        uint8_t* bytes = table_.data() + size_t{slot} * BookRecord::Size;
        BookRecord e = BookRecord::Read(bytes);
        // Leaves slot at the first empty entry of the search, which is where the new record is
        // written below.
        if (e.First == 0) break;
        if (e.Lock == lock) {
            e.Last = line;
            ++e.Weight;
            e.Write(bytes);
            return;
        }
    }
    // A new position. The last free entry stays free, so every search for an absent
    // position still ends at an empty entry; positions beyond that are left out.
    if (positionCount_ + 1 >= TableEntries) {
        // Only new positions are refused from here on; those already in the table still get their
        // Last and Weight updated.
        full_ = true;
        return;
    }
    BookRecord{lock, line, line, 1}.Write(table_.data() + size_t{slot} * BookRecord::Size);
    ++positionCount_;
}

std::string OpeningBook::BuildFromText(const rules::Rules& rules, std::string_view text) {
    Reset();
    // The list is replayed on a rules object of its own: the caller's position and move list
    // stay untouched, and the keys are the same because they are drawn from a fixed seed.
    auto scratch = std::make_unique<rules::Rules>();
    scratch->SetupGame(rules.Kind(), rules.Opt());
    rules::Rules& r = *scratch;

    std::string report;
    const auto addReport = [&report](std::string_view line) {
        // The limit is tested before adding, so the report can pass it by one message; later
        // messages are dropped.
        if (report.size() < ReportLimit) {
            report += line;
            report += '\n';
        }
    };

    const std::vector<std::string_view> lines = SplitLines(text);
    for (size_t n = 1; n <= lines.size(); ++n) {
        if (n > 0xFFFF) {
            addReport("Line " + std::to_string(n) + ": the list is longer than the book holds");
            break;
        }
        const std::vector<std::string_view> fields = SplitTabs(lines[n - 1], 4);
        TBookName name;
        if (fields.size() > 1) name.Code = fields[1];
        if (fields.size() > 2) name.Name = fields[2];
        if (fields.size() > 3) name.Variation = fields[3];
        // Every line gets a names entry, even one that is blank or has no moves, so that index n -
        // 1 keeps matching line n.
        names_.push_back(std::move(name));
        const auto line = static_cast<uint16_t>(n);

        // Each line is replayed from the start position, whatever the line before it left on the
        // board.
        r.CopyPosition(r.Start, r.Current);
        const std::string_view moves = fields[0];
        size_t pos = 0;
        while (pos < moves.size()) {
            while (pos < moves.size() && moves[pos] == ' ')
                ++pos;
            size_t end = moves.find(' ', pos);
            if (end == std::string_view::npos) end = moves.size();
            const std::string_view piece = moves.substr(pos, end - pos);
            pos = end;
            // Trailing spaces leave an empty piece with pos at the end, which also finishes the
            // loop.
            if (piece.empty() || IsMoveNumber(piece)) continue;

            // The move list has to be rebuilt for the current position before each piece, because
            // the index from TranslateMove is used with MoveAt on that list.
            r.GenerateMoves();
            r.LegalMoves(false);
            std::string messages;
            size_t at = 0;
            const int index = rules::TranslateMove(r, piece, at, messages);
            if (index < 0) {
                // Go on as if the move had been made, so the next text piece is read for the
                // right side.
                r.SwitchSide();
                std::string message = messages;
                while (!message.empty() && message.back() == '\n')
                    message.pop_back();
                addReport("Line " + std::to_string(n) + ": " + message);
                continue;
            }
            // Both side-to-move flags are entered: the search may look a position up with
            // its side flag either way.
            r.MakeMove(r.MoveAt(index));
            Record(r.Current.HashKey, r.Current.HashLock, line);
            r.SwitchSide();
            Record(r.Current.HashKey, r.Current.HashLock, line);
        }
    }
    if (full_) addReport("The book table is full: some positions of the list are left out");
    return report;
}

// Returns an empty text when the table can be used. Besides the single entries it checks that at
// least one is empty, the state Record also keeps.
std::string OpeningBook::TableProblem() const {
    uint32_t used = 0;
    for (uint32_t slot = 0; slot < TableEntries; ++slot) {
        const BookRecord e = EntryAt(slot);
        if (e.First == 0) {
            if (e.Lock != 0 || e.Last != 0 || e.Weight != 0)
                return "entry " + std::to_string(slot) + " is neither empty nor in use";
            continue;
        }
        if (e.Last < e.First || e.Weight == 0)
            return "entry " + std::to_string(slot) + " has an impossible line range or weight";
        ++used;
    }
    if (used == TableEntries) return "the table has no empty entry";
    return {};
}

std::string OpeningBook::ReadBookFile(const std::filesystem::path& path) {
    const std::optional<std::string> read = support::ReadWholeFile(path);
    if (!read) return "Can not read book file " + PathText(path);
    const std::string& content = *read;
    // Checked before Reset, so an unreadable file or one of the wrong size leaves the present book
    // as it was; a damaged one leaves it empty.
    if (content.size() != FileBytes) {
        return "Book file " + PathText(path) + " has " + std::to_string(content.size()) +
               " bytes instead of " + std::to_string(FileBytes);
    }
    Reset();
    for (size_t i = 0; i < FileBytes; ++i)
        table_[i] = static_cast<uint8_t>(content[i]);
    const std::string problem = TableProblem();
    if (!problem.empty()) {
        Reset();
        return "Book file " + PathText(path) + " is damaged: " + problem;
    }
    // Weight can stand for "in use" here because TableProblem has just ruled out used entries with
    // weight 0 and empty ones with any other weight.
    for (uint32_t slot = 0; slot < TableEntries; ++slot)
        if (EntryAt(slot).Weight != 0) ++positionCount_;
    return {};
}

std::string OpeningBook::WriteBookFile(const std::filesystem::path& path) const {
    std::error_code ec;
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(table_.data()),
              static_cast<std::streamsize>(table_.size()));
    // Flushing first brings out errors of buffered writes before the stream is tested. A folder
    // that could not be created also shows up here, as a file that did not open.
    out.flush();
    if (!out) return "Can not write book file " + PathText(path);
    return {};
}

std::string OpeningBook::WriteNames(const std::filesystem::path& path) const {
    std::error_code ec;
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    // A line without names is still written, as two TABs, so the lines after it keep their
    // numbers. Only Variation can contain a TAB, and ReadNames leaves that last field unsplit.
    for (const TBookName& n : names_)
        out << n.Code << '\t' << n.Name << '\t' << n.Variation << '\n';
    out.flush();
    if (!out) return "Can not write " + PathText(path);
    return {};
}

std::string OpeningBook::ReadNames(const std::filesystem::path& path) {
    const std::optional<std::string> read = support::ReadWholeFile(path);
    if (!read) return "Can not read " + PathText(path);
    const std::string& content = *read;
    names_.clear();
    for (const std::string_view line : SplitLines(content)) {
        const std::vector<std::string_view> fields = SplitTabs(line, 3);
        TBookName name;
        name.Code = fields[0];
        if (fields.size() > 1) name.Name = fields[1];
        if (fields.size() > 2) name.Variation = fields[2];
        names_.push_back(std::move(name));
    }
    return {};
}

BookLoadResult OpeningBook::LoadBook(const rules::Rules& rules, const BookFiles& files) {
    BookLoadResult result;
    if (loaded_) {
        result.Source = BookSource::AlreadyLoaded;
        return result;
    }
    // Set before any work, so a failed attempt counts too and later calls return AlreadyLoaded.
    loaded_ = true;
    Reset();

    std::string fileProblems;
    std::error_code ec;
    if (std::filesystem::exists(files.BookFile, ec)) {
        std::string problem = ReadBookFile(files.BookFile);
        if (problem.empty()) {
            // The names must be read after the book file, because ReadBookFile clears them through
            // Reset.
            problem = ReadNames(files.EcoNames);
            if (problem.empty()) {
                // Every line an entry names must have its names.
                uint16_t lastLine = 0;
                for (uint32_t slot = 0; slot < TableEntries; ++slot)
                    lastLine = std::max(lastLine, EntryAt(slot).Last);
                // Spare names are accepted, missing ones are not: with 500 names, an entry whose
                // Last is 501 causes a rebuild.
                if (lastLine > names_.size()) {
                    problem = PathText(files.EcoNames) + " names " + std::to_string(names_.size()) +
                              " lines, the book file uses " + std::to_string(lastLine);
                }
            }
        }
        if (problem.empty()) {
            result.Source = BookSource::BookFile;
            return result;
        }
        fileProblems += problem + "; the book is built again from the opening list\n";
        Reset();
    }

    const std::optional<std::string> read = support::ReadWholeFile(files.EcoText);
    if (!read) {
        Reset();
        result.Source = BookSource::Nothing;
        result.Report = fileProblems + "Can not read " + PathText(files.EcoText) + "\n";
        return result;
    }
    result.Source = BookSource::EcoText;
    result.Report = BuildFromText(rules, *read);
    // A failed write is only reported. The book just built stays in memory, and the source is
    // still EcoText.
    for (const std::string& problem : {WriteBookFile(files.BookFile), WriteNames(files.EcoNames)})
        if (!problem.empty()) fileProblems += problem + "\n";
    result.Report += fileProblems;
    return result;
}

std::string OpeningBook::BookLineText(int i) const {
    // Lines count from 1; any number outside the list gives an empty text.
    if (i < 1 || i > LineCount()) return {};
    const TBookName& n = names_[static_cast<size_t>(i - 1)];
    return n.Code + " - " + n.Name + " (" + n.Variation + ")";
}

std::string OpeningBook::EcoPositionsText() const {
    // The count is of table entries, so when built from the list a board can count twice, once for
    // each side flag.
    return "Book contains " + std::to_string(positionCount_) + " positions with transpositions";
}

// Tries each move of the current move list on the board and stores the book weight of the position
// it leads to, or 0 if the book lacks it. The list must already be generated. Elements of weights
// beyond the move count are left unchanged.
void OpeningBook::RootWeights(rules::Rules& rules, std::span<uint16_t> weights) const {
    const int count = std::min<int>(rules.MoveCount(), static_cast<int>(weights.size()));
    for (int i = 0; i < count; ++i) {
        if (positionCount_ == 0) {
            weights[static_cast<size_t>(i)] = 0;
            continue;
        }
        const uint8_t* move = rules.MoveAt(i);
        // Must be taken before the move is made. The steps are then undone in reverse order, side
        // first, then the move, then these saved fields, so that the next move starts from the
        // same position.
        const rules::UndoFields undo = rules::UndoFields::Of(rules.Current);
        rules.MakeMove(move);
        rules.SwitchSide();
        const std::optional<BookRecord> e = BookEntry(rules.Current);
        weights[static_cast<size_t>(i)] = e ? e->Weight : 0;
        rules.SwitchSide();
        rules.UnmakeMove(move);
        undo.RestoreInto(rules.Current);
    }
}

}  // namespace tvx::engine
