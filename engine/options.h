#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "engine/search.h"
#include "rules/evaltables.h"
#include "support/keyvalue.h"

namespace tvx::engine {

class TranspositionTable;

// How an option is edited and stored. The value is kept with the option, so it is numbered.
inline constexpr uint8_t OptionCheck = 0;
inline constexpr uint8_t OptionSpin = 1;
inline constexpr uint8_t OptionCombo = 2;
inline constexpr uint8_t OptionButton = 3;
inline constexpr uint8_t OptionString = 4;

// One row of the engine's option table: its name (also the settings key and the caption of its
// control), its kind, the limits and default of a number, the default of a text, and the
// current value. Check, spin and combo options use Value; string options use Text; a button
// has no value, pressing it runs its effect.
struct TOption {
    std::string_view Name;
    int32_t Default = 0;
    int32_t Min = 0;
    int32_t Max = 0;
    std::string_view DefaultText;
    std::string Text;
    uint8_t Kind = OptionCheck;
    int32_t Value = 0;
};

// The option indexes: the position of each option in the table. The change handler and the
// menu commands address options by these numbers.
enum OptionIndex : int {
    OptAspirationWindow = 0,
    OptBookAccept = 1,
    OptBookFile = 2,
    OptClearHash = 3,
    OptDrawScore = 4,
    OptFutilityPruning = 5,
    OptHash = 6,
    OptMultiPV = 7,
    OptNullMovePruning = 8,
    OptOwnBook = 9,
    OptPonder = 10,
    OptRandomPlay = 11,
    OptRandomValue = 12,
    OptSelectivity = 13,
    OptStyleMaterial = 14,
    OptStyleActive = 15,
};
inline constexpr int OptionCount = 16;

// The table size (MB) the command line's engines start with (the engine protocol, analysis and
// matches), as engine users expect; the desktop program keeps the option's own default.
inline constexpr int32_t CommandLineHashMb = 16;

// The settings section the options are stored under.
inline constexpr std::string_view OptionSection = "Engine";

// What a changed option does at once, supplied by the program. Every callback may be empty:
// then that effect is skipped (a test, or a tool without a book).
struct OptionEffects {
    std::function<void()> ClearHash;
    // Resize the transposition table to hold the number of positions (after refreshing its
    // memory limit); 0 frees it.
    std::function<void(uint32_t positions)> ResizeHash;
    // The book file changed: what is loaded is no longer the configured book.
    std::function<void()> BookNotLoaded;
    std::function<void(const std::string& file)> LoadBook;
    // Rebuild the evaluation tables from these settings.
    std::function<void(const rules::EvalSettings& settings)> RebuildEvaluation;
};

// Effects on a real transposition table: "Clear Hash" clears it, "Hash" refreshes the memory
// limit and reallocates. The table must outlive the callbacks.
void BindTable(OptionEffects& effects, TranspositionTable& table);

// The sixteen engine options with their current values. The search reads them through
// SearchSettings and EvalSettings; a change made by the user passes through OptionChanged.
class EngineOptions {
  public:
    // The table with every value at its default.
    EngineOptions();

    // Check, spin and combo options take their default value, string options their default
    // text. Nothing else happens: the table keeps its size and the book stays as loaded until
    // the options are applied again.
    void ResetOptions();

    // Performs the immediate effects of a changed value of option index (see OptionEffects).
    // Options without an immediate effect are read at the next search.
    void OptionChanged(int index);

    // Sets a number option, clamped to its limits (a check option to 0 or 1); returns whether
    // the value changed. Callers run OptionChanged for a change.
    bool SetValue(int index, int32_t value);
    // Gives a number option another default, for a front end whose users expect it (an engine
    // protocol's table size), and sets the value to it. Callers run OptionChanged.
    void SetDefault(int index, int32_t value);
    // Sets a string option's text; returns whether it changed.
    bool SetText(int index, std::string_view text);

    // Takes the values of another table (the settings' copy) and keeps this table's effects.
    void CopyValues(const EngineOptions& from) { options_ = from.options_; }

    const TOption& operator[](int index) const { return options_[index]; }
    int32_t Value(int index) const { return options_[index].Value; }
    const std::array<TOption, OptionCount>& Table() const { return options_; }

    // The switches of the search core and the evaluation's inputs, from the current values.
    SearchOptions SearchSettings() const;
    rules::EvalSettings EvalSettings() const;
    // Table size in positions that the "Hash" value asks for: one slot per 10 bytes.
    uint32_t HashPositions() const;

    // Settings: check, spin and combo options as integer keys named after the option, string
    // options as text keys; buttons are not stored. Values read back are clamped to the limits.
    void Read(const support::KeyValueStore& store);
    void Write(support::KeyValueStore& store) const;

    OptionEffects Effects;

  private:
    std::array<TOption, OptionCount> options_;
};

}  // namespace tvx::engine
