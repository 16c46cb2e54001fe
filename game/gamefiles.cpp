/*
 * Opens and saves game files, choosing the format by extension. A position file gives one new game
 * per line, a legacy draughts file is decoded from fixed byte offsets into a single game, and PGN
 * or PDN text goes through PgnReader. The legacy decoder depends on its order: the new record,
 * then the start position, then the moves, because each move is looked up in the position reached
 * so far. Saving builds the whole output in memory and writes it once at the end.
 */
#include "game/gamefiles.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/levels.h"
#include "game/pgnreader.h"
#include "game/writer.h"
#include "rules/positiontext.h"
#include "support/bytes.h"
#include "support/file.h"

namespace tvx::game {

namespace {

std::string Extension(const std::filesystem::path& file) {
    std::string ext = file.extension().string();
    // The parameter is unsigned char because toupper is undefined for negative values, which a
    // plain char above 127 could give.
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return ext;
}

// The returned prompt holds a reference to the host, so it must not outlive it.
support::RetryPrompt Prompt(CurrentGame& game) {
    GameHost& host = game.Host();
    return [&host](const std::string& problem) { return host.AskRetry(problem); };
}

// Neither this nor U16 checks bounds: the caller must have made sure that the bytes at the offset
// exist.
uint32_t U32(const std::string& b, size_t at) {
    return support::ReadU32(reinterpret_cast<const uint8_t*>(b.data() + at));
}
uint16_t U16(const std::string& b, size_t at) {
    return support::ReadU16(reinterpret_cast<const uint8_t*>(b.data() + at));
}

// A name field: a length byte and up to 19 characters.
std::string ShortText(const std::string& b, size_t at) {
    // The length byte is read as unsigned and cut to 19, so a damaged one cannot run into the next
    // field; the three names start 20 bytes apart.
    const size_t length = std::min<size_t>(static_cast<uint8_t>(b[at]), 19);
    return b.substr(at + 1, length);
}

// ---- FEN and EPD files ----

bool OpenPositionFile(const std::string& text, CurrentGame& game) {
    bool any = false;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find_first_of("\r\n", at);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(at, end - at);
        if (line.empty()) break;  // an empty line ends the file
        // CR LF is skipped as one line end. Skipping only the CR would leave the LF to be read as
        // an empty line, which stops the reading after the first position.
        at = end + (text.compare(end, 2, "\r\n") == 0 ? 2 : 1);

        game.NewGameRecord(rules::GameKind::Chess, rules::Preset(rules::GameKind::Chess, 0));
        TGame& g = game.Game();
        rules::Rules& r = game.GameRules();
        size_t pos = 0;
        std::string problems;  // not reported: the line's position is taken as it was read
        rules::TGameOpt opt = g.Rules;
        g.StartPosition = rules::TextToPosition(r, g.Kind, opt, line, pos, problems);
        // The options are taken back from the rules object after the reading, so the record and
        // the rules that will play it agree.
        g.Rules = r.Opt();
        g.Tags.Set(TagSetUp, "1");
        // Only the part of the line up to pos goes into the tag; the rest is left out. The cut at
        // the line's size keeps it within the line.
        g.Tags.Set(TagFEN, line.substr(0, std::min(pos, line.size())));
        game.ResetToStart();
        game.RefreshPosition();
        any = true;
    }
    return any;
}

// ---- Legacy draughts game files ----

constexpr size_t HeaderBytes = 256;
// Layout of a move record as read below: byte 0 the count, bytes 1 to 31 the squares, bytes 32 to
// 35 the clock, byte 36 the mark.
constexpr size_t RecordBytes = 64;

bool OpenLegacyFile(const std::filesystem::path& file, const std::string& b, CurrentGame& game) {
    GameHost& host = game.Host();
    // 1, 2.
    if (b.size() < HeaderBytes) {
        host.ShowMessage(file.string() + "\nIs too short");
        return false;
    }
    if (b.compare(0, 22, "Zelvanorak Version 2.0") != 0 &&
        b.compare(0, 32, "Zelvanorak Version 1.1 Game     ") != 0) {
        host.ShowMessage(file.string() + "\nIs not game file");
        return false;
    }
    // 3.
    game.NewGameRecord(rules::GameKind::Draughts, rules::Preset(rules::GameKind::Draughts, 1));
    TGame& g = game.Game();
    rules::Rules& r = game.GameRules();
    g.Tags.Set(TagEvent, ShortText(b, 120));
    g.Tags.Set(TagWhite, ShortText(b, 140));
    g.Tags.Set(TagBlack, ShortText(b, 160));
    // The packed date and time: date in the high half, time in the low half.
    const uint32_t stamp = U32(b, 112);
    // The fields are bit groups, with seconds kept in steps of two: a time half of 0x6BAF gives
    // 13, 29 and 15 * 2, so "13:29:30".
    const unsigned date = stamp >> 16, time = stamp & 0xFFFF;
    char text[16];
    std::snprintf(text, sizeof text, "%04u.%02u.%02u", 1980 + (date >> 9), (date >> 5) & 15,
                  date & 31);
    g.Tags.Set(TagDate, text);
    std::snprintf(text, sizeof text, "%02u:%02u:%02u", time >> 11, (time >> 5) & 63,
                  (time & 31) * 2);
    g.Tags.Set(TagTime, text);
    // Header clocks are scaled by 10. The product is formed in 64 bits and then clamped, because
    // 300000000 * 10 no longer fits the 32-bit field.
    const std::array<int32_t, 2> headerClock = {static_cast<int32_t>(U32(b, 102)),
                                                static_cast<int32_t>(U32(b, 106))};
    for (int side = 0; side < 2; ++side)
        g.ClockStart[static_cast<size_t>(side)] = static_cast<int32_t>(std::clamp<int64_t>(
            int64_t{headerClock[static_cast<size_t>(side)]} * 10, INT32_MIN, INT32_MAX));
    g.Levels = {engine::DefaultLevel(), engine::DefaultLevel(), engine::DefaultLevel()};
    // 4, 5. The board, from the last square of the list to the first; the pieces not on the
    // board are the stock of captured ones.
    rules::Position p = r.Start;
    p.Ply = U16(b, 96);
    p.Captured.fill(0);
    for (int i = 0; i < r.Geo.SquareCount; ++i)
        p.Board[r.Geo.SquareList[static_cast<size_t>(i)]] = 0;
    const int men = r.Geo.SquareCount * 3 / 8;  // 12 a side on the 8x8 board
    p.CapturedOf(1) = p.CapturedOf(-1) = men;
    // The board takes bytes 64 to 95, hence the limit of 32. With 32 squares, byte 64 is
    // SquareList[31] and byte 95 is SquareList[0].
    for (int k = 0; k < r.Geo.SquareCount && k < 32; ++k) {
        const int square = r.Geo.SquareList[static_cast<size_t>(r.Geo.SquareCount - 1 - k)];
        int code = static_cast<int8_t>(b[64 + static_cast<size_t>(k)]);
        if (std::abs(code) > 2) code = 0;  // no such draughts piece
        p.Board[static_cast<size_t>(square)] = static_cast<int8_t>(code);
        if (code == 0) continue;
        int32_t& stock = p.CapturedOf(code);
        // The stock starts with plain men only, so a piece of code 2 or -2 finds none of its own
        // and is charged to the men of its side: five men and one such piece leave 12 - 6 = 6.
        if (stock > 0) {
            --stock;
        } else {
            --p.CapturedOf(code > 0 ? 1 : -1);
        }
    }
    // The position began as a copy of the rules' start, so its key has to be computed anew once
    // the board is filled.
    r.ComputeKey(p);
    g.StartPosition = p;
    game.ResetToStart();
    game.RefreshPosition();
    // 6.
    const int first = g.StartPosition.SideToMove;
    std::array<uint32_t, 2> lastClock{};
    // Each side's last clock reading, indexed by side to move; the first header value belongs to
    // the side that moves first.
    lastClock[static_cast<size_t>(first)] = static_cast<uint32_t>(headerClock[0]);
    lastClock[static_cast<size_t>(1 - first)] = static_cast<uint32_t>(headerClock[1]);
    // 7. The move records.
    std::string messages;
    const size_t announced = U16(b, 100);
    const size_t available = (b.size() - HeaderBytes) / RecordBytes;
    if (available < announced) messages += "File truncate\n";
    if (b.size() > HeaderBytes + announced * RecordBytes) messages += "File too long\n";
    // Only whole records that are really there get read: a 448-byte file announcing 5 moves yields
    // (448 - 256) / 64 = 3 and the truncation message.
    const size_t count = std::min(announced, available);
    for (size_t i = 0; i < count; ++i) {
        const size_t at = HeaderBytes + i * RecordBytes;
        // The cap of 30 keeps the last square at byte 31, just before the clock.
        const int n = std::min<int>(static_cast<uint8_t>(b[at]), 30);
        std::vector<int> squares;
        for (int k = 0; k <= n; ++k) {
            // A square is a two-digit number counted from 11, column in the units: 34 gives v =
            // 23, so x = 3 and y = 2. Anything off the board becomes -1, which ends the selection
            // below.
            const int v = static_cast<uint8_t>(b[at + 1 + static_cast<size_t>(k)]) - 11;
            const int x = v % 10, y = v / 10;
            squares.push_back(v >= 0 && x < r.Geo.Width && y < r.Geo.Height ? r.SquareAt(x, y)
                                                                            : -1);
        }
        // The origin, then the destination of a plain move or every landing of a capture.
        bool identified = false;
        // With n = 1 the squares tried are 0 and 1. Otherwise every second one is taken (0, 2, 4
        // for n = 4), passing over the entries between the landings. The loop stops as soon as the
        // selection is down to one move.
        for (size_t k = 0; k < squares.size() && !identified; k += (k == 0 && n == 1) ? 1 : 2) {
            if (squares[k] < 0) break;
            identified = game.SelectBySquare(squares[k], false);
        }
        // Read before the move is recorded, because the clock below belongs to the side that made
        // it.
        const int mover = game.Game().CurrentPosition.SideToMove;
        if (identified) {
            game.RecordMove(static_cast<uint16_t>(game.SelectedMove()));
        } else {
            // A null move holds the place of one that cannot be identified, so that its clock and
            // mark still have a node and the later records are still tried.
            game.RecordMove(NullMove);
            messages += "Can not make move\n";
        }
        MoveNode& node = *game.CurrentNode();
        // The mover's clock after the move.
        if (b.compare(at + 32, 4, "----") != 0) {
            const uint32_t clock = U32(b, at + 32);
            uint32_t& last = lastClock[static_cast<size_t>(mover)];
            // The upper limit keeps the product with 10 inside 32 bits (214748364 * 10 =
            // 2147483640), and a clock below the last one would wrap around in the unsigned
            // subtraction. A rejected value leaves last as it was, so the next time counts from
            // the last good reading: 300 then 450 gives 1500.
            if (clock > 214748364u || clock < last) {
                messages += "Invalid move time\n";
            } else {
                node.Time = static_cast<int32_t>((clock - last) * 10);
                last = clock;
            }
        }
        // Marks 1 and 2 are crosswise to the numbers SetMark takes. Both 0 and 45, the character
        // "-", mean no mark.
        const uint8_t mark = static_cast<uint8_t>(b[at + 36]);
        if (mark == 1) {
            CurrentGame::SetMark(node, 2);
        } else if (mark == 2) {
            CurrentGame::SetMark(node, 1);
        } else if (mark != 0 && mark != 45) {
            messages += "Invalid mark\n";
        }
        game.RefreshPosition();
    }
    // 8, 9.
    g.Outcome = 0;
    if (!messages.empty()) host.ShowMessage(messages);
    // The file counts the shown ply from its own start position, while ReplayToPly is given the
    // ply including the start's.
    game.ReplayToPly(U16(b, 98) + g.StartPosition.Ply);
    game.RefreshPosition();
    return true;
}

}  // namespace

bool OpenGameFile(const std::filesystem::path& file, CurrentGame& game,
                  const std::function<bool(size_t done, size_t total)>& progress, bool* cancelled) {
    const std::string ext = Extension(file);
    const bool legacy = ext == ".DAT" || ext == ".DGM";
    const bool positions = ext == ".EPD" || ext == ".FEN";
    const bool text = ext == ".PGN" || ext == ".PDN";
    if (!legacy && !positions && !text) {
        game.Host().ShowMessage("Unknown Game Type");
        return false;
    }
    if (legacy || positions) {
        const std::optional<std::string> content =
            support::ReadWholeFile(file, Prompt(game), game.FileStats);
        // A failed reading has already gone through the retry question, so no further message is
        // shown.
        if (!content) return false;
        if (legacy) return OpenLegacyFile(file, *content, game);
        return OpenPositionFile(*content, game);
    }
    std::optional<support::FileText> content =
        support::ReadFileText(file, Prompt(game), game.FileStats);
    if (!content) return false;
    PgnReader reader(game);
    // The text the reader has left behind is held in the games now: its memory goes back.
    reader.Progress = [&](size_t done, size_t total) {
        // Text before done is given up here, so the reader must not look back at it.
        content->Release(done);
        return !progress || progress(done, total);
    };
    const bool read = reader.ReadGames(content->View(), ext == ".PDN");
    // Set only for PGN and PDN texts whose content could be read; on the other paths the caller's
    // value stays as it was.
    if (cancelled != nullptr) *cancelled = reader.Cancelled();
    // A cancelled reading opens nothing: what it found in the part it read is not reported.
    if (!reader.Cancelled() && !reader.Messages().Empty()) {
        game.Host().ShowMessage(reader.Messages().Text());
    }
    return read;
}

bool SaveGameFile(const std::filesystem::path& file, CurrentGame& game, bool saveBeforeNewGame) {
    const std::string ext = Extension(file);
    if (ext == ".DAT") {
        game.Host().ShowMessage("Save format not supported");
        return false;
    }
    const bool positions = ext == ".EPD" || ext == ".FEN";
    if (!positions && ext != ".PGN" && ext != ".PDN") {
        game.Host().ShowMessage("Unknown Game Type");
        return false;
    }
    // Every game of the collection (the working copy stands for the selected one).
    std::string text;
    GameWriter writer;
    // Position texts are written under each game's own set-up, made again only when the kind or
    // rules change from one game to the next.
    auto positionRules = std::make_unique<rules::Rules>();
    auto add = [&](TGame& g) {
        if (positions) {
            rules::Rules& r = *positionRules;
            if (r.Kind() != g.Kind || r.Opt() != g.Rules) r.SetupGame(g.Kind, g.Rules);
            text += rules::PositionToText(r, g.StartPosition) + "\r\n";
        } else {
            text += writer.WriteGame(g, false);
        }
    };
    // An empty collection still saves something: the current game alone.
    if (game.Games.Count() == 0) {
        add(game.Game());
    } else {
        for (int i = 0; i < game.Games.Count(); ++i)
            add(game.Games.Game(i));
    }
    std::error_code error;
    if (std::filesystem::exists(file, error)) {
        // With saveBeforeNewGame the question is not asked at all and the games are always added
        // to the file.
        const bool replace = !saveBeforeNewGame && game.Host().AskOverwrite(file.string());
        if (!replace) {
            const std::optional<std::string> old =
                support::ReadWholeFile(file, Prompt(game), game.FileStats);
            // Giving up here, before anything is written, keeps the existing games; going on would
            // replace them with the new text alone.
            if (!old) return false;
            text = *old + text;
        }
    }
    return support::WriteWholeFile(file, text, Prompt(game), game.FileStats);
}

}  // namespace tvx::game
