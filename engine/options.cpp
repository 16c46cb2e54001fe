/*
 * Holds the engine's adjustable options as one fixed table addressed by `OptionIndex`, and turns
 * its values into the inputs of the search, the evaluation and the hash table. Changing a value
 * and acting on it are separate steps: the setters, `ResetOptions` and `Read` only store, and the
 * caller then runs `OptionChanged` to fire the matching callback in `Effects`. Options without
 * such an effect are picked up when `SearchSettings` or `EvalSettings` next takes a snapshot.
 */
#include "engine/options.h"

#include <algorithm>
#include <limits>

#include "engine/ttable.h"

namespace tvx::engine {
namespace {

// The value is given twice, as default and as current value, so a new row starts at its default.
TOption Check(std::string_view name, int32_t value) {
    return {name, value, 0, 1, {}, {}, OptionCheck, value};
}
TOption Spin(std::string_view name, int32_t value, int32_t min, int32_t max) {
    return {name, value, min, max, {}, {}, OptionSpin, value};
}

}  // namespace

// Fills in only the two table callbacks; the others in `effects` stay as they were. Both lambdas
// hold a reference to `table`, not a copy.
void BindTable(OptionEffects& effects, TranspositionTable& table) {
    effects.ClearHash = [&table] { table.ClearHash(); };
    effects.ResizeHash = [&table](uint32_t positions) {
        table.UpdateHashMemoryLimit();
        table.AllocateHash(positions);
    };
}

// Rows are matched to `OptionIndex` by position alone, so a row inserted or moved here needs the
// same change in the enum.
EngineOptions::EngineOptions()
    : options_{
          Check("Aspiration Window", 0),
          Spin("Book Accept", 4, 1, 256),
          // The book path is relative to the program's folder.
          TOption{"Book File", 0, 0, 0, "ECO/ECO.dat", "ECO/ECO.dat", OptionString, 0},
          TOption{"Clear Hash", 0, 0, 0, {}, {}, OptionButton, 0},
          Spin("Draw Score", 0, -32733, 32733),
          Check("Futility Pruning", 0),
          Spin("Hash", 0, 0, 2048),
          Spin("MultiPV", 1, 1, 512),
          Check("NullMove Pruning", 0),
          Check("OwnBook", 1),
          // Stored and shown; nothing thinks on the opponent's time yet.
          Check("Ponder", 0),
          Check("Random Play", 0),
          Spin("Random Value", 10, 1, 100),
          Spin("Selectivity", 0, 0, 65),
          Spin("Style Material-Positional", 100, 0, 1000),
          Spin("Style Passive-Active", 100, 0, 1000),
      } {}

void EngineOptions::ResetOptions() {
    for (TOption& o : options_) {
        if (o.Kind == OptionString) {
            o.Text = std::string(o.DefaultText);
        } else if (o.Kind != OptionButton) {
            // `Default` may have been replaced by `SetDefault`, so a reset returns to that value
            // rather than the one in the constructor.
            o.Value = o.Default;
        }
    }
}

// The division drops the remainder: 16 MB is 16777216 bytes and gives 1677721 positions. The
// largest setting, 2048 MB, gives 214748364, which fits the 32-bit result.
uint32_t EngineOptions::HashPositions() const {
    // In 64 bits: 2048 MB is 2^31 bytes, whose product with 2^20 would not fit 32 bits.
    return static_cast<uint32_t>(uint64_t(Value(OptHash)) * 1048576 / 10);
}

void EngineOptions::OptionChanged(int index) {
    switch (index) {
        case OptBookFile:
            // Runs even when the own book is off, so the old book is already marked as not loaded
            // if "OwnBook" is switched on later and loads the new file.
            if (Effects.BookNotLoaded) Effects.BookNotLoaded();
            [[fallthrough]];
        case OptOwnBook:
            if (Value(OptOwnBook) != 0 && Effects.LoadBook)
                Effects.LoadBook(options_[OptBookFile].Text);
            break;
        case OptClearHash:
            if (Effects.ClearHash) Effects.ClearHash();
            break;
        case OptHash:
            if (Effects.ResizeHash) Effects.ResizeHash(HashPositions());
            break;
        case OptRandomPlay:
            // Switching random play on takes effect when the next search redraws the random
            // terms; switching it off must remove the terms already drawn.
            if (Value(OptRandomPlay) == 0 && Effects.RebuildEvaluation)
                Effects.RebuildEvaluation(EvalSettings());
            break;
        case OptStyleMaterial:
        case OptStyleActive:
            if (Effects.RebuildEvaluation) Effects.RebuildEvaluation(EvalSettings());
            break;
        default:
            break;
    }
}

bool EngineOptions::SetValue(int index, int32_t value) {
    TOption& o = options_[index];
    if (o.Kind == OptionButton || o.Kind == OptionString) return false;
    if (o.Kind == OptionCheck) {
        value = value != 0 ? 1 : 0;
    } else {
        value = std::clamp(value, o.Min, o.Max);
    }
    // Compared after clamping: with "Hash" at 2048, a request for 5000 becomes 2048 and reports no
    // change.
    if (value == o.Value) return false;
    o.Value = value;
    return true;
}

void EngineOptions::SetDefault(int index, int32_t value) {
    TOption& o = options_[index];
    if (o.Kind == OptionButton || o.Kind == OptionString) return;
    o.Default = std::clamp(value, o.Min, o.Max);
    o.Value = o.Default;
}

bool EngineOptions::SetText(int index, std::string_view text) {
    TOption& o = options_[index];
    if (o.Kind != OptionString || o.Text == text) return false;
    o.Text = std::string(text);
    return true;
}

SearchOptions EngineOptions::SearchSettings() const {
    SearchOptions s;
    s.AspirationWindow = Value(OptAspirationWindow) != 0;
    s.FutilityPruning = Value(OptFutilityPruning) != 0;
    s.NullMovePruning = Value(OptNullMovePruning) != 0;
    s.Selectivity = Value(OptSelectivity);
    s.DrawScore = Value(OptDrawScore);
    s.MultiPV = Value(OptMultiPV);
    return s;
}

// Inside the class the method's name hides the type's, hence the `rules::` qualifier.
rules::EvalSettings EngineOptions::EvalSettings() const {
    rules::EvalSettings s;
    s.StyleMaterial = Value(OptStyleMaterial);
    s.StyleActive = Value(OptStyleActive);
    s.RandomPlay = Value(OptRandomPlay) != 0;
    s.RandomValue = Value(OptRandomValue);
    return s;
}

void EngineOptions::Read(const support::KeyValueStore& store) {
    for (int i = 0; i < OptionCount; ++i) {
        TOption& o = options_[i];
        if (o.Kind == OptionButton) continue;
        if (o.Kind == OptionString) {
            o.Text = store.ReadText(OptionSection, o.Name, o.Text);
        } else {
            const int64_t v = store.ReadInteger(OptionSection, o.Name, o.Value);
            // Clamped to 32 bits before the cast, since a stored 4294967297 would otherwise wrap
            // to 1 and pass the option's own limits. `SetValue` then applies those.
            SetValue(
                i, static_cast<int32_t>(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(),
                                                            std::numeric_limits<int32_t>::max())));
        }
    }
}

// Rows are stored under their names, so reordering the table keeps existing settings readable,
// while renaming an option orphans its key.
void EngineOptions::Write(support::KeyValueStore& store) const {
    for (const TOption& o : options_) {
        if (o.Kind == OptionButton) continue;
        if (o.Kind == OptionString) {
            store.WriteText(OptionSection, o.Name, o.Text);
        } else {
            store.WriteInteger(OptionSection, o.Name, o.Value);
        }
    }
}

}  // namespace tvx::engine
