// The commands of the main menu, each declared once: where it stands, its caption, component
// name and shortcut, its check state and setting, when it can be used and what it does. The
// menus, the tool panel, the pop-up menus and the enabling pass are made from this table
// (mainmenu.cpp).
#include "app/shell/commands.h"

#include "app/core/qtext.h"
#include "app/shell/mainwindow.h"
#include "app/tools/analysiswindow.h"
#include "engine/levels.h"
#include "engine/options.h"
#include "game/analysisstore.h"
#include "game/tables.h"

namespace tvx::app {

// Without a given name, the caption's ASCII letters and digits plus "1" make one: "Fixed Depth..."
// becomes "FixedDepth1". Spaces, dots, dashes and the & drop out, so rewording such a caption also
// changes the name by which the item is looked up.
QString Command::ComponentName() const {
    if (!Name.isEmpty()) return Name;
    QString name;
    for (const QChar c : Caption) {
        if (c.isLetterOrNumber() && c.unicode() < 128) name += c;
    }
    return name + "1";
}

namespace {

// Fills the fields that the makers below have in common. The others keep the defaults of Command
// until a maker, or a chained call in the table, sets them.
Command Entry(Command::Kind kind, const QString& menu, const QString& caption,
              const QString& name) {
    Command c;
    c.Type = kind;
    c.Menu = menu;
    c.Caption = caption;
    c.Name = name;
    return c;
}

}  // namespace

// An empty parent puts the menu in the menu bar itself. The name is the key under which later
// commands find the menu, and the menu builder does not derive one from the caption, so it must
// not stay empty.
Command MenuCommand(const QString& parent, const QString& caption, const QString& name) {
    return Entry(Command::Kind::Menu, parent, caption, name);
}

// A separator needs a menu that is already declared: unlike a menu, it cannot stand at the top
// level.
Command SeparatorIn(const QString& menu) {
    return Entry(Command::Kind::Separator, menu, {}, {});
}

// An empty run is allowed: the item is made, but nothing is connected to it.
Command ItemCommand(const QString& menu, const QString& caption, const QString& name,
                    const QString& shortcut, std::function<void()> run) {
    Command c = Entry(Command::Kind::Item, menu, caption, name);
    c.Shortcut = shortcut;
    c.Run = std::move(run);
    return c;
}

// With a setting, the mark starts from its value and each change is written back to it before
// switched runs; the pointer must stay valid as long as the menu does. With a null setting the
// state lives elsewhere, and switched alone carries the change there.
Command SwitchCommand(const QString& menu, const QString& caption, const QString& name,
                      bool* setting, std::function<void(bool)> switched, const QString& shortcut) {
    Command c = Entry(Command::Kind::Switch, menu, caption, name);
    c.Shortcut = shortcut;
    c.Setting = setting;
    c.Switched = std::move(switched);
    return c;
}

// The group, not the menu, decides which choices exclude each other. The run function hangs on the
// click, so a mark that the enabling pass sets does not start it.
Command ChoiceCommand(const QString& menu, const QString& group, const QString& caption,
                      const QString& name, bool initially, std::function<void()> run) {
    Command c = Entry(Command::Kind::Choice, menu, caption, name);
    c.Group = group;
    c.Initially = initially;
    c.Run = std::move(run);
    return c;
}

// Returns the table in menu order, with each menu ahead of its entries. Starting marks are read
// from settings_ and pointers into settings_ and engine_ are taken here, so the settings must be
// loaded and the engine part must exist before the call. The functions capture this, so the table
// must not be used after the window is gone.
std::vector<Command> TfMain::DeclareCommands() {
    using Enabling = Command::Enabling;
    std::vector<Command> t;
    // The reference points into the vector and holds only until the next add, which may move the
    // storage. Chained calls such as OnPanel and EnabledWhen therefore follow at once.
    auto add = [&t](Command c) -> Command& { return t.emplace_back(std::move(c)); };
    // For commands that need an open game: the enabling pass allows them just while one is open.
    // It returns the stored command too, so a panel place or a check rule can still be chained.
    auto document = [&add](Command c) -> Command& {
        return add(std::move(c)).Enabled(Enabling::Document);
    };
    // Commands that change the documents or the game wait until the engine is idle.
    auto idle = [this](std::function<void()> f) {
        // WhenIdle is asked at the click, not while the table is made. The inner function is kept
        // by value because it runs long after this call has ended.
        return [this, f = std::move(f)] { flow_->WhenIdle(f); };
    };
    // These two helpers capture only this, so copies of them can be stored in the commands. add
    // and document refer to locals instead and may be used only inside this function.
    auto hasGame = [this] { return flow_->HasGame(); };
    auto mode = [this] { return flow_->EngineMode(); };
    // With a game open, the game's state; none without a game (the mark stays as it was).
    auto ofGame = [this](std::function<bool(const game::TGame&)> f) {
        // The game is fetched only after HasGame has said yes, so the rule passed in can read it
        // without a test of its own.
        return [this, f = std::move(f)]() -> std::optional<bool> {
            if (!flow_->HasGame()) return std::nullopt;
            return f(flow_->Game().Game());
        };
    };

    // ---- File ----
    const QString file = "File1";
    add(MenuCommand({}, "&File", file));
    add(ItemCommand(file, "&New", "New1", "Ctrl+N", idle([this] { documentCommands_->New(); })))
        .OnPanel(10, QStyle::SP_FileIcon);
    add(ItemCommand(file, "&Open...", "Open1", "Ctrl+O",
                    idle([this] { documentCommands_->Open(); })))
        .OnPanel(11, QStyle::SP_DialogOpenButton);
    add(MenuCommand(file, "&Reopen", "Reopen1"));
    document(ItemCommand(file, "&Close", "Close1", "",
                         idle([this] { documents_->Close(documents_->CurrentIndex()); })));
    document(
        ItemCommand(file, "Close A&ll", "CloseAll1", "", idle([this] { documents_->CloseAll(); })));
    document(
        ItemCommand(file, "Re&vert...", "Revert1", "", idle([this] { documents_->Revert(); })));
    // Save is not wrapped in idle: it starts at the click, whatever the engine is doing, unlike
    // New, Open, Close and Revert above.
    document(ItemCommand(file, "&Save", "Save1", "Ctrl+S", [this] {
        SaveCurrentDocument();
    })).OnPanel(12, QStyle::SP_DialogSaveButton);
    document(ItemCommand(file, "Save &As...", "SaveAs1", "",
                         [this] { documentCommands_->SaveAs(false); }));
    document(ItemCommand(file, "Save Cop&y As...", "SaveCopyAs1", "",
                         [this] { documentCommands_->SaveAs(true); }));
    document(ItemCommand(file, "Save A&ll", "SaveAll1", "", [this] { documents_->SaveAll(); }));
    document(
        ItemCommand(file, "&Delete...", "Delete1", "", idle([this] { documents_->Delete(); })));
    add(SeparatorIn(file));
    document(ItemCommand(file, "&Print...", "Print1", "", [this] { print_->ShowPrint(); }));
    add(ItemCommand(file, "P&rinter Setup...", "PrinterSetup1", "",
                    [this] { print_->SetupPrinter(); }));
    add(ItemCommand(file, "File &Extensions...", "FileExtensions1", "",
                    [this] { dialogs_->ShowFileExtensions(); }));
    add(ItemCommand(file, "Save Se&ttings", "SaveSettings1", "", [this] { WriteSettings(); }));
    add(SeparatorIn(file));
    // The item is usable only in engine mode 0 with no engine running. The rule governs this item
    // alone; closing the window by its frame does not pass through it.
    add(ItemCommand(file, "E&xit", "Exit1", "", [this] { close(); })).EnabledWhen([this, mode] {
        return mode() == 0 && !flow_->EngineRunning();
    });

    // ---- Game ----
    const QString gameMenu = "Game1";
    add(MenuCommand({}, "&Game", gameMenu));
    add(MenuCommand(gameMenu, "&Players", "Players1"));
    static const char* const players[4] = {"External - Extern", "Program - Extern",
                                           "External - Program", "Program - Program"};
    // The order of the captions is fixed by the bits of the tag: 1 is "Program - Extern", 2 is
    // "External - Program" and 3, both bits, is "Program - Program". Reordering the array would
    // make the items set other players than they name.
    for (int tag = 0; tag < 4; ++tag) {
        // The players' types as a tag: bit 0 the first player is the program, bit 1 the second.
        auto current = [this, tag] {
            const game::TGame& g = flow_->Game().Game();
            // An engine of another program on a side is none of these four.
            if (g.PlayerType[0] == game::PlayerEngine || g.PlayerType[1] == game::PlayerEngine)
                return false;
            // A program as first player only gives 1 | 0 = 1, as second player only 0 | 2 = 2. Any
            // other type counts as external here, since an engine has already been ruled out
            // above.
            return tag == ((g.PlayerType[0] == game::PlayerProgram ? 1 : 0) |
                           (g.PlayerType[1] == game::PlayerProgram ? 2 : 0));
        };
        // The pair in force is marked and disabled, so it cannot be chosen again. Both rules ask
        // hasGame first, because current reads the game without testing for one.
        add(ChoiceCommand("Players1", "Players", players[tag], "", false,
                          [this, tag] { games_->SetPlayers(tag); }))
            .EnabledWhen([hasGame, current] { return hasGame() && !current(); })
            .CheckedWhen([hasGame, current]() -> std::optional<bool> {
                if (!hasGame()) return std::nullopt;
                return current();
            });
    }
    add(SeparatorIn("Players1"));
    add(ItemCommand("Players1", "&Choose Players...", "ChoosePlayers1", "", [this] {
        games_->ChoosePlayers();
    })).EnabledWhen(hasGame);
    // There is no setting behind this switch: the rule belongs to the game, so the enabling pass
    // reads the mark from there. It sets the mark with signals blocked, so showing another game
    // does not count as a change of its rules.
    document(SwitchCommand(gameMenu, "Give Away Game / Suicide Match", "GiveAwayGame1", nullptr,
                           [this](bool on) {
                               if (!flow_->HasGame()) return;
                               flow_->WhenIdle([this, on] {
                                   game::TGame& g = flow_->Game().Game();
                                   // The change may have waited for the engine. If the rule
                                   // already stands as asked by then, the document is not marked
                                   // as modified.
                                   if (g.Rules.Suicide == on) return;
                                   g.Rules.Suicide = on;
                                   DocumentModified();
                                   flow_->RefreshAll();
                               });
                           }))
        .CheckedWhen(ofGame([](const game::TGame& g) { return g.Rules.Suicide; }));
    add(SeparatorIn(gameMenu));
    document(ItemCommand(gameMenu, "&New Game", "NewGame1", "",
                         [this] { flow_->WhenIdle([this] { games_->NewGameInFile(); }); }));
    add(ItemCommand(gameMenu, "&Delete Game", "DeleteGame1", "", [this] {
        // Needs at least two games, so the only game of a file cannot be deleted from here.
        games_->DeleteGames();
    })).EnabledWhen([this] { return flow_->HasGame() && flow_->Game().Games.Count() > 1; });
    // Moving through the file's games and moving them.
    auto notFirst = [this] { return flow_->HasGame() && flow_->Game().Games.Index() > 0; };
    auto notLast = [this] {
        const game::GameCollection& games = flow_->Game().Games;
        // The index counts from 0: with 3 games, index 1 gives 2 < 3 and there is a next game,
        // while index 2 gives 3 < 3 and there is none.
        return flow_->HasGame() && games.Index() + 1 < games.Count();
    };
    add(ItemCommand(gameMenu, "Move Game &Up", "MoveGameUp1", "", [this] {
        games_->MoveGame(-1);
    })).EnabledWhen(notFirst);
    add(ItemCommand(gameMenu, "Move Game Do&wn", "MoveGameDown1", "", [this] {
        games_->MoveGame(1);
    })).EnabledWhen(notLast);
    add(SeparatorIn(gameMenu));
    // The index is worked out at the click, from the game shown then. With 5 games and index 2,
    // the four items lead to 0, 1, 3 and 4. Nothing is clamped here: previous and next rely on
    // notFirst and notLast to keep their items disabled at the ends.
    auto select = [this](int which) {
        return [this, which] {
            const game::GameCollection& games = flow_->Game().Games;
            const int index = which == 0   ? 0
                              : which == 1 ? games.Index() - 1
                              : which == 2 ? games.Index() + 1
                                           : games.Count() - 1;
            games_->SelectGame(index);
        };
    };
    add(ItemCommand(gameMenu, "&First Game", "FirstGame1", "Ctrl+Home", select(0)))
        .EnabledWhen(notFirst);
    add(ItemCommand(gameMenu, "P&revious Game", "PreviousGame1", "Ctrl+PgUp", select(1)))
        .EnabledWhen(notFirst);
    add(ItemCommand(gameMenu, "Ne&xt Game", "NextGame1", "Ctrl+PgDown", select(2)))
        .EnabledWhen(notLast);
    add(ItemCommand(gameMenu, "&Last Game", "LastGame1", "Ctrl+End", select(3)))
        .EnabledWhen(notLast);
    add(SeparatorIn(gameMenu));
    document(ItemCommand(gameMenu, "Export Game To Clipboard", "ExportGameToClipboard1", "",
                         [this] { games_->ExportGame(); }));
    document(ItemCommand(gameMenu, "Export Position To Clipboard", "ExportPositionToClipboard1", "",
                         [this] { games_->ExportPosition(); }));
    add(ItemCommand(gameMenu, "Import Game From Clipboard", "ImportGameFromClipboard1", "",
                    [this] { games_->ImportGame(); }));
    add(ItemCommand(gameMenu, "Import Position From Clipboard", "ImportPositionFromClipboard1", "",
                    [this] { games_->ImportPosition(); }));
    add(SeparatorIn(gameMenu));
    // The setting keeps the choice and the function hands it to the turn flow, which has a field
    // of its own for it. The function runs only when the mark changes, so the starting value does
    // not reach the turn flow from here.
    add(SwitchCommand(gameMenu, "Automatic New Game", "AutomaticNewGame1",
                      &settings_.Game.AutomaticNewGame,
                      [this](bool on) { flow_->AutomaticNewGame = on; }));
    add(SwitchCommand(gameMenu, "Save Before New Game", "BeforeNewGame1",
                      &settings_.Game.BeforeNewGame,
                      [this](bool on) { flow_->SaveBeforeNewGame = on; }));

    // ---- Moves ----
    const QString moves = "Moves1";
    add(MenuCommand({}, "&Moves", moves));
    // A relative step counts from the current ply: -2 at ply 7 leads to 5, and at ply 1 the result
    // -1 is raised to 0. The absolute form uses step only as a flag: 0 means the start, anything
    // else means 1 << 30, a ply beyond any real game, so GoToPly is left to stop at the last move.
    auto go = [this](int step, bool absolute) {
        return [this, step, absolute] {
            if (!flow_->HasGame()) return;
            const int current = flow_->Game().CurrentPly();
            const int target = absolute ? (step == 0 ? 0 : 1 << 30) : current + step;
            flow_->GoToPly(std::max(0, target));
        };
    };
    document(ItemCommand(moves, "First Move", "FirstMove1", "Ctrl+Up", go(0, true)))
        .OnPanel(20, QStyle::SP_MediaSkipBackward);
    document(ItemCommand(moves, "Last Move", "LastMove1", "Ctrl+Down", go(1, true)))
        .OnPanel(23, QStyle::SP_MediaSkipForward);
    document(ItemCommand(moves, "Back Move", "BackMove1", "Ctrl+B", go(-1, false)))
        .OnPanel(21, QStyle::SP_MediaSeekBackward);
    document(ItemCommand(moves, "Forward Move", "ForwardMove1", "Ctrl+F", go(1, false)))
        .OnPanel(22, QStyle::SP_MediaSeekForward);
    document(ItemCommand(moves, "Back 2 Moves", "Back2Moves1", "", go(-2, false)));
    document(ItemCommand(moves, "Forward 2 Moves", "Forward2Moves1", "", go(2, false)));
    document(ItemCommand(moves, "Go to Move...", "GotoMove1", "Ctrl+G",
                         [this] { games_->GoToMoveNumber(); }));
    document(ItemCommand(moves, "Find Move...", "FindMove1", "", [this] { games_->FindMove(); }));
    // Checked while the moves are replayed.
    Command replay = ItemCommand(moves, "Replay Moves...", "ReplayMoves1", "",
                                 [this] { games_->ReplayMoves(); });
    // This gives a plain item a mark without making it a switch, so no setting is written. A click
    // flips the mark by itself; the enabling pass then puts it right from the engine mode, where 3
    // means that moves are being replayed.
    replay.Checkable = true;
    document(std::move(replay))
        .CheckedWhen([mode]() -> std::optional<bool> { return mode() == 3; })
        .OnPanel(24, QStyle::SP_MediaPlay);
    add(SeparatorIn(moves));
    add(MenuCommand(moves, "Promote To", "PromoteTo1"));
    static const char* const pieces[5] = {"Queen", "Rook", "Bishop", "Knight", "Ask"};
    for (int tag = 0; tag < 5; ++tag) {
        // The reference is used for the "Ask" entry below before the next add. The tag is the
        // position in the pieces array, and the starting mark stands on tag 0, the queen.
        Command& piece =
            add(ChoiceCommand("PromoteTo1", "PromoteTo", pieces[tag], "", tag == 0, [this, tag] {
                promoteTo_ = tag;
                // The choice is kept in the window and also given to the current game, which has
                // its own copy.
                flow_->Game().PromoteTo = tag;
            }));
        // The board always promotes to the chosen piece: it never asks.
        if (tag == 4) piece.Enabled(Enabling::Never);
    }
    document(
        ItemCommand(moves, "Enter Moves...", "EnterMoves1", "", [this] { games_->EnterMoves(); }));
    // The null move is played through the turn flow like any other move, once the engine is idle.
    document(ItemCommand(moves, "Insert Nullmove", "InsertNullmove1", "Ctrl+Alt+0", [this] {
        flow_->WhenIdle([this] { flow_->PlayMove(game::NullMove, false); });
    }));
    add(SeparatorIn(moves));
    // Resigning and offering a draw stay possible while the engine thinks, but not in mode 3, the
    // mode that marks the replay item above.
    auto notReplaying = [hasGame, mode] { return hasGame() && mode() != 3; };
    add(ItemCommand(moves, "Resign", "Resign1", "Ctrl+0", [this] { flow_->Resign(); }))
        .EnabledWhen(notReplaying)
        .OnPanel(41, QStyle::SP_DialogCancelButton);
    add(ItemCommand(moves, "Offer Draw", "OfferDraw1", "Ctrl+D", [this] { flow_->OfferDraw(); }))
        .EnabledWhen(notReplaying)
        .OnPanel(40, QStyle::SP_DialogNoButton);
    add(SeparatorIn(moves));
    add(MenuCommand(moves, "Mark", "Mark"));
    for (int mark = 0; mark < game::AnnotationCount; ++mark) {
        QString caption = Q(game::AnnotationText(mark));
        // In a menu caption a single & underlines the next letter and vanishes; doubled, it shows
        // as itself.
        caption.replace('&', "&&");
        document(ChoiceCommand("Mark", "Mark", caption, "Mark" + QString::number(mark), false,
                               [this, mark] {
                                   // Only a true result marks the document as modified and has the
                                   // Game Moves window drawn anew. The number in the item's name,
                                   // such as "Mark3", is the same mark number that is passed here.
                                   if (flow_->Game().SetMarkOnCurrentMove(mark)) {
                                       DocumentModified();
                                       flow_->Slots().RequestRefresh(ReportSlots::GameMoves);
                                   }
                               }));
    }
    // One wrapper for the edits of the whole game: it takes the member function to run and the
    // report slot that shows its result. A click without a game does nothing; otherwise the edit
    // waits until the engine is idle.
    auto edit = [this](void (game::CurrentGame::*operation)(), int slot) {
        return [this, operation, slot] {
            if (!flow_->HasGame()) return;
            flow_->WhenIdle([this, operation, slot] {
                (flow_->Game().*operation)();
                // The steps after the edit keep this order, so the refreshed report and the menu
                // rules see the game as it is now. The menus need it because an edit can change
                // what they allow.
                DocumentModified();
                flow_->Slots().RequestRefresh(slot);
                MenusChanged();
            });
        };
    };
    using game::CurrentGame;
    document(ItemCommand(moves, "Set Variantion As Main", "SetVariantionAsMain1", "",
                         edit(&CurrentGame::SetVariationAsMain, ReportSlots::GameMoves)));
    // "Delete1" is already the name of the item in the File menu.
    const QString del = "Delete2";
    add(MenuCommand(moves, "Delete", del));
    // Comments are shown in their own report, so this edit refreshes the Comment slot, while the
    // other deletions refresh the Game Moves slot.
    document(ItemCommand(del, "Delete All Comments", "DeleteAllComments1", "",
                         edit(&CurrentGame::DeleteAllComments, ReportSlots::Comment)));
    document(ItemCommand(del, "Delete All Marks", "DeleteAllMarks1", "",
                         edit(&CurrentGame::DeleteAllMarks, ReportSlots::GameMoves)));
    document(ItemCommand(del, "Delete All Move Time", "DeleteAllMoveTime1", "",
                         edit(&CurrentGame::DeleteAllMoveTime, ReportSlots::GameMoves)));
    document(ItemCommand(del, "Delete All Analysis", "DeleteAllAnalysis1", "",
                         edit(&CurrentGame::DeleteAllAnalysis, ReportSlots::GameMoves)));
    add(SeparatorIn(del));
    document(ItemCommand(del, "Delete Remaining Moves", "DeleteRemainingMoves1", "",
                         edit(&CurrentGame::DeleteRemainingMoves, ReportSlots::GameMoves)));
    document(ItemCommand(del, "Delete Previous Moves", "DeletePreviousMoves1", "",
                         edit(&CurrentGame::DeletePreviousMoves, ReportSlots::GameMoves)));
    document(ItemCommand(del, "Delete Variantion", "DeleteVariantion1", "",
                         edit(&CurrentGame::DeleteVariation, ReportSlots::GameMoves)));
    const QString notation = "Notation1";
    add(MenuCommand(moves, "Notation", notation));
    // The array is static because the click handlers read it for the status line after this
    // function has returned.
    static const char* const styles[5] = {"Automatic", "Chess", "Shogi", "Checkers", "Technical"};
    // The position in the array is the number stored in the settings, so a style put in the middle
    // would change the meaning of numbers already saved. The item names add a suffix: "Chess"
    // becomes "ChessNotation1".
    for (int style = 0; style < 5; ++style) {
        add(ChoiceCommand(notation, "Notation", styles[style], QString(styles[style]) + "Notation1",
                          style == settings_.Moves.Notation, [this, style] {
                              settings_.Moves.Notation = static_cast<uint8_t>(style);
                              ShowStatus(std::string(styles[style]) + " notation");
                              flow_->RefreshViews();
                          }));
    }
    add(SeparatorIn(notation));
    // Makes a handler that ignores the new state: the switch has already written it to the
    // setting, and the views read it from there when they are drawn again.
    auto views = [this] { return [this](bool) { flow_->RefreshViews(); }; };
    add(SwitchCommand(notation, "Short", "Short1", &settings_.Moves.Short, views()));
    add(SwitchCommand(notation, "Figurine", "Figurine1", &settings_.Moves.Figurine, views()));
    add(SeparatorIn(moves));
    // Narrower than views: only the Game Moves slot is refreshed, since these switches change
    // nothing but that window.
    auto movesView = [this] {
        return [this](bool) { flow_->Slots().RequestRefresh(ReportSlots::GameMoves); };
    };
    add(SwitchCommand(moves, "View Wide Variants", "WideVariants1", &settings_.Moves.WideVariants,
                      movesView()));
    add(SwitchCommand(moves, "View Evaluation Profile", "EvaluationProfile1",
                      &settings_.Moves.EvaluationProfile, movesView()));
    add(SwitchCommand(moves, "View Time / Move", "TimeMove1", &settings_.Moves.TimeMove,
                      movesView()));

    // ---- Clock ----
    const QString clock = "Clock2";
    add(MenuCommand({}, "&Clock", clock));
    // A negative number restarts the clock; any other is passed on as the clock state, here 0 to
    // stop, 2 to pause and 3 to start. The menus are told afterwards, because no other step here
    // renews their states.
    auto state = [this](int s) {
        return [this, s] {
            if (!flow_->HasGame()) return;
            if (s < 0) {
                flow_->Clock().Restart();
            } else {
                flow_->Clock().SetClockState(static_cast<uint8_t>(s));
            }
            MenusChanged();
        };
    };
    document(ItemCommand(clock, "Stop Clock", "StopClock1", "Ctrl+[", state(0)));
    document(ItemCommand(clock, "Pause Clock", "PauseClock1", "", state(2)));
    document(ItemCommand(clock, "Start Clock", "StartClock1", "Ctrl+]", state(3)));
    document(ItemCommand(clock, "Restart Clock", "RestartClock1", "", state(-1)));
    add(SeparatorIn(clock));
    document(ItemCommand(clock, "Player 1 Clock...", "Player1Clock1", "",
                         [this] { levels_->SetPlayerClock(0); }));
    document(ItemCommand(clock, "Player 2 Clock...", "Player2Clock1", "",
                         [this] { levels_->SetPlayerClock(1); }));
    document(ItemCommand(clock, "Set Move Time...", "SetMoveTime1", "",
                         [this] { levels_->SetMoveTime(); }));
    add(SeparatorIn(clock));
    // One handler serves all four switches: it copies every one of their settings to the running
    // clock, whichever was clicked, and then refreshes the slots that show them. A further clock
    // switch needs its own line here, or the clock keeps its old value.
    auto clockView = [this] {
        return [this](bool) {
            game::ClockDisplay& c = flow_->Clock().Settings;
            c.AutoFlag = settings_.Clock.AutoFlag;
            c.DisplayRemainTime = settings_.Clock.RemainTime;
            c.Analog = settings_.Clock.Analog;
            c.TimeStrategy = settings_.Clock.TimeStrategy;
            for (int slot : {18, 19, 20, 21, 22})
                flow_->Slots().RequestRefresh(slot);
        };
    };
    add(SwitchCommand(clock, "Auto Flag", "AutoFlag1", &settings_.Clock.AutoFlag, clockView()));
    add(SwitchCommand(clock, "Display Remain Time", "RemainTime1", &settings_.Clock.RemainTime,
                      clockView()));
    add(SwitchCommand(clock, "Display Analog / Digital", "Analog1", &settings_.Clock.Analog,
                      clockView()));
    add(SwitchCommand(clock, "Time Strategy", "_TimeStrategy1", &settings_.Clock.TimeStrategy,
                      clockView()));
    add(MenuCommand(clock, "|- Precision", "Precision1"));
    static const char* const digits[4] = {"No Digit", "1 Digit", "2 Digits", "3 Digits"};
    for (int d = 0; d < 4; ++d) {
        // The loop number is both the digit count and the stored value, so the captions must stay
        // in the order 0 to 3. The settings keep the value, and the running clock gets it
        // separately because it works from its own copy.
        add(ChoiceCommand("Precision1", "Precision", digits[d], "", d == settings_.Clock.Precision,
                          [this, d] {
                              settings_.Clock.Precision = static_cast<uint8_t>(d);
                              flow_->Clock().Settings.Precision = d;
                              for (int slot : {18, 19, 20, 21})
                                  flow_->Slots().RequestRefresh(slot);
                          }));
    }

    // ---- Levels ----
    const QString levels = "Levels1";
    add(MenuCommand({}, "&Levels", levels));
    static const char* const which[3] = {"Common Levels", "Player 1 Levels", "Player 2 Levels"};
    for (int i = 0; i < 3; ++i) {
        // Common levels, or the player whose levels are edited.
        auto shown = [this, i](const game::TGame& g) {
            // Entry 0 is marked while the game has common levels. Otherwise the edited index
            // decides: 1 makes both sides of the comparison true for entry 2, and any other index
            // marks entry 1. So just one of the three is marked for an open game.
            if (i == 0) return !g.PlayerLevels;
            return g.PlayerLevels && (levels_->EditedIndex() == 1) == (i == 2);
        };
        document(ChoiceCommand(levels, "LevelsOf", which[i], "", i == 0, [this, i] {
            // Entries 0, 1 and 2 become the edited indexes 2, 0 and 1: the players count from 0
            // and the common levels come last. The index is set before Changed runs, so that call
            // already finds the new choice.
            levels_->SetEditedIndex(i == 0 ? 2 : i - 1);
            if (flow_->HasGame()) {
                // Whether the players have levels of their own belongs to the game, so it is
                // written only when one is open.
                flow_->Game().Game().PlayerLevels = i != 0;
                levels_->Changed();
            }
        })).CheckedWhen(ofGame(shown));
    }
    add(SeparatorIn(levels));
    document(ItemCommand(levels, "Levels...", "Levels2", "", [this] { levels_->ShowWindow(0); }));
    namespace LevelType = engine::LevelType;
    const std::pair<const char*, int> types[8] = {
        {"Infinite", LevelType::Infinite},        {"Fixed Depth...", LevelType::FixedDepth},
        {"Shortest Win", LevelType::ShortestWin}, {"Win In...", LevelType::WinIn},
        {"Minimal Nodes...", LevelType::Minimal}, {"Hourglass...", LevelType::Hourglass},
        {"Time / Move...", LevelType::Average},   {"Time / Game...", LevelType::TimeControl}};
    // The names are left empty and come from the captions: "Win In..." becomes "WinIn1". Each
    // handler holds its own copy of the type, because the array is gone by the time of the click.
    for (const auto& [caption, type] : types) {
        const QString shortcut = type == LevelType::WinIn     ? "Ctrl+W"
                                 : type == LevelType::Minimal ? "Ctrl+P"
                                                              : "";
        document(
            ItemCommand(levels, caption, "", shortcut, [this, type] { levels_->SetLevel(type); }));
    }
    // Opens the same window as "Levels..." above, but passes the time control type instead of 0.
    document(ItemCommand(levels, "Time Controls...", "TimeControls1", "",
                         [this] { levels_->ShowWindow(LevelType::TimeControl); }));
    // This item and the next share one function; false stands for the free time and true for the
    // incremental time.
    document(ItemCommand(levels, "Set Free Time...", "SetFreeTime1", "",
                         [this] { levels_->SetTimes(false); }));
    document(ItemCommand(levels, "Set Incremental Time...", "SetIncrementalTime1", "",
                         [this] { levels_->SetTimes(true); }));
    add(MenuCommand(levels, "Template", "Template1"));
    const auto& all = engine::LevelTemplates();
    // The template's index serves three times: for its text, in the item's name ("LevelX0" is the
    // first) and as the argument at the click. Reordering the templates therefore moves the names
    // as well.
    for (int i = 0; i < engine::LevelTemplateCount; ++i) {
        document(ChoiceCommand(
            "Template1", "Template", Q(engine::LevelTemplateText(all[static_cast<size_t>(i)])),
            "LevelX" + QString::number(i), false, [this, i] { levels_->SetTemplate(i); }));
    }

    // ---- Analysis ----
    const QString analysis = "Analysis1";
    add(MenuCommand({}, "&Analysis", analysis));
    // The rule asks only for a mode other than 0, not for a game, so this item also stops whatever
    // else holds the engine in such a mode.
    add(ItemCommand(analysis, "Stop Analysis", "StopAnalysis1", "Esc",
                    [this] { flow_->StopAnalysis(); }))
        .EnabledWhen([mode] { return mode() != 0; })
        .OnPanel(32, QStyle::SP_MediaStop);
    // The argument is the only difference between the two analysis items: 0 leaves the position as
    // it is and 1 plays the move that was found.
    document(ItemCommand(analysis, "Analyse, No Move", "AnalyseNoMove1", "Ctrl+T", [this] {
        flow_->Analyse(0);
    })).OnPanel(30, QStyle::SP_FileDialogContentsView);
    // With no setting behind it, this switch changes only the turn flow; nothing is written to the
    // settings here.
    add(SwitchCommand(analysis, "|- Automatic Analysis", "AutomaticAnalysis1", nullptr,
                      [this](bool on) { flow_->AutomaticAnalysis = on; }));
    document(ItemCommand(analysis, "Analyse, Do Move", "AnalyseDoMove1", "Ctrl+Alt+T", [this] {
        flow_->Analyse(1);
    })).OnPanel(31, QStyle::SP_ArrowForward);
    document(ItemCommand(analysis, "Analyse Next, No Move", "AnalyseNextNoMove1", "Ctrl+Z",
                         [this] { flow_->AnalyseNext(0); }));
    document(ItemCommand(analysis, "Analyse Next, Do Move", "AnalyseNextDoMove1", "Ctrl+Alt+Z",
                         [this] { flow_->AnalyseNext(1); }));
    // Besides a game this needs mode 0, so it cannot start on top of an analysis or a replay.
    add(ItemCommand(analysis, "Game Analysis", "GameAnalysis1", "", [this] {
        flow_->GameAnalysis();
    })).EnabledWhen([hasGame, mode] { return hasGame() && mode() == 0; });
    add(SeparatorIn(analysis));
    document(ItemCommand(analysis, "Next Analysis Line", "NextAnalysisLine1", "",
                         [this] { games_->StepAnalysisLine(1); }));
    document(ItemCommand(analysis, "Previous Analysis Line", "PreviousAnalysisLine1", "",
                         [this] { games_->StepAnalysisLine(-1); }));
    add(SeparatorIn(analysis));
    document(ItemCommand(analysis, "Open Analysis...", "OpenAnalysis1", "",
                         [this] { games_->OpenAnalysis(); }));
    document(ItemCommand(analysis, "Clear Analysis", "ClearAnalysis1", "", [this] {
        // The lines are emptied only when the engine is idle, so a running search is not left
        // writing into them. The refresh follows inside the same function; asked for outside, it
        // could come before the reset and show the old lines.
        flow_->WhenIdle([this] {
            flow_->Lines().Reset();
            for (int slot : {0, 1, 15})
                flow_->Slots().RequestRefresh(slot);
        });
    }));
    document(ItemCommand(analysis, "Save Analysis", "SaveAnalysis1", "",
                         [this] { games_->SaveAnalysis(false); }));
    document(ItemCommand(analysis, "Save Analysis As...", "SaveAnalysisAs1", "",
                         [this] { games_->SaveAnalysis(true); }));
    add(SwitchCommand(analysis, "Enable Analysis Autosave", "AnalysisSave1",
                      &settings_.Analysis.AnalysisSave,
                      [this](bool on) { flow_->Lines().AutosaveEnabled = on; }));
    add(ItemCommand(analysis, "|- Analysis Autosave Time...", "AnalysisAutosaveTime1", "", [this] {
        // The limits are in milliseconds: 359999999 is one millisecond short of 100 hours
        // (360000000). It fits in the int32_t of the setting, so the cast below loses nothing.
        const auto ms = ask_->AskTime("Save Analysis Period", settings_.Analysis.SaveAnalysisTime,
                                      0, 359999999, 0);
        // Without an answer, both the setting and the running autosave keep their old period.
        if (!ms) return;
        settings_.Analysis.SaveAnalysisTime = static_cast<int32_t>(*ms);
        flow_->Lines().AutosaveMs = static_cast<uint64_t>(*ms);
    }));
    add(SeparatorIn(analysis));
    // The analysis window may not have been made yet, hence the test. When it exists, its lines
    // are rebuilt first, so the refreshed slots show them in the new form.
    auto report = [this] {
        return [this](bool) {
            if (windows_.Analysis) windows_.Analysis->RebuildLines();
            for (int slot : {0, 1, 10, 14, 15})
                flow_->Slots().RequestRefresh(slot);
        };
    };
    add(SwitchCommand(analysis, "View Nodes / Time", "NodesTime1", &settings_.Analysis.NodesTime,
                      report()));
    add(SwitchCommand(analysis, "View Score For First Player", "ScoreForFirstPlayer1",
                      &settings_.Analysis.ScoreForFirstPlayer, report()));
    add(SwitchCommand(analysis, "View Game ECO", "GameECO1", &settings_.Book.GameECO, report()));
    add(SwitchCommand(analysis, "View Actual ECO", "ECO1", &settings_.Book.ECO, report()));
    // The text is built at the click, from the book as it stands then.
    add(ItemCommand(analysis, "ECO Positions...", "ECOPositions1", "",
                    [this] { ShowInformation(flow_->Session().Book.EcoPositionsText()); }));

    // ---- Engine ----
    const QString engineMenu = "Engine1";
    add(MenuCommand({}, "&Engine", engineMenu));
    // The function passes the new state on to the turn flow, which decides by its own copy, and
    // tells the user through the status line.
    add(SwitchCommand(engineMenu, "Program Resign", "ProgramResign1",
                      &settings_.Engine.ProgramResign, [this](bool on) {
                          flow_->ProgramResign = on;
                          ShowStatus(on ? "Program can resign" : "Program can not resign");
                      }));
    add(SwitchCommand(engineMenu, "Program Offer Draw", "ProgramOfferDraw1",
                      &settings_.Engine.ProgramOfferDraw, [this](bool on) {
                          flow_->ProgramOfferDraw = on;
                          ShowStatus(on ? "Program can offer a draw"
                                        : "Program can not offer a draw");
                      }));
    add(ItemCommand(engineMenu, "|- Resign Score...", "ResignScore1", "", [this] {
        const auto value =
            ask_->AskInteger("Resign Score", "Resign Score", flow_->ResignScore, -32767, 26);
        // The test asks whether there was an answer, not whether it is nonzero, so 0 can be
        // entered. One assignment sets the stored value and the turn flow's copy, which keeps the
        // two equal.
        if (value) flow_->ResignScore = settings_.Engine.ResignScore = static_cast<int>(*value);
    }));
    add(SeparatorIn(engineMenu));
    // Each row ties a caption and an item name to an engine option. The option constants also
    // serve as indexes into EngineOptions() below, so they must match the order of that list.
    const std::tuple<const char*, const char*, int> options[] = {
        {"Aspiration Window", "AspirationWindow1", engine::OptAspirationWindow},
        {"Book Accept...", "BookAccept1", engine::OptBookAccept},
        {"Book File...", "BookFile1", engine::OptBookFile},
        {"|- Draw Score...", "DrawScore1", engine::OptDrawScore},
        {"Futility Pruning", "FutilityPruning1", engine::OptFutilityPruning},
        {"Use Book", "UseBook1", engine::OptOwnBook},
        {"Multi Ponder Variantions...", "MultiPonderVariantions1", engine::OptMultiPV},
        {"Null-move Forward Pruning", "NullmoveForwardPruning1", engine::OptNullMovePruning},
        {"Ponder", "Ponder1", engine::OptPonder},
        {"Random Play", "RandomPlay1", engine::OptRandomPlay},
        {"|- Random Value...", "RandomValue1", engine::OptRandomValue},
        {"Selectivity...", "Selectivity1", engine::OptSelectivity},
        {"Style Material-Position...", "StyleMaterialPosition1", engine::OptStyleMaterial},
        {"Style Pasive-Active...", "StylePasiveActive1", engine::OptStyleActive},
    };
    for (const auto& [caption, name, option] : options) {
        const int o = option;
        // The extra fields are set through the reference right after the add, while it is still
        // valid. All options share one handler, which gets the option's number; only options of
        // the check kind receive a mark.
        Command& item =
            add(ItemCommand(engineMenu, caption, name, "", [this, o] { engine_->OptionItem(o); }));
        item.EngineOption = o;
        // The mark of a check option shows the option's value.
        item.Checkable = engine::EngineOptions()[o].Kind == engine::OptionCheck;
    }
    add(ItemCommand(engineMenu, "Engine Parameters...", "EngineParameters1", "",
                    [this] { engine_->ShowParameters(); }));
    add(SeparatorIn(engineMenu));
    // Closed while an engine runs, so the list of engines cannot be changed under it.
    add(ItemCommand(engineMenu, "E&ngines...", "Engines1", "", [this] {
        engine_->ShowEngines();
    })).EnabledWhen([this] { return !flow_->EngineRunning(); });
    add(ItemCommand(engineMenu, "Anal&ysis Engine...", "AnalysisEngine1", "",
                    [this] { engine_->ChooseAnalysisEngine(); }));
    add(ItemCommand(engineMenu, "Engine &Log", "EngineLog1", "", [this] { engine_->ShowLog(); }));
    add(SeparatorIn(engineMenu));
    // The setting changes at the click, but the table itself only when the engine is idle, so a
    // search never loses the table it is using. The new state is captured, while the number of
    // positions is read at the moment of the change.
    add(SwitchCommand(engineMenu, "Use Hash Table", "HashTable1", &settings_.Engine.HashTable,
                      [this](bool on) {
                          flow_->WhenIdle([this, on] {
                              flow_->Session().Table.SetEnabled(on, settings_.Engine.HashPositions);
                          });
                      }));
    add(ItemCommand(engineMenu, "|- Hash Table Positions...", "HashTablePositions1", "Ctrl+H",
                    [this] { engine_->AskHashPositions(); }));
    // Clearing waits for the engine to be idle, like the other actions on the table itself; only
    // the question about its size above is started at once.
    add(ItemCommand(engineMenu, "|- Clear Hash Table", "ClearHashTable1", "",
                    idle([this] { flow_->Session().Table.ClearHash(); })));
    add(ItemCommand(engineMenu, "|- Refresh Hash Table", "RefreshHashTable1", "",
                    idle([this] { flow_->Session().Table.RefreshHash(); })));
    add(ItemCommand(engineMenu, "|- Free Hash Table", "FreeHashTable1", "", idle([this] {
                        flow_->Session().Table.UpdateHashMemoryLimit();
                        flow_->Session().Table.AllocateHash(0);
                    })));
    add(SeparatorIn(engineMenu));
    add(MenuCommand(engineMenu, "Others", "Others1"));
    // Shared by the two thread rows below. The position of a name in its list is the value that is
    // stored, so the order counts.
    const QStringList threadLevels = {"Idle",         "Lowest",  "Below Normal", "Normal",
                                      "Above Normal", "Highest", "Time Critical"};
    // The rows hold addresses of fields in the engine part, which the choices write directly. That
    // part must therefore exist before the table is made and live as long as its menus.
    const std::tuple<const char*, const char*, int*, QStringList> priorities[3] = {
        {"Process Priority",
         "PriorityProcess",
         &engine_->ProcessPriority,
         {"Idle", "Normal", "High", "Real Time"}},
        {"MainThread Priority", "PriorityMainThread", &engine_->MainThreadPriority, threadLevels},
        {"Engine Thread Priority", "PriorityEngineThread", &engine_->EngineThreadPriority,
         threadLevels},
    };
    for (const auto& [caption, group, value, names] : priorities) {
        Command& sub = add(MenuCommand("Others1", caption, ""));
        // The menu builder registers a menu under Name alone, so the derived name has to be stored
        // here: "Process Priority" becomes "ProcessPriority1". Without it the choices would not
        // find their parent.
        sub.Name = sub.ComponentName();
        for (int i = 0; i < names.size(); ++i) {
            // The handler keeps a copy of the pointer, not of the row, which ends with this
            // function; the field it points to belongs to the engine part.
            int* setting = value;
            add(ChoiceCommand(sub.Name, group, names[i], QString(group) + QString::number(i),
                              *value == i, [this, setting, i] {
                                  *setting = i;
                                  // Takes no argument, so the chosen value must already be in its
                                  // field when this runs.
                                  engine_->ApplyPriorities();
                              }));
        }
    }
    // Needs a game and an engine that is not running, since another search would share the
    // processor and falsify the measured speed.
    add(ItemCommand(engineMenu, "Calculate Speed Mark...", "CalculateSpeedMark1", "", [this] {
        engine_->CalculateSpeedMark();
    })).EnabledWhen([this] { return flow_->HasGame() && !flow_->EngineRunning(); });

    // ---- Board ----
    const QString board = "Board1";
    add(MenuCommand({}, "&Board", board));
    // The two status texts are kept as views, so callers must pass string literals or other text
    // that outlives the menu. Left out, they are empty and the status line is not touched.
    auto boardView = [this](std::string_view on = {}, std::string_view off = {}) {
        return [this, on, off](bool checked) {
            // Copied at every change of a board switch, although only One Click Move alters it;
            // for the others it writes the same value again. This lets one handler serve them all.
            flow_->Game().OneClickMove = settings_.Board.OneClickMove;
            if (!on.empty()) ShowStatus(checked ? on : off);
            BoardsChanged();
        };
    };
    add(ItemCommand(board, "Rotate 180\u00B0", "Rotate1801", "Ctrl+R", [this] {
        // The setting counts quarter turns from 0 to 3. Half a turn adds 2, and the remainder
        // keeps it in range: from 3, (3 + 2) % 4 gives 1. Two clicks lead back to the start.
        settings_.Board.Rotated = static_cast<uint8_t>((settings_.Board.Rotated + 2) % 4);
        BoardsChanged();
    })).OnPanel(50, QStyle::SP_BrowserReload);
    add(ItemCommand(
        board, "Rotate 90\u00B0 Clockwise", "Rotate90Clockwise1", "Ctrl+Shift+R", [this] {
            // A quarter turn adds 1, and from 3 the remainder leads back to 0.
            settings_.Board.Rotated = static_cast<uint8_t>((settings_.Board.Rotated + 1) % 4);
            BoardsChanged();
        }));
    add(SeparatorIn(board));
    add(SwitchCommand(board, "View Captured Pieces", "CapturedPieces1",
                      &settings_.Board.CapturedPieces, boardView()));
    add(SwitchCommand(board, "View Side To Move", "SideToMove1", &settings_.Board.SideToMove,
                      boardView()));
    add(SwitchCommand(board, "View Coordinates", "Coordinates1", &settings_.Board.Coordinates,
                      boardView()));
    add(SwitchCommand(board, "View All Enabled Squares", "ViewAllEnabledSquares1",
                      &settings_.Board.ViewAllEnabledSquares, boardView()));
    add(SwitchCommand(board, "View Enabled Squares", "EnabledSquares1",
                      &settings_.Board.EnabledSquares, boardView()));
    add(SwitchCommand(board, "View Active Square", "ActiveSquare1", &settings_.Board.ActiveSquare,
                      boardView()));
    add(MenuCommand(board, "Mouse Cursor", "MouseCursor1"));
    const std::pair<const char*, int> cursors[3] = {{"Hand", -21}, {"Arrow", 0}, {"Cross", -3}};
    // The number in each pair is what the settings store, and the item name is built from the
    // caption, as in "CursorHand1". If the settings hold some other number, none of the three
    // starts with a mark.
    for (const auto& [caption, value] : cursors) {
        const int v = value;
        add(ChoiceCommand("MouseCursor1", "MouseCursor", caption, "Cursor" + QString(caption) + "1",
                          settings_.Board.MouseCursor == v,
                          [this, v] { settings_.Board.MouseCursor = v; }));
    }
    add(SwitchCommand(board, "One Click Move", "OneClickMove1", &settings_.Board.OneClickMove,
                      boardView()));
    // The only board switch that passes texts, so it alone reports its new state in the status
    // line.
    add(SwitchCommand(board, "Slide Pieces", "SlidePieces1", &settings_.Board.SlidePieces,
                      boardView("Sliding pieces", "Jumping pieces")));
    add(ItemCommand(board, "|- Slide Time...", "SlideTime1", "", [this] {
        // Asked in milliseconds, from none to one minute. The upper limit keeps the value well
        // inside the int32_t of the setting, and without an answer the old time stays.
        const auto ms = ask_->AskTime("Slide Time", settings_.Board.SlideTime, 0, 60000, 0);
        if (ms) settings_.Board.SlideTime = static_cast<int32_t>(*ms);
    }));
    add(SeparatorIn(board));
    add(ItemCommand(board, "Design...", "Design1", "",
                    [this] { pictureCommands_->ShowBoardDesign(); }));
    add(ItemCommand(board, "Player 1 Visible...", "Player1Visible1", "",
                    [this] { pictureCommands_->AskVisibility(0); }));
    add(ItemCommand(board, "Player 2 Visible...", "Player2Visible1", "",
                    [this] { pictureCommands_->AskVisibility(1); }));
    // Copying and saving the picture need an open game, whereas the design and visibility items
    // above can be used without one.
    document(ItemCommand(board, "Copy Graphics Content", "CopyGraphicsContent1", "",
                         [this] { pictureCommands_->CopyGraphics(); }));
    document(ItemCommand(board, "Save Graphics Content As...", "SaveGraphicsContentAs1", "",
                         [this] { pictureCommands_->SaveGraphics(); }));
    add(SeparatorIn(board));
    add(ItemCommand(board, "Sounds...", "Sounds1", "", [this] { dialogs_->ShowSounds(); }));

    // ---- View ----
    const QString view = "View1";
    add(MenuCommand({}, "&View", view));
    add(SwitchCommand(view, "Logo", "Logo1", &settings_.View.Logo,
                      [this](bool on) { dialogs_->ShowLogo(on); }));
    add(SeparatorIn(view));
    // The rows must stand in the order of ToolId, because the row number is turned into the
    // window's id below. A row too few would still compile and leave an entry with null pointers
    // at the end.
    const std::tuple<const char*, const char*, bool*> windows[ToolCount] = {
        {"Games", "Ctrl+Alt+G", &settings_.View.PGN},
        {"Game Info", "Ctrl+I", &settings_.View.Information},
        {"Game Moves", "", &settings_.View.Moves},
        {"Move List", "Ctrl+E", &settings_.View.List},
        {"Position Setup", "", &settings_.View.PositionSetup},
        {"Clock", "", &settings_.View.Clock},
        {"Board", "", &settings_.View.Board},
        {"Analysis Board", "", &settings_.View.AnalysisBoard},
        {"Analysis", "", &settings_.View.Analysis},
        {"Comment", "", &settings_.View.Comment},
    };
    for (int i = 0; i < ToolCount; ++i) {
        const ToolId id = ToolId(i);
        const auto& [caption, shortcut, setting] = windows[i];
        // A window that does not exist yet cannot be shown.
        add(SwitchCommand(
                view, caption, ViewItemName(id), setting,
                [this, id](bool on) {
                    // Acts only when the window's state differs from the mark. When the mark
                    // merely follows a window that has already been shown or closed, SetVisible is
                    // not called a second time.
                    if (tools_->Available(id) && tools_->IsVisible(id) != on)
                        tools_->SetVisible(id, on);
                },
                shortcut))
            .EnabledWhen([this, id] { return tools_->Available(id); });
    }
    add(SeparatorIn(view));
    // The layout items below make sense only when there is a window to arrange, so one available
    // tool window is enough to enable them.
    auto anyTool = [this] {
        for (int i = 0; i < ToolCount; ++i)
            if (tools_->Available(ToolId(i))) return true;
        return false;
    };
    // This item and the next two differ only in the number of the view set: 0, 1 and 2, from the
    // fewest windows to the full set.
    add(ItemCommand(view, "Compact", "Compact1", "", [this] {
        ApplyViewSet(0);
    })).EnabledWhen(anyTool);
    add(ItemCommand(view, "Standard", "Standard1", "", [this] {
        ApplyViewSet(1);
    })).EnabledWhen(anyTool);
    add(ItemCommand(view, "Full", "Full1", "", [this] { ApplyViewSet(2); })).EnabledWhen(anyTool);
    add(ItemCommand(view, "Default Layout", "DefaultLayout1", "", [this] {
        DefaultLayout();
    })).EnabledWhen(anyTool);
    // Read from the settings; not switched while the program runs.
    add(SwitchCommand(view, "Free Windows", "FreeWindows1", &settings_.View.FreeWindows, {}))
        .Enabled(Enabling::Never);
    add(SeparatorIn(view));
    // The switch writes its setting, and the function gives the same state to the report slots,
    // which work from their own field.
    add(SwitchCommand(view, "Delay Screen", "DelayScreen1", &settings_.View.DelayScreen,
                      [this](bool on) {
                          flow_->Slots().DelayScreen = on;
                          ShowStatus(on ? "Delay screen is actived" : "Prompt screen is actived");
                      }));
    add(ItemCommand(view, "|- Delay Screen Time...", "DelayScreenTime1", "", [this] {
        const auto value = ask_->AskInteger("Delay Screen Time", "Delay Screen Time (ms)",
                                            flow_->Slots().DelayScreenTime, 0, 60000);
        // The lower limit of 0 in the question keeps a negative number out of this unsigned field,
        // where it would turn into a huge delay.
        if (value) flow_->Slots().DelayScreenTime = static_cast<uint32_t>(*value);
    }));
    add(SwitchCommand(view, "Delay Sound", "DelaySound1", &settings_.View.DelaySound,
                      [this](bool on) { flow_->DelaySound = on; }));
    add(ItemCommand(view, "Delay Sound Time...", "DelaySoundTime1", "", [this] {
        const auto value = ask_->AskInteger("Delay Sound Time", "Delay Sound Time (ms)",
                                            flow_->DelaySoundTime, 0, 60000);
        // As with the screen delay, the limits of 0 and 60000 make the cast to an unsigned number
        // lossless.
        if (value) flow_->DelaySoundTime = static_cast<uint32_t>(*value);
    }));

    // ---- Window: the open documents, listed as they change ----
    add(MenuCommand({}, "&Window", "Window1"));

    // ---- Help ----
    const QString help = "Help1";
    add(MenuCommand({}, "&Help", help));
    // Help files are looked for in the program's folder, not in the current one, so the item works
    // wherever the program was started.
    add(ItemCommand(help, "Help", "Help2", "F1",
                    [this] { dialogs_->OpenHelpFile(programDir_ / "Help.rtf"); }));
    add(ItemCommand(help, "Read Me", "ReadMe1", "",
                    [this] { dialogs_->OpenHelpFile(programDir_ / "ReadMe.htm"); }));
    add(MenuCommand(help, "Game Rules", "GameRules1"));
    // The loop turns the numbers 1 to 6 into game kinds. The same number appears in the item's
    // name and is compared with the game's kind further down.
    for (int kind = 1; kind <= 6; ++kind) {
        // The name is both the caption and the file name: a kind called "Chess" opens
        // "Rules/Chess.htm". Renaming a kind means renaming its rules file too.
        const QString name = Q(rules::KindName(rules::GameKind(kind)));
        add(ChoiceCommand(
                "GameRules1", "GameRules", name, "GameRule" + QString::number(kind), false,
                [this, name] {
                    dialogs_->OpenHelpFile(programDir_ / "Rules" / (name.toStdString() + ".htm"));
                }))
            // The rules of the game shown are marked.
            .CheckedWhen([this, kind]() -> std::optional<bool> {
                // The other kinds answer with no value instead of false: marking the right one is
                // enough, since the exclusive group clears the rest. Without a game none answers,
                // and the last mark stays.
                if (!flow_->HasGame() || static_cast<int>(flow_->Game().Game().Kind) != kind)
                    return std::nullopt;
                return true;
            });
    }
    add(SeparatorIn(help));
    add(ItemCommand(help, "Parameters Help...", "ParametersHelp1", "",
                    [this] { dialogs_->ShowParametersHelp(); }));
    add(ItemCommand(help, "Messages...", "Messages1", "", [this] { dialogs_->ShowMessages(); }));
    // The program has no web page yet: the item stays disabled and says so.
    Command& homepage = add(ItemCommand(help, "Homepage", "Homepage1", "", {}));
    // Enabled returns the command, which lets the status tip be set in the same statement. With an
    // empty run function and this rule, the item can never start anything.
    homepage.Enabled(Enabling::Never).StatusTip = "Tavlix has no web page yet";
    add(SeparatorIn(help));
    add(ItemCommand(help, "Generate Chess Numbers", "GenerateChessNumbers1", "",
                    [this] { pictureCommands_->GenerateChessNumbers(); }));
    add(ItemCommand(help, "Generate Figures", "GenerateFigures1", "",
                    [this] { pictureCommands_->GenerateFigures(); }));
    add(ItemCommand(help, "Generate HTML Diagrams", "GenerateHTMLDiagrams1", "",
                    [this] { pictureCommands_->GenerateHtmlDiagrams(); }));
    // Waits for an idle engine, as the commands that change the game do; the generators above it
    // start at once.
    add(ItemCommand(help, "Image To FEN...", "ImageToFEN1", "",
                    idle([this] { pictureCommands_->ImageToFen(); })));
    add(ItemCommand(help, "Generate Result Stats", "GenerateResultStats1", "", {}))
        .Enabled(Enabling::Never);
    add(SeparatorIn(help));
    add(ItemCommand(help, "About...", "About1", "", [this] { dialogs_->About(); }));
    // The commands hold copies of the helper functions and values they use, so they stay usable
    // after the locals of this function are gone.
    return t;
}

}  // namespace tvx::app
