#pragma once

#include <filesystem>
#include <string_view>

#include "engine/book.h"
#include "engine/host.h"
#include "engine/options.h"
#include "engine/search.h"
#include "engine/ttable.h"
#include "rules/rules.h"

namespace tvx::engine {

// One engine together with what it works with: the option table, the transposition table and
// the opening book, wired so that a changed option takes effect at once (table size, book,
// evaluation) and every search reads the current values. The desktop program and the command
// line's engine protocol each hold one for their rules object.
//
// The book serves standard chess only. It is loaded when a standard chess game is set up on
// the rules object (the rules' LoadBook hook) and when "OwnBook" is switched on or "Book File"
// changes while such a game is set up; problems found on loading go to the host's message box.
class EngineSession {
  public:
    // The book files are looked for in programDir (ECO/ and the option "Book File").
    EngineSession(rules::Rules& rules, EngineHost& host, std::filesystem::path programDir);
    ~EngineSession();
    EngineSession(const EngineSession&) = delete;
    EngineSession& operator=(const EngineSession&) = delete;

    // Performs every option's effect as at start-up, after ResetOptions or reading the
    // settings: the table takes the size "Hash" asks for, the evaluation is rebuilt from the
    // styles, and the book is loaded when it is on and a standard chess game is set up.
    void ApplyOptions();

    // Sets an option by its name (case-insensitive) as the user does: the value is held to the
    // option's limits and a changed value runs its effect; a button is pressed. A check
    // option reads "true"/"false" (or a number); a spin or combo option a whole number; a string
    // option takes the text as it is. Returns an empty text, or why nothing was set.
    std::string SetOption(std::string_view name, std::string_view value);

    // Copies what the search reads from the options into the engine and the rules object; run
    // before every search.
    void PrepareSearch();

    // Loads the book when it is on and the rules hold standard chess (nothing when it is
    // already loaded).
    void LoadBookIfWanted();

    EngineOptions Options;
    TranspositionTable Table;
    OpeningBook Book;
    Engine Searcher;

  private:
    rules::Rules& rules_;
    EngineHost& host_;
    std::filesystem::path programDir_;
};

}  // namespace tvx::engine
