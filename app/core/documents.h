#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/collection.h"
#include "game/currentgame.h"
#include "rules/gamekind.h"

namespace tvx::app {

// The questions the document manager asks.
class DocumentQuestions {
  public:
    virtual ~DocumentQuestions() = default;
    enum class SaveAnswer { Yes, No, Cancel };
    // "Save changes to NAME?" with Yes, No and Cancel.
    virtual SaveAnswer AskSaveChanges(std::string_view name) = 0;
    // The file name to save a document under (none: cancelled).
    virtual std::optional<std::filesystem::path> AskSaveFileName(std::string_view suggestion) = 0;
    // "Delete NAME?" with Yes and No.
    virtual bool AskDelete(std::string_view name) = 0;
    // "Revert to the saved NAME?" with Yes and No.
    virtual bool AskRevert(std::string_view name) = 0;
};

// Follows the reading of a game file or text, which may take long for a large file: the program
// shows a progress bar with a Cancel button. Begin and End come in pairs around one reading.
class ReadingProgress {
  public:
    virtual ~ReadingProgress() = default;
    // Reading begins; name is what is read (a file's name).
    virtual void BeginReading(std::string_view name) = 0;
    // After each game: the characters read so far and the text's length. False stops the
    // reading (the user cancelled).
    virtual bool GameRead(size_t done, size_t total) = 0;
    // Reading ended, completed or cancelled.
    virtual void EndReading(bool cancelled) = 0;
};

// One open file: its games, where it is saved and whether it changed since.
struct Document {
    std::filesystem::path File;  // empty: never saved
    std::string Untitled;        // the name of a document never saved ("Untitled1")
    // The games, while another document is current; the current document's games are the
    // current game's collection.
    game::GameCollection Games;
    bool Modified = false;

    std::string Name() const { return File.empty() ? Untitled : File.filename().string(); }
};

// The open files. The current document's games live in the current game's collection (the game
// every operation works on); the others keep theirs here, and switching hands the collections
// back and forth, so there is always exactly one working copy. Files are read and written by
// their extension through the game-file dispatch. Closing asks about unsaved changes. The
// reopen list holds the files most recently closed or opened, newest first.
class DocumentManager {
  public:
    DocumentManager(game::CurrentGame& game, DocumentQuestions& questions);

    int Count() const { return static_cast<int>(documents_.size()); }
    int CurrentIndex() const { return current_; }
    const Document& At(int index) const { return documents_[static_cast<size_t>(index)]; }
    bool HasCurrent() const { return current_ >= 0; }
    const Document& Current() const { return At(current_); }

    int ReopenLimit = 10;
    std::vector<std::filesystem::path> Reopen;
    // Runs after the current document changed (opened, closed, switched, new).
    std::function<void()> CurrentChanged;
    // Runs when a document's name or changed flag changed (the Window menu, the title).
    std::function<void()> ListChanged;
    // Follows every reading (none: nothing shown, nothing cancelled).
    ReadingProgress* Progress = nullptr;

    // A new document that is never saved yet, with one new game of a kind.
    void New(rules::GameKind kind, const rules::TGameOpt& opt, const std::tm& now,
             const support::KeyValueStore* levelSettings);
    // A new document with the games read from a text (clipboard import): the reader runs on the
    // text as a game file of the extension given. False when no game was read (the document is
    // not made then).
    bool NewFromText(std::string_view text, bool draughts);
    // A new document whose one game starts from a position text of a kind; what the position
    // reader found wrong is returned (the position is taken as read).
    std::string NewFromPosition(std::string_view text, rules::GameKind kind,
                                const rules::TGameOpt& opt, const std::tm& now);
    // Opens a file: one that is open already becomes current; a folder opens every game file
    // in it. False when nothing was read. A reading the user cancels opens nothing (a document
    // holding part of a file would lose the rest when saved) and leaves the current document
    // current; in a folder it also stops the files not yet read.
    bool Open(const std::filesystem::path& file);
    // Whether the last Open, Revert or NewFromText stopped because the user cancelled.
    bool Cancelled() const { return cancelled_; }
    void Switch(int index);
    // Closes a document, asking about unsaved changes; false when the user cancelled.
    bool Close(int index);
    bool CloseAll();
    // Saves under the document's file (asking for a name when it has none); false when not
    // saved.
    bool Save(int index);
    bool SaveAs(int index, const std::filesystem::path& file);
    // Writes the current document to another file; the document keeps its own.
    bool SaveCopyAs(const std::filesystem::path& file);
    bool SaveAll();
    // Reads the current document's file again, dropping the changes; a reading that fails or
    // is cancelled keeps the document as it was.
    bool Revert();
    // Deletes the current document's file from the disk and closes it.
    bool Delete();
    // The current document changed.
    void SetModified();

    void AddToReopen(const std::filesystem::path& file);

  private:
    // Hands the current game's collection back to the current document.
    void StoreCurrent();
    // Takes a document's collection into the current game and shows its selected game.
    void Activate(int index);
    // Reads games into a collection of their own, on a rules object of their own: the open
    // documents and what the windows show stay untouched while a long reading processes the
    // events, and a cancelled reading leaves nothing behind. read fills the reading game with
    // the progress to report to; true when at least one game was read and not cancelled.
    bool ReadApart(std::string_view name, game::GameCollection& games,
                   const std::function<bool(game::CurrentGame& reader,
                                            const std::function<bool(size_t, size_t)>& progress,
                                            bool& cancelled)>& read);
    bool ReadFile(const std::filesystem::path& file, game::GameCollection& games);
    // Makes a document of games read and shows its first game.
    void AddRead(Document document);
    void AddUntitled();
    bool Write(int index, const std::filesystem::path& file);

    game::CurrentGame& game_;
    DocumentQuestions& questions_;
    std::vector<Document> documents_;
    int current_ = -1;
    int untitledCount_ = 0;
    bool cancelled_ = false;
};

}  // namespace tvx::app
