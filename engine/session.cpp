/*
 * Wires the option table, transposition table, opening book and search engine to one rules object
 * through callbacks. A change made through SetOption goes to Options, whose effect callbacks then
 * resize the table, reload the book or rebuild the evaluation. PrepareSearch covers the values
 * that a search reads directly, so it has to run before the search starts. The callbacks hold a
 * pointer to the session or a reference to its host, so neither may go away while they can still
 * be called.
 */
#include "engine/session.h"

#include "support/text.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <limits>
#include <string>

namespace tvx::engine {

EngineSession::EngineSession(rules::Rules& rules, EngineHost& host,
                             std::filesystem::path programDir)
    : Table([&host](std::string_view text) { host.Status(text); }),
      Searcher(rules, Table, host),
      rules_(rules),
      host_(host),
      programDir_(std::move(programDir)) {
    BindTable(Options.Effects, Table);
    // LoadBookIfWanted returns early while Loaded() is true, so this mark has to go before another
    // book file can be read.
    Options.Effects.BookNotLoaded = [this] { Book.ClearLoaded(); };
    Options.Effects.LoadBook = [this](const std::string&) { LoadBookIfWanted(); };
    Options.Effects.RebuildEvaluation = [this](const rules::EvalSettings& settings) {
        // BuildEvalTables takes no arguments, so the new settings must be in the rules object
        // before it runs.
        rules_.Settings = settings;
        rules_.BuildEvalTables();
    };
    Searcher.BookWeights = [this](rules::Rules& r, std::span<uint16_t> weights) {
        if (r.Geo.StandardChess && Book.Loaded()) Book.RootWeights(r, weights);
    };
    // Setting up a standard chess game loads the book (its lines also name the openings).
    rules_.LoadBook = [this](rules::Rules& r) {
        if (r.Geo.StandardChess && !Book.Loaded()) LoadBookIfWanted();
    };
}

EngineSession::~EngineSession() {
    // The rules object is only referenced here and can outlive the session; a hook left in place
    // would call through a dangling pointer.
    rules_.LoadBook = nullptr;
}

void EngineSession::LoadBookIfWanted() {
    if (Book.Loaded() || !rules_.Geo.StandardChess) return;
    const BookLoadResult result =
        Book.LoadBook(rules_, BookFiles::InProgramDir(programDir_, Options[OptBookFile].Text));
    if (!result.Report.empty()) host_.ShowMessage(result.Report);
}

void EngineSession::ApplyOptions() {
    Options.OptionChanged(OptHash);
    Options.OptionChanged(OptStyleMaterial);  // rebuilds the evaluation
    if (Options.Value(OptOwnBook) != 0) LoadBookIfWanted();
}

std::string EngineSession::SetOption(std::string_view name, std::string_view value) {
    const auto& table = Options.Table();
    const auto it = std::find_if(table.begin(), table.end(), [name](const TOption& o) {
        return support::EqualIgnoringCase(o.Name, name);
    });
    if (it == table.end()) return "unknown option \"" + std::string(name) + "\"";
    const int index = static_cast<int>(it - table.begin());
    switch (it->Kind) {
        // A button has no value to store, so the given text is ignored and the effect runs on
        // every call.
        case OptionButton:
            Options.OptionChanged(index);
            return {};
        case OptionString:
            if (Options.SetText(index, value)) Options.OptionChanged(index);
            return {};
        default:
            break;
    }
    int64_t number = 0;
    if (it->Kind == OptionCheck && support::EqualIgnoringCase(value, "true")) {
        number = 1;
    } else if (it->Kind == OptionCheck && support::EqualIgnoringCase(value, "false")) {
        number = 0;
    } else {
        const char* end = value.data() + value.size();
        const auto [ptr, error] = std::from_chars(value.data(), end, number);
        // from_chars leaves number at 0 on overflow, so the sign picks the limit: a 20-digit
        // "99999999999999999999" becomes 2147483647.
        if (error == std::errc::result_out_of_range) {
            number = value.starts_with('-') ? std::numeric_limits<int32_t>::min()
                                            : std::numeric_limits<int32_t>::max();
        } else if (error != std::errc() || ptr != end) {
            return "\"" + std::string(value) + "\" is not a value of " + std::string(it->Name);
        }
    }
    // A value such as 3000000000 fits in 64 bits and parses normally; without this clamp the cast
    // below would wrap it to a negative number.
    number = std::clamp<int64_t>(number, std::numeric_limits<int32_t>::min(),
                                 std::numeric_limits<int32_t>::max());
    if (Options.SetValue(index, static_cast<int32_t>(number))) Options.OptionChanged(index);
    return {};
}

void EngineSession::PrepareSearch() {
    Searcher.Options = Options.SearchSettings();
    const rules::EvalSettings eval = Options.EvalSettings();
    // The styles are already built in; random play takes effect when the search redraws.
    rules_.Settings.RandomPlay = eval.RandomPlay;
    rules_.Settings.RandomValue = eval.RandomValue;
    Searcher.OwnBook = Options.Value(OptOwnBook) != 0;
    Searcher.BookAccept = Options.Value(OptBookAccept);
}

}  // namespace tvx::engine
