/*
 * Keeps the list of open documents and which one is current, and carries out new, open, save,
 * close, revert and delete on them. The program works on a single game object, so the current
 * document's games live in game_.Games and the others wait in their own entries of documents_;
 * StoreCurrent and Activate swap them in and out. Files and pasted text are read into a separate
 * game object first and join the list only once the reading has succeeded. ListChanged and
 * CurrentChanged, where set, are called after the swaps, so listeners find the new state in place.
 */
#include "app/core/documents.h"

#include <algorithm>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "game/gamefiles.h"
#include "game/gamehost.h"
#include "game/pgnreader.h"
#include "game/tables.h"
#include "rules/positiontext.h"
#include "rules/rules.h"

namespace tvx::app {

namespace {

// Compares the extension in lower case, so "GAMES.PGN" counts. Only the folder branch of Open asks
// this; a file named directly is tried whatever its extension.
bool IsGameFile(const std::filesystem::path& file) {
    std::string ext = file.extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ext == ".pgn" || ext == ".pdn" || ext == ".fen" || ext == ".epd" || ext == ".dat" ||
           ext == ".dgm";
}

// Gives each path one spelling, so that Open can recognise an open file by plain comparison:
// "/games/old/../a.pgn" becomes "/games/a.pgn". The ".." is resolved on the text alone, without
// following symbolic links. If the absolute path can't be had, the given one is normalised
// instead.
std::filesystem::path Absolute(const std::filesystem::path& file) {
    std::error_code error;
    std::filesystem::path full = std::filesystem::absolute(file, error);
    if (error) full = file;
    return full.lexically_normal();
}

// The host of a reading apart: everything goes to the program's host, except that the
// reader's messages wait until the reading's progress dialog has closed (a message box over
// the dialog would stand in front of a bar that no longer moves).
class ReadingHost final : public game::GameHost {
  public:
    explicit ReadingHost(game::GameHost& host) : host_(host) {}

    // Keeps a copy of the text, since the view may not outlive the call.
    void ShowMessage(std::string_view text) override { messages_.emplace_back(text); }
    game::NewMoveAnswer AskNewMove() override { return host_.AskNewMove(); }
    bool AskOverwrite(std::string_view file) override { return host_.AskOverwrite(file); }
    bool AskRetry(std::string_view problem) override { return host_.AskRetry(problem); }
    bool EngineBusy() override { return host_.EngineBusy(); }
    void BoardMarksChanged() override { host_.BoardMarksChanged(); }
    void RefreshViews() override { host_.RefreshViews(); }
    void DocumentModified() override { host_.DocumentModified(); }

    // Shows the messages kept back, in their order.
    void ShowMessages() {
        for (const std::string& text : messages_)
            host_.ShowMessage(text);
        messages_.clear();
    }

  private:
    game::GameHost& host_;
    std::vector<std::string> messages_;
};

}  // namespace

DocumentManager::DocumentManager(game::CurrentGame& game, DocumentQuestions& questions)
    : game_(game), questions_(questions) {}

// Puts the current games back into their entry but leaves current_ as it is, so an Activate or a
// swap back must follow. A second call in a row would undo the first, because both are plain
// swaps.
void DocumentManager::StoreCurrent() {
    if (current_ >= 0) std::swap(game_.Games, documents_[static_cast<size_t>(current_)].Games);
}

// Expects game_.Games to hold no document's games, either after StoreCurrent or after the
// collection was closed; whatever it holds ends up in the entry at index. With -1 nothing is
// swapped and no document is current.
void DocumentManager::Activate(int index) {
    current_ = index;
    if (index >= 0) std::swap(game_.Games, documents_[static_cast<size_t>(index)].Games);
}

// Leaves an empty collection current and tells no listener: the caller first has to create a game
// record in it.
void DocumentManager::AddUntitled() {
    StoreCurrent();
    Document document;
    document.Untitled = "Untitled" + std::to_string(++untitledCount_) + ".pgn";
    documents_.push_back(std::move(document));
    Activate(Count() - 1);
}

void DocumentManager::New(rules::GameKind kind, const rules::TGameOpt& opt, const std::tm& now,
                          const support::KeyValueStore* levelSettings) {
    AddUntitled();
    game_.NewGameRecord(kind, opt);
    game_.StartNewGame(nullptr, levelSettings, now);
    if (ListChanged) ListChanged();
    if (CurrentChanged) CurrentChanged();
}

std::string DocumentManager::NewFromPosition(std::string_view text, rules::GameKind kind,
                                             const rules::TGameOpt& opt, const std::tm& now) {
    // The game is started in the normal way first, so that there is a game and a rules object to
    // read the position into.
    AddUntitled();
    game_.NewGameRecord(kind, opt);
    game_.StartNewGame(nullptr, nullptr, now);
    game::TGame& g = game_.Game();
    rules::Rules& r = game_.GameRules();
    size_t pos = 0;
    std::string problems;
    rules::TGameOpt read = g.Rules;
    g.StartPosition = rules::TextToPosition(r, g.Kind, read, text, pos, problems);
    // The options are taken back from the rules object after the text has been read, not from the
    // ones passed in.
    g.Rules = r.Opt();
    g.Tags.Set(game::TagSetUp, std::string(1, '1'));
    // Only the text up to pos goes into the tag: with pos at 50 in a text of 70 characters, the
    // first 50. The minimum keeps the length inside the text.
    g.Tags.Set(game::TagFEN, std::string(text.data(), std::min(pos, text.size())));
    game_.ResetToStart();
    game_.RefreshPosition();
    // AddUntitled appended the document, so the last entry is the current one.
    documents_.back().Modified = true;
    if (ListChanged) ListChanged();
    if (CurrentChanged) CurrentChanged();
    return problems;
}

bool DocumentManager::NewFromText(std::string_view text, bool draughts) {
    Document document;
    const bool read =
        ReadApart("the clipboard text", document.Games,
                  [&](game::CurrentGame& reader,
                      const std::function<bool(size_t, size_t)>& progress, bool& cancelled) {
                      game::PgnReader pgn(reader);
                      pgn.Progress = progress;
                      const bool any = pgn.ReadGames(text, draughts);
                      cancelled = pgn.Cancelled();
                      // This reaches the ReadingHost, so the text appears only after the progress
                      // dialog has closed. A cancelled reading reports nothing.
                      if (!cancelled && !pgn.Messages().Empty())
                          reader.Host().ShowMessage(pgn.Messages().Text());
                      return any;
                  });
    if (!read) return false;
    // The number is taken only after a successful reading, so a failed one leaves no gap in the
    // names.
    document.Untitled = "Untitled" + std::to_string(++untitledCount_) + ".pgn";
    document.Modified = true;
    AddRead(std::move(document));
    if (ListChanged) ListChanged();
    if (CurrentChanged) CurrentChanged();
    return true;
}

// Runs the given read function on a game object of its own and hands the result over by swapping
// it into games. On failure, on cancel or when no game was found, games stays untouched and the
// function returns false. The program's own collection is not replaced here in either case.
bool DocumentManager::ReadApart(
    std::string_view name, game::GameCollection& games,
    const std::function<bool(game::CurrentGame&, const std::function<bool(size_t, size_t)>&,
                             bool&)>& read) {
    // The reading game shares the program's host (its messages, shown once the reading is
    // over, and its retry questions) and counts into the same file statistics.
    auto readRules = std::make_unique<rules::Rules>();
    ReadingHost host(game_.Host());
    game::CurrentGame reader(*readRules, host);
    reader.Book = game_.Book;
    reader.FileStats = game_.FileStats;
    std::function<bool(size_t, size_t)> progress;
    if (Progress != nullptr) {
        Progress->BeginReading(name);
        progress = [this](size_t done, size_t total) { return Progress->GameRead(done, total); };
    }
    bool cancelled = false;
    const bool any = read(reader, progress, cancelled);
    // The dialog has to close before the messages are shown, and they are shown for failed
    // readings too.
    if (Progress != nullptr) Progress->EndReading(cancelled);
    host.ShowMessages();
    // Kept for Open, whose folder loop has to tell a cancelled file from one that merely failed.
    cancelled_ = cancelled;
    if (!any || cancelled || reader.Games.Count() == 0) {
        reader.CloseCollection();
        return false;
    }
    std::swap(games, reader.Games);
    return true;
}

bool DocumentManager::ReadFile(const std::filesystem::path& file, game::GameCollection& games) {
    return ReadApart(file.filename().string(), games,
                     [&file](game::CurrentGame& reader,
                             const std::function<bool(size_t, size_t)>& progress, bool& cancelled) {
                         return game::OpenGameFile(file, reader, progress, &cancelled);
                     });
}

void DocumentManager::AddRead(Document document) {
    StoreCurrent();
    documents_.push_back(std::move(document));
    Activate(Count() - 1);
    // The reader left its last game selected.
    game_.SelectGame(0);
}

// Opens a file, or the game files directly inside a folder, without going into subfolders. For a
// folder the result is true when at least one file was opened or was open already.
bool DocumentManager::Open(const std::filesystem::path& given) {
    // Cleared at the start because an already open file returns without reading, and an old cancel
    // would then stop the folder loop.
    cancelled_ = false;
    const std::filesystem::path file = Absolute(given);
    std::error_code error;
    if (std::filesystem::is_directory(file, error)) {
        std::vector<std::filesystem::path> files;
        for (const auto& entry : std::filesystem::directory_iterator(file, error)) {
            if (entry.is_regular_file(error) && IsGameFile(entry.path()))
                files.push_back(entry.path());
        }
        // Directory iteration has no fixed order; sorting makes the documents appear by path.
        std::sort(files.begin(), files.end());
        bool any = false;
        for (const auto& f : files) {
            // Open stands first so that it runs for each file; the other way round, the first
            // success would skip the rest.
            any = Open(f) || any;
            // Cancel stops the whole folder; the files read completely stay open.
            if (cancelled_) break;
        }
        return any;
    }
    for (int i = 0; i < Count(); ++i) {
        if (At(i).File == file) {
            Switch(i);
            return true;
        }
    }
    Document document;
    document.File = file;
    if (!ReadFile(file, document.Games)) return false;
    AddRead(std::move(document));
    AddToReopen(file);
    if (ListChanged) ListChanged();
    if (CurrentChanged) CurrentChanged();
    return true;
}

void DocumentManager::Switch(int index) {
    if (index < 0 || index >= Count() || index == current_) return;
    StoreCurrent();
    Activate(index);
    if (ListChanged) ListChanged();
    if (CurrentChanged) CurrentChanged();
}

// Returns false only when the document stays open: the user cancelled, or the save they asked for
// did not happen. An index out of range counts as closed.
bool DocumentManager::Close(int index) {
    if (index < 0 || index >= Count()) return true;
    Document& document = documents_[static_cast<size_t>(index)];
    if (document.Modified) {
        switch (questions_.AskSaveChanges(document.Name())) {
            case DocumentQuestions::SaveAnswer::Yes:
                if (!Save(index)) return false;
                break;
            case DocumentQuestions::SaveAnswer::No:
                break;
            case DocumentQuestions::SaveAnswer::Cancel:
                return false;
        }
    }
    const std::filesystem::path file = documents_[static_cast<size_t>(index)].File;
    if (!file.empty()) AddToReopen(file);
    if (index == current_) {
        game_.CloseCollection();
        documents_.erase(documents_.begin() + index);
        current_ = -1;
        // The document that moved into the gap becomes current, or the new last one: closing index
        // 2 of 3 gives min(2, 1) = 1. Closing the only one gives min(0, -1) = -1, no current
        // document.
        Activate(std::min(index, Count() - 1));
        if (ListChanged) ListChanged();
        if (CurrentChanged) CurrentChanged();
    } else {
        documents_[static_cast<size_t>(index)].Games.Close();
        documents_.erase(documents_.begin() + index);
        // Entries after the erased one move down, so current_ follows its document: closing 1
        // while 3 is current makes it 2.
        if (index < current_) --current_;
        if (ListChanged) ListChanged();
    }
    return true;
}

bool DocumentManager::CloseAll() {
    // The current document last, so the others close without changing what is shown.
    while (Count() > 0) {
        const int index = Count() - 1 == current_ && Count() > 1 ? Count() - 2 : Count() - 1;
        if (!Close(index)) return false;
    }
    return true;
}

// Saving works on game_, so another document has to be swapped in first. The swaps are undone in
// reverse order whether or not the writing succeeded, and current_ doesn't change meanwhile.
bool DocumentManager::Write(int index, const std::filesystem::path& file) {
    if (index == current_) return game::SaveGameFile(file, game_);
    // Another document's games stand in the current game's place while they are written.
    StoreCurrent();
    std::swap(game_.Games, documents_[static_cast<size_t>(index)].Games);
    const bool written = game::SaveGameFile(file, game_);
    std::swap(game_.Games, documents_[static_cast<size_t>(index)].Games);
    std::swap(game_.Games, documents_[static_cast<size_t>(current_)].Games);
    return written;
}

bool DocumentManager::Save(int index) {
    if (index < 0 || index >= Count()) return false;
    Document& document = documents_[static_cast<size_t>(index)];
    if (document.File.empty()) {
        const auto file = questions_.AskSaveFileName(document.Name());
        if (!file) return false;
        return SaveAs(index, *file);
    }
    if (!Write(index, document.File)) return false;
    documents_[static_cast<size_t>(index)].Modified = false;
    if (ListChanged) ListChanged();
    return true;
}

// The name and the modified mark change only after the file has been written, so a failed save
// leaves the document as it was.
bool DocumentManager::SaveAs(int index, const std::filesystem::path& given) {
    if (index < 0 || index >= Count()) return false;
    const std::filesystem::path file = Absolute(given);
    if (!Write(index, file)) return false;
    Document& document = documents_[static_cast<size_t>(index)];
    document.File = file;
    document.Modified = false;
    AddToReopen(file);
    if (ListChanged) ListChanged();
    return true;
}

// The document keeps its own file name and modified mark, and the copy doesn't enter the reopen
// list.
bool DocumentManager::SaveCopyAs(const std::filesystem::path& file) {
    return HasCurrent() && Write(current_, Absolute(file));
}

bool DocumentManager::SaveAll() {
    bool all = true;
    for (int i = 0; i < Count(); ++i) {
        // Documents without a file are included even when unmodified, so each of them asks for a
        // name. Save stands before "all" so that one failure doesn't keep the rest from being
        // saved.
        if (At(i).Modified || At(i).File.empty()) all = Save(i) && all;
    }
    return all;
}

bool DocumentManager::Revert() {
    cancelled_ = false;
    if (!HasCurrent() || Current().File.empty()) return false;
    if (!questions_.AskRevert(Current().Name())) return false;
    // Read into a local collection first: if the reading fails or is cancelled, the games on
    // screen remain.
    game::GameCollection games;
    if (!ReadFile(Current().File, games)) return false;
    game_.CloseCollection();
    std::swap(game_.Games, games);
    game_.SelectGame(0);
    documents_[static_cast<size_t>(current_)].Modified = false;
    if (ListChanged) ListChanged();
    if (CurrentChanged) CurrentChanged();
    return true;
}

bool DocumentManager::Delete() {
    if (!HasCurrent() || Current().File.empty()) return false;
    if (!questions_.AskDelete(Current().Name())) return false;
    std::error_code error;
    const std::filesystem::path file = Current().File;
    // remove also returns false when the file no longer exists, so that case gives the message
    // too.
    if (!std::filesystem::remove(file, error) || error) {
        game_.Host().ShowMessage("Can not delete file " + file.string());
        return false;
    }
    Reopen.erase(std::remove(Reopen.begin(), Reopen.end(), file), Reopen.end());
    // With the mark and the file name cleared, Close neither asks to save nor puts the deleted
    // file back on the reopen list.
    documents_[static_cast<size_t>(current_)].Modified = false;
    documents_[static_cast<size_t>(current_)].File.clear();
    return Close(current_);
}

void DocumentManager::SetModified() {
    // Stops at a document already marked, so repeated changes don't refresh the list each time.
    if (!HasCurrent() || Current().Modified) return;
    documents_[static_cast<size_t>(current_)].Modified = true;
    if (ListChanged) ListChanged();
}

// Newest first and without duplicates: with a limit of 3, adding B to A, B, C gives B, A, C, and
// then adding D gives D, B, A.
void DocumentManager::AddToReopen(const std::filesystem::path& file) {
    Reopen.erase(std::remove(Reopen.begin(), Reopen.end(), file), Reopen.end());
    Reopen.insert(Reopen.begin(), file);
    // A negative limit counts as 0; cast directly to size_t it would become huge and the list
    // would never be cut.
    const size_t limit = static_cast<size_t>(std::max(0, ReopenLimit));
    if (Reopen.size() > limit) Reopen.resize(limit);
}

}  // namespace tvx::app
