#pragma once
// Round trips of move text and position text through the writers and readers, for the tests
// of every game kind.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "rules/notation.h"
#include "rules/positiontext.h"
#include "rules/rules.h"

namespace tvx::rules::testing {

// Generates the legal moves of r.Current into r's list and fills their Mark bytes the way a
// writer of move text does: make, switch sides, CheckMark, take back.
inline void GenerateWithMarks(Rules& r) {
    r.GenerateMoves();
    r.LegalMoves(false);
    for (int i = 0; i < r.MoveCount(); ++i) {
        const Position saved = r.Current;
        r.MakeMove(r.MoveAt(i));
        r.SwitchSide();
        r.CheckMark(r.MoveAt(i), true);
        r.CopyPosition(saved, r.Current);
    }
}

inline NotationSettings Display(int style, bool shortForm) {
    NotationSettings s;
    s.Style = style;
    s.Short = shortForm;
    return s;
}

struct Reading {
    int Index;
    std::string Messages;
    size_t Pos;
};

inline Reading Read(Rules& r, std::string_view text, int style = 0, size_t pos = 0) {
    Reading out{-1, "", pos};
    out.Index = TranslateMove(r, text, out.Pos, out.Messages, style);
    return out;
}

// Every text form of a move: the game-file form, and the windows' forms in every style, short
// and long. Style 0 means the game-file form (display off).
struct Form {
    int Style;
    bool Short;
};
constexpr Form AllForms[] = {{0, true}, {1, true},  {1, false}, {2, true}, {2, false},
                             {3, true}, {3, false}, {4, true},  {4, false}};

// Each move of r's list, written in every form, reads back to itself with no message and is
// read to its end. Returns the number of failures (reported, up to a few).
inline int ExpectListReadsBack(Rules& r, const std::string& where, int failures = 0) {
    for (int i = 0; i < r.MoveCount(); ++i) {
        for (const Form f : AllForms) {
            const bool display = f.Style != 0;
            const std::string text = MoveToText(r, r.MoveAt(i), display, Display(f.Style, f.Short));
            const Reading got = Read(r, text, f.Style);
            if (got.Index == i && got.Messages.empty() && got.Pos == text.size()) continue;
            if (++failures <= 10) {
                ADD_FAILURE() << where << ": move " << i << " style " << f.Style
                              << (f.Short ? " short" : " long") << " \"" << text << "\" read as "
                              << got.Index << " pos " << got.Pos << " " << got.Messages;
            }
        }
    }
    return failures;
}

// The position written as text reads back to the same position with no message. Position
// text carries no hands, and its move number only the ply's pair, so those are compared as the
// text has them.
inline int ExpectPositionReadsBack(Rules& r, const std::string& where, int failures = 0) {
    Position expected = r.Current;
    expected.Ply = expected.SideToMove + 2 * (expected.Ply / 2);
    expected.Captured = {};
    const std::string text = PositionToText(r, expected);
    auto other = std::make_unique<Rules>();
    TGameOpt opt = r.Opt();
    size_t pos = 0;
    std::string messages;
    const Position back = TextToPosition(*other, r.Kind(), opt, text, pos, messages);
    if (messages.empty() && other->PositionsEqual(back, expected)) return failures;
    if (++failures <= 10) {
        ADD_FAILURE() << where << ": \"" << text << "\" reads back as \""
                      << PositionToText(*other, back) << "\" " << messages;
    }
    return failures;
}

// Every move of the root position and of each of its children reads back from every text
// form, and each of those positions reads back from its position text. Returns the failures.
inline int ExpectTreeReadsBack(Rules& r, const std::string& where) {
    std::vector<uint8_t> rootList(MaxMoves * MaxMoveBytes), childList(MaxMoves * MaxMoveBytes);
    uint8_t* const ownList = r.List;
    r.List = rootList.data();
    GenerateWithMarks(r);
    int failures = ExpectListReadsBack(r, where);
    failures = ExpectPositionReadsBack(r, where, failures);
    const int n = r.MoveCount();
    for (int i = 0; i < n; ++i) {
        const Position saved = r.Current;
        r.MakeMove(rootList.data() + (static_cast<size_t>(i) << r.Geo.MoveSizeLog));
        r.SwitchSide();
        r.List = childList.data();
        GenerateWithMarks(r);
        const std::string child = where + " after move " + std::to_string(i);
        failures = ExpectListReadsBack(r, child, failures);
        failures = ExpectPositionReadsBack(r, child, failures);
        r.CopyPosition(saved, r.Current);
        r.List = rootList.data();
    }
    r.List = ownList;
    return failures;
}

}  // namespace tvx::rules::testing
