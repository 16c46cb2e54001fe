/*
 * Checks the engine's option table: its rows and limits, the clamping of values, the effects a
 * change sets off, and saving to and reading from a key-value store. Storing a value and acting on
 * it are separate steps: SetValue or SetText changes the table, and OptionChanged then calls the
 * bound effect callbacks. Most effect tests replace those callbacks with recorders and compare the
 * resulting text, order included. One test binds a real transposition table instead.
 */
#include "engine/options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ttable.h"
#include "support/keyvalue.h"

namespace tvx::engine {
namespace {

// Options whose effects are recorded as text, in the order they happen.
struct RecordingOptions {
    EngineOptions Options;
    std::vector<std::string> Effects;

    // The callbacks capture this, so an instance has to stay where it was built: a copy's
    // callbacks would still append to the Effects of the original.
    RecordingOptions() {
        OptionEffects& e = Options.Effects;
        e.ClearHash = [this] { Effects.push_back("clear"); };
        e.ResizeHash = [this](uint32_t n) { Effects.push_back("resize " + std::to_string(n)); };
        e.BookNotLoaded = [this] { Effects.push_back("unload"); };
        e.LoadBook = [this](const std::string& file) { Effects.push_back("load " + file); };
        e.RebuildEvaluation = [this](const rules::EvalSettings& s) {
            Effects.push_back("eval " + std::to_string(s.StyleMaterial) + " " +
                              std::to_string(s.StyleActive) + (s.RandomPlay ? " random" : ""));
        };
    }
    // Sets a value and runs the change handler, as the dialog's Apply does.
    void Change(int index, int value) {
        // The handler runs only if SetValue reports a change, so setting an option to the value it
        // already has records nothing.
        if (Options.SetValue(index, value)) Options.OptionChanged(index);
    }
};

TEST(EngineOptions, TableRowsInIndexOrder) {
    const EngineOptions o;
    // The position of a row is the option's index, so a new option needs its row at the same place
    // here. A row too many does not compile.
    const struct {
        const char* Name;
        uint8_t Kind;
        int Default, Min, Max;
    } rows[OptionCount] = {
        {"Aspiration Window", OptionCheck, 0, 0, 1},
        {"Book Accept", OptionSpin, 4, 1, 256},
        {"Book File", OptionString, 0, 0, 0},
        {"Clear Hash", OptionButton, 0, 0, 0},
        {"Draw Score", OptionSpin, 0, -32733, 32733},
        {"Futility Pruning", OptionCheck, 0, 0, 1},
        {"Hash", OptionSpin, 0, 0, 2048},
        {"MultiPV", OptionSpin, 1, 1, 512},
        {"NullMove Pruning", OptionCheck, 0, 0, 1},
        {"OwnBook", OptionCheck, 1, 0, 1},
        {"Ponder", OptionCheck, 0, 0, 1},
        {"Random Play", OptionCheck, 0, 0, 1},
        {"Random Value", OptionSpin, 10, 1, 100},
        {"Selectivity", OptionSpin, 0, 0, 65},
        {"Style Material-Positional", OptionSpin, 100, 0, 1000},
        {"Style Passive-Active", OptionSpin, 100, 0, 1000},
    };
    for (int i = 0; i < OptionCount; ++i) {
        SCOPED_TRACE(rows[i].Name);
        EXPECT_EQ(o[i].Name, rows[i].Name);
        EXPECT_EQ(o[i].Kind, rows[i].Kind);
        EXPECT_EQ(o[i].Default, rows[i].Default);
        // A new object starts at its defaults, so the Default column serves for the current value
        // too.
        EXPECT_EQ(o[i].Value, rows[i].Default);
        // Limits are compared for spin options only; the Min and Max columns of the other kinds
        // are not looked at.
        if (rows[i].Kind == OptionSpin) {
            EXPECT_EQ(o[i].Min, rows[i].Min);
            EXPECT_EQ(o[i].Max, rows[i].Max);
        }
    }
    EXPECT_EQ(o[OptBookFile].DefaultText, "ECO/ECO.dat");
    EXPECT_EQ(o[OptBookFile].Text, "ECO/ECO.dat");
}

TEST(EngineOptions, SetValueClampsToLimitsAndReportsChange) {
    EngineOptions o;
    // The change is judged after clamping. 1000 becomes 512, which differs from the default 1, so
    // the call returns true; 600 also becomes 512, which is already stored, so the next call
    // returns false.
    EXPECT_TRUE(o.SetValue(OptMultiPV, 1000));
    EXPECT_EQ(o.Value(OptMultiPV), 512);
    EXPECT_FALSE(o.SetValue(OptMultiPV, 600));  // still 512: no change
    EXPECT_TRUE(o.SetValue(OptDrawScore, -40000));
    EXPECT_EQ(o.Value(OptDrawScore), -32733);
    // A check option is clamped like a number from 0 to 1, so 7 is stored as 1.
    EXPECT_TRUE(o.SetValue(OptNullMovePruning, 7));
    EXPECT_EQ(o.Value(OptNullMovePruning), 1);
    // A value of the wrong type is refused with false: numbers for a button or a string option,
    // and text for a spin option.
    EXPECT_FALSE(o.SetValue(OptClearHash, 1));
    EXPECT_FALSE(o.SetValue(OptBookFile, 1));
    EXPECT_TRUE(o.SetText(OptBookFile, "ECO/Mine.dat"));
    EXPECT_FALSE(o.SetText(OptBookFile, "ECO/Mine.dat"));
    EXPECT_FALSE(o.SetText(OptHash, "12"));
}

TEST(EngineOptions, ResetRestoresDefaultsWithoutEffects) {
    RecordingOptions r;
    r.Change(OptHash, 64);
    r.Change(OptStyleActive, 300);
    r.Change(OptOwnBook, 0);
    r.Change(OptRandomPlay, 1);
    // SetText does not run the handler, so the new file name alone records no effect.
    r.Options.SetText(OptBookFile, "Other.dat");
    // Drops what the changes above recorded, so that the check for no effects at the end concerns
    // ResetOptions alone.
    r.Effects.clear();

    r.Options.ResetOptions();
    for (int i = 0; i < OptionCount; ++i)
        if (r.Options[i].Kind != OptionButton) {
            EXPECT_EQ(r.Options[i].Value, r.Options[i].Default);
        }
    EXPECT_EQ(r.Options[OptBookFile].Text, "ECO/ECO.dat");
    // The table keeps its size and the book stays as it is until the options are applied.
    EXPECT_TRUE(r.Effects.empty());
}

TEST(EngineOptions, ChangeHandlerEffects) {
    // The expected positions are the megabytes times 2^20, divided by 10 and cut off: 64 gives
    // 67108864 / 10 = 6710886, and 2048 gives 2147483648 / 10 = 214748364.
    const struct {
        const char* What;
        int Index, Value;  // Value < 0: the handler runs on the current value (a button)
        std::vector<std::string> Effects;
    } cases[] = {
        {"hash size in positions", OptHash, 64, {"resize 6710886"}},
        {"hash 0 frees the table", OptHash, -1, {"resize 0"}},
        {"largest hash", OptHash, 2048, {"resize 214748364"}},
        {"clear button", OptClearHash, -1, {"clear"}},
        {"book switched off", OptOwnBook, 0, {}},
        {"style material", OptStyleMaterial, 250, {"eval 250 100"}},
        {"style active", OptStyleActive, 0, {"eval 100 0"}},
        {"random play on waits for the search", OptRandomPlay, 1, {}},
        {"later at the next search", OptMultiPV, 3, {}},
        {"random value", OptRandomValue, 50, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        // Each case gets new options, so every change starts from the defaults and no effects
        // carry over.
        RecordingOptions r;
        // Calling the handler directly also serves the case of hash 0: that is the default
        // already, so Change would see no difference and skip the handler.
        if (c.Value < 0) {
            r.Options.OptionChanged(c.Index);
        } else {
            r.Change(c.Index, c.Value);
        }
        EXPECT_EQ(r.Effects, c.Effects);
    }
}

TEST(EngineOptions, BookEffectsFollowOwnBook) {
    RecordingOptions r;
    r.Options.SetText(OptBookFile, "ECO/Mine.dat");
    // The old book is dropped before the new file is loaded, and the expected list fixes that
    // order.
    r.Options.OptionChanged(OptBookFile);
    EXPECT_EQ(r.Effects, (std::vector<std::string>{"unload", "load ECO/Mine.dat"}));

    r.Effects.clear();
    // Switching the book off records nothing by itself; the single "unload" checked below comes
    // from the file change after it.
    r.Change(OptOwnBook, 0);
    r.Options.OptionChanged(OptBookFile);  // a new file with the book off: nothing is loaded
    EXPECT_EQ(r.Effects, (std::vector<std::string>{"unload"}));

    r.Effects.clear();
    // Switching the book on loads the file named in the table at that moment, including a name set
    // while the book was off.
    r.Change(OptOwnBook, 1);
    EXPECT_EQ(r.Effects, (std::vector<std::string>{"load ECO/Mine.dat"}));
}

TEST(EngineOptions, RandomPlaySwitchedOffRebuildsWithoutRandomTerms) {
    RecordingOptions r;
    r.Change(OptStyleMaterial, 120);
    r.Change(OptRandomPlay, 1);
    // Removes the "eval 120 100" recorded by the style change. Switching random play on records
    // nothing, so the one entry expected below must come from switching it off.
    r.Effects.clear();
    r.Change(OptRandomPlay, 0);
    EXPECT_EQ(r.Effects, (std::vector<std::string>{"eval 120 100"}));
}

TEST(EngineOptions, HashOptionResizesARealTable) {
    // 64 MB asks for 6,710,886 positions, which the table rounds up to 2^23; with memory
    // for only 5 million slots it settles on 2^22.
    const struct {
        uint64_t FreeBytes;
        uint32_t Slots;
    } cases[] = {{uint64_t{1} << 30, 8388608}, {100000000, 4194304}};
    for (const auto& c : cases) {
        TranspositionTable table{nullptr, [&c] { return c.FreeBytes; }};
        EngineOptions o;
        // Binding has to come before OptionChanged, which reaches the table only through these
        // callbacks.
        BindTable(o.Effects, table);
        o.SetValue(OptHash, 64);
        o.OptionChanged(OptHash);
        EXPECT_EQ(table.HashSize(), c.Slots);

        const uint32_t key = 5;
        // An entry is stored first so that the empty slot and the zero fill count below prove that
        // the button cleared something.
        table.StoreHash({key, 77, 2, 1}, 0, HashEntry::Exact, 256, 3, 10);
        o.OptionChanged(OptClearHash);
        EXPECT_EQ(table.ReadSlot(key).Bound, HashEntry::Empty);
        EXPECT_EQ(table.HashFillCount(), 0u);
    }
}

TEST(EngineOptions, SearchAndEvaluationSettingsFollowValues) {
    // Options not set here, such as futility pruning and the active style, must show up with their
    // defaults of false and 100.
    EngineOptions o;
    o.SetValue(OptAspirationWindow, 1);
    o.SetValue(OptNullMovePruning, 1);
    o.SetValue(OptSelectivity, 40);
    o.SetValue(OptDrawScore, -25);
    o.SetValue(OptMultiPV, 3);
    o.SetValue(OptRandomPlay, 1);
    o.SetValue(OptRandomValue, 30);
    o.SetValue(OptStyleMaterial, 150);
    const SearchOptions s = o.SearchSettings();
    EXPECT_TRUE(s.AspirationWindow);
    EXPECT_FALSE(s.FutilityPruning);
    EXPECT_TRUE(s.NullMovePruning);
    EXPECT_EQ(s.Selectivity, 40);
    EXPECT_EQ(s.DrawScore, -25);
    EXPECT_EQ(s.MultiPV, 3);
    const rules::EvalSettings e = o.EvalSettings();
    EXPECT_TRUE(e.RandomPlay);
    EXPECT_EQ(e.RandomValue, 30);
    EXPECT_EQ(e.StyleMaterial, 150);
    EXPECT_EQ(e.StyleActive, 100);
}

TEST(EngineOptions, SettingsRoundTripByNameWithoutButtons) {
    EngineOptions o;
    o.SetValue(OptHash, 128);
    o.SetValue(OptOwnBook, 0);
    o.SetText(OptBookFile, "ECO/Mine.dat");
    support::MemoryKeyValueStore store;
    o.Write(store);
    // The fallback -1 lies outside the range of these options, so reading -1 means that the key is
    // absent. That is what the button must give below.
    EXPECT_EQ(store.ReadInteger("Engine", "Hash", -1), 128);
    EXPECT_EQ(store.ReadInteger("Engine", "OwnBook", -1), 0);
    EXPECT_EQ(store.ReadText("Engine", "Book File", ""), "ECO/Mine.dat");
    EXPECT_EQ(store.ReadInteger("Engine", "Clear Hash", -1), -1);

    // Values out of range are clamped on reading; missing keys keep the current value.
    store.WriteInteger("Engine", "MultiPV", 9999);
    // A second object at its defaults, so 128, 0 and the changed file name can only have come from
    // the store.
    EngineOptions back;
    back.Read(store);
    EXPECT_EQ(back.Value(OptHash), 128);
    EXPECT_EQ(back.Value(OptOwnBook), 0);
    EXPECT_EQ(back[OptBookFile].Text, "ECO/Mine.dat");
    EXPECT_EQ(back.Value(OptMultiPV), 512);
    EXPECT_EQ(back.Value(OptStyleActive), 100);
}

}  // namespace
}  // namespace tvx::engine
