/*
 * Edits the game's current position through a form and through clicks on the main board. A change
 * in a field goes to TfPositionSetup::Edit, which drops it while the form is being filled, and on
 * to PositionSetup::Edit, which waits for the engine to be idle, runs it on the shared
 * PositionEditor, rebuilds the game's state and asks for redraws. The Edited hook then lets the
 * form follow through Refresh. Since an edit may run later than the click that caused it, edits
 * carry their values by copy.
 */
#include "app/tools/positionsetupwindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QSpinBox>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/core/qtext.h"
#include "game/tables.h"
#include "rules/notation.h"

namespace tvx::app {

// The editor is made at the first call and kept from then on. Active and Leave test the pointer
// instead of calling this, so asking for the state does not create one.
game::PositionEditor& PositionSetup::Editor() {
    // It edits the game's current position (the working copy keeps its place) under the
    // game's rules.
    if (!editor_)
        editor_ = std::make_unique<game::PositionEditor>(flow_.Rules(),
                                                         flow_.Game().Game().CurrentPosition);
    return *editor_;
}

void PositionSetup::Edit(const std::function<void(game::PositionEditor&)>& edit) {
    flow_.WhenIdle([this, edit] {
        // Tested here and not before the wait, since the game may be gone by the time the engine
        // is idle.
        if (!flow_.HasGame()) return;
        // The order counts: the edit changes the position, RefreshPosition rebuilds what is
        // derived from it, and only then are the redraws requested and the hook called, so they
        // find matching data.
        edit(Editor());
        // The game's state and moves of the new position, the boards and the move list.
        flow_.Game().RefreshPosition();
        // 10 is the grid of the move list window and 14 its header.
        for (int slot : {ReportSlots::Board, ReportSlots::AnalysisBoard, 10, 14})
            flow_.Slots().RequestRefresh(slot);
        if (hooks_.Edited) hooks_.Edited();
    });
}

// The result tells whether the click was used up, not whether something changed: while setting up,
// a left click that hits neither a cell nor a hand does nothing and still gives true.
bool PositionSetup::BoardClick(const BoardLayout::Hit& hit, int square, bool right) {
    // The board edits while the set-up window is open or set-up mode is on.
    const bool setup = (hooks_.WindowShown && hooks_.WindowShown()) || Active();
    if (!setup || !flow_.HasGame()) return false;
    if (hit.Kind == BoardLayout::Hit::What::Cell) {
        Edit([square, right](game::PositionEditor& e) {
            if (right) {
                e.RightClick();
            } else {
                e.Click(square);
            }
        });
    } else if (hit.Kind == BoardLayout::Hit::What::Hand) {
        // The hands of a drop game: left one piece more, right one less. A player's hand is
        // kept under the opponent's code of the piece.
        if (!flow_.Rules().Opt().ReuseCaptured) return true;
        // Elsewhere in the set-up the pieces of side 0 are positive and those of side 1 negative.
        // For hands the sign is turned round: type 3 in the hand of side 0 is passed as -3, in
        // that of side 1 as 3.
        const int code = hit.Side == 0 ? -hit.Type : hit.Type;
        Edit([code, right](game::PositionEditor& e) { e.ChangeHand(code, right ? -1 : 1); });
    } else if (right) {
        Edit([](game::PositionEditor& e) { e.RightClick(); });
    }
    return true;
}

bool PositionSetup::Letter(char letter) {
    if (!Active()) return false;
    // Active has shown that the editor exists, so it is used directly. Picking a piece leaves the
    // position as it is, so there is no wait for the engine and no rebuild; only the window is
    // told.
    editor_->SelectPieceByLetter(letter);
    if (hooks_.Edited) hooks_.Edited();
    return true;
}

void PositionSetup::Save() {
    flow_.WhenIdle([this] {
        if (!flow_.HasGame()) return;
        game::CurrentGame& game = flow_.Game();
        game::TGame& g = game.Game();
        // A new game from the position: no moves, no result, the clocks at zero.
        const rules::Position start = g.CurrentPosition;
        // The old moves were played from another start position and cannot follow the new one.
        game::FreeMoveList(g.FirstMoves);
        g.StartPosition = start;
        g.Outcome = 0;
        g.Tags.Set(game::TagTermination, "");
        g.Tags.Set(game::TagResult, std::string(game::ResultText(0)));
        // Must come after StartPosition is set, since the game goes back to that position.
        game.ResetToStart();
        game.RefreshPosition();
        // Set-up mode ends with Leave and not with Default, which would bring the position before
        // the set-up back.
        Editor().Leave();
        if (hooks_.Modified) hooks_.Modified();
        flow_.RefreshAll();
    });
}

// Restoring goes through Edit and may wait for the engine, while the window is asked to close at
// once. Without an active set-up there is nothing to restore and only the closing remains.
void PositionSetup::Cancel() {
    if (Active()) Edit([](game::PositionEditor& e) { e.Default(); });
    if (hooks_.CloseWindow) hooks_.CloseWindow();
}

void PositionSetup::Leave() {
    if (editor_) editor_->Leave();
}

TfPositionSetup::TfPositionSetup(PositionSetup& setup, Direction boardDirection, QWidget* parent)
    : QWidget(parent), setup_(setup), boardDirection_(std::move(boardDirection)) {
    setObjectName("PositionSetup");
    auto* form = new QFormLayout;
    side_ = new QComboBox;
    side_->setObjectName("SideToMove");
    form->addRow("&Side To Move", side_);
    // The combo boxes use activated, which is sent only for a choice by the user. The spin boxes
    // and check boxes below use signals that are also sent when the program sets a value, so their
    // handlers test filling_.
    connect(side_, &QComboBox::activated, this,
            [this](int side) { Edit([side](game::PositionEditor& e) { e.SetSideToMove(side); }); });
    moveNumber_ = new QSpinBox;
    moveNumber_->setObjectName("MoveNumber");
    moveNumber_->setRange(1, 9999);
    form->addRow("&Move Number", moveNumber_);
    connect(moveNumber_, &QSpinBox::valueChanged, this, [this](int number) {
        if (!filling_) Edit([number](game::PositionEditor& e) { e.SetMoveNumber(number); });
    });
    enPassant_ = new QComboBox;
    enPassant_->setObjectName("EnPassant");
    enPassantCaption_ = new QLabel("&En Passant");
    enPassantCaption_->setBuddy(enPassant_);
    form->addRow(enPassantCaption_, enPassant_);
    connect(enPassant_, &QComboBox::activated, this, [this](int index) {
        // The square is kept as the entry's data, because the entries change with the position;
        // "None" carries 0.
        const int square = enPassant_->itemData(index).toInt();
        Edit([square](game::PositionEditor& e) { e.SetEnPassant(square); });
    });
    auto* castling = new QGridLayout;
    static const char* const castlingNames[4] = {"White O-O", "White O-O-O", "Black O-O",
                                                 "Black O-O-O"};
    // The index i is shared by the names, castling_, SetCastling and the position's Castling
    // array, so their orders must agree. It also gives the place in the grid: i = 2 is row 1,
    // column 0, Black O-O.
    for (int i = 0; i < 4; ++i) {
        auto* box = new QCheckBox(castlingNames[i]);
        box->setObjectName(QString("Castling%1").arg(i));
        castling->addWidget(box, i / 2, i % 2);
        connect(box, &QCheckBox::toggled, this, [this, i](bool on) {
            if (!filling_) Edit([i, on](game::PositionEditor& e) { e.SetCastling(i, on); });
        });
        castling_[static_cast<size_t>(i)] = box;
    }
    castlingCaption_ = new QLabel("Castling");
    form->addRow(castlingCaption_, castling);
    longDraw_ = new QSpinBox;
    longDraw_->setObjectName("LongDraw");
    longDraw_->setRange(0, 9999);
    longDrawLimit_ = new QLabel;
    auto* longDraw = new QHBoxLayout;
    longDraw->addWidget(longDraw_, 1);
    longDraw->addWidget(longDrawLimit_);
    auto* longDrawCaption = new QLabel("&Long Draw");
    longDrawCaption->setBuddy(longDraw_);
    form->addRow(longDrawCaption, longDraw);
    connect(longDraw_, &QSpinBox::valueChanged, this, [this](int plies) {
        if (!filling_)
            Edit([plies](game::PositionEditor& e) { e.SetLongDraw(static_cast<uint32_t>(plies)); });
    });
    fen_ = new QLineEdit;
    fen_->setObjectName("FEN");
    form->addRow("&FEN", fen_);
    fenProblem_ = new QLabel;
    fenProblem_->setObjectName("FenProblem");
    fenProblem_->setWordWrap(true);
    fenProblem_->setStyleSheet("color: rgb(170, 0, 0);");
    form->addRow("", fenProblem_);
    connect(fen_, &QLineEdit::textEdited, this, [this](const QString& text) {
        // The edit may wait for the engine to stop: it reaches the window through a guard.
        const QPointer<TfPositionSetup> self(this);
        Edit([self, line = text.toStdString()](game::PositionEditor& e) {
            // The text is read even if the window has closed meanwhile; only the fields are then
            // left out. This runs before the Edited hook, so the Refresh that follows finds
            // keepFen_ set and does not replace the text under the user's cursor.
            const std::string problem = e.ReadText(line);
            if (self.isNull()) return;
            // The text typed stays in the field; the reason is its hint until the text reads.
            self->keepFen_ = true;
            self->fen_->setToolTip(Q(problem));
            self->fenProblem_->setText(Q(problem));
        });
    });
    figure_ = new QComboBox;
    figure_->setObjectName("Figure");
    form->addRow("F&igure", figure_);
    // Choosing the piece to put down does not touch the position, so it is stored straight in the
    // editor without going through Edit.
    connect(figure_, &QComboBox::activated, this,
            [this](int index) { setup_.Editor().SetupPiece = figure_->itemData(index).toInt(); });

    // The buttons: icons, with their names as hints.
    buttons_ = new QWidget;
    auto* row1 = new QHBoxLayout;
    auto* row2 = new QHBoxLayout;
    QStyle* s = style();
    // Turns an editor method without arguments into a click handler. The method pointer is copied
    // into the handler, which outlives this local helper.
    auto edit = [this](void (game::PositionEditor::*action)()) {
        return [this, action] { Edit([action](game::PositionEditor& e) { (e.*action)(); }); };
    };
    row1->addWidget(AddButton("Save", "Save: the position becomes the game's start position",
                              s->standardIcon(QStyle::SP_DialogSaveButton), {},
                              [this] { setup_.Save(); }));
    row1->addWidget(AddButton("Cancel", "Cancel", s->standardIcon(QStyle::SP_DialogCancelButton),
                              {}, [this] { setup_.Cancel(); }));
    row1->addWidget(AddButton("Clear", "Clear the board", s->standardIcon(QStyle::SP_TrashIcon), {},
                              edit(&game::PositionEditor::Clear)));
    row1->addWidget(AddButton("Default", "Default: the position before the set-up",
                              s->standardIcon(QStyle::SP_DialogResetButton), {},
                              edit(&game::PositionEditor::Default)));
    row1->addWidget(AddButton("StartPosition", "Start Position",
                              s->standardIcon(QStyle::SP_BrowserReload), {},
                              edit(&game::PositionEditor::StartPosition)));
    row1->addStretch(1);
    auto shift = [this](int dx, int dy) {
        return [this, dx, dy] {
            // The direction is asked for at each click, so turning the board later still works: on
            // a board turned upside down, up (0, -1) can become (0, 1). Without a callback the
            // screen's direction is used as it is.
            const auto [bx, by] =
                boardDirection_ ? boardDirection_(dx, dy) : std::pair<int, int>{dx, dy};
            Edit([bx, by](game::PositionEditor& e) { e.Shift(bx, by); });
        };
    };
    row2->addWidget(
        AddButton("Up", "Shift up", s->standardIcon(QStyle::SP_ArrowUp), {}, shift(0, -1)));
    row2->addWidget(
        AddButton("Down", "Shift down", s->standardIcon(QStyle::SP_ArrowDown), {}, shift(0, 1)));
    row2->addWidget(
        AddButton("Left", "Shift left", s->standardIcon(QStyle::SP_ArrowLeft), {}, shift(-1, 0)));
    row2->addWidget(
        AddButton("Right", "Shift right", s->standardIcon(QStyle::SP_ArrowRight), {}, shift(1, 0)));
    row2->addWidget(AddButton("MirrorVertical", "Mirror to vertical line", {}, "\u21C6",
                              edit(&game::PositionEditor::MirrorColumns)));
    row2->addWidget(AddButton("MirrorHorizontal", "Mirror to horizontal line", {}, "\u21C5",
                              edit(&game::PositionEditor::MirrorRows)));
    row2->addWidget(AddButton("SwapColors", "Swap Colors", {}, "\u25D1",
                              edit(&game::PositionEditor::SwapColours)));
    row2->addStretch(1);
    // The buttons are made without a parent and get buttons_ as theirs once both rows are added to
    // this layout. Button searches the children of buttons_, so the rows must be in place before
    // Refresh is called at the end.
    auto* buttonRows = new QVBoxLayout(buttons_);
    buttonRows->setContentsMargins(0, 0, 0, 0);
    buttonRows->addLayout(row1);
    buttonRows->addLayout(row2);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addStretch(1);
    layout->addWidget(buttons_);
    Refresh();
}

QToolButton* TfPositionSetup::AddButton(const QString& name, const QString& hint, const QIcon& icon,
                                        const QString& glyph, std::function<void()> run) {
    auto* button = new QToolButton;
    button->setObjectName(name);
    button->setToolTip(hint);
    button->setAccessibleName(hint);
    if (!icon.isNull()) {
        button->setIcon(icon);
    } else {
        button->setText(glyph);
        QFont font = button->font();
        // The arrow characters are small beside the icons: a 10 point font becomes 14 point.
        font.setPointSizeF(font.pointSizeF() * 1.4);
        button->setFont(font);
    }
    button->setAutoRaise(false);
    button->setMinimumSize(30, 28);
    connect(button, &QToolButton::clicked, this, [run = std::move(run)] { run(); });
    return button;
}

// Gives null for an unknown name. Refresh uses the result without a test, so the names there must
// match those given to AddButton.
QToolButton* TfPositionSetup::Button(const QString& name) const {
    return buttons_->findChild<QToolButton*>(name);
}

void TfPositionSetup::Edit(const std::function<void(game::PositionEditor&)>& edit) {
    // Changes made by Refresh itself must not come back as edits.
    if (filling_) return;
    setup_.Edit(edit);
}

// Copies the position into the fields, never the other way. filling_ stays set from the first
// change of a field to the last, so every new step that sets a field belongs between the two.
void TfPositionSetup::Refresh() {
    const rules::Rules& r = setup_.Rules();
    game::PositionEditor& e = setup_.Editor();
    const rules::Position& p = r.Current;
    const rules::GameKind kind = r.Geo.Kind;
    const bool chess = kind == rules::GameKind::Chess;
    filling_ = true;
    setEnabled(kind != rules::GameKind::None);

    side_->clear();
    for (int side = 0; side < 2; ++side)
        side_->addItem(Q(rules::SideName(kind, side)));
    side_->setCurrentIndex(p.SideToMove);
    // Two plies make one move: plies 0 and 1 show move 1, ply 7 shows move 4. A field with the
    // focus is left alone so that typing is not disturbed.
    if (!moveNumber_->hasFocus()) moveNumber_->setValue(p.Ply / 2 + 1);

    enPassant_->clear();
    enPassant_->addItem("None", 0);
    for (int square : e.EnPassantSquares())
        enPassant_->addItem(Q(rules::SquareName(r, square, 1).Full()), square);
    // A square that is not among the offered ones gives -1, which the next line turns into entry
    // 0, "None".
    const int ep = enPassant_->findData(static_cast<int>(p.EpSquare));
    enPassant_->setCurrentIndex(std::max(0, ep));
    for (QWidget* w :
         std::initializer_list<QWidget*>{enPassant_, enPassantCaption_, castlingCaption_})
        w->setVisible(chess);
    for (int i = 0; i < 4; ++i) {
        QCheckBox* box = castling_[static_cast<size_t>(i)];
        box->setVisible(chess);
        box->setChecked(p.Castling[static_cast<size_t>(i)] != 0);
        box->setEnabled(e.CastlingPossible(i));
    }
    if (!longDraw_->hasFocus()) longDraw_->setValue(static_cast<int>(p.LongDraw));
    longDrawLimit_->setText("/ " + QString::number(r.Geo.LongDrawLimit));
    // The typed text is spared for one refresh only. The flag is cleared below, so the next edit
    // made elsewhere writes the position's own text again and removes the old problem.
    if (!keepFen_) {
        fen_->setText(Q(e.Text()));
        fen_->setCursorPosition(0);  // the board part first
        fen_->setToolTip({});
        fenProblem_->clear();
    }
    keepFen_ = false;

    // The pieces of the kind in both colours.
    figure_->clear();
    for (int side = 0; side < 2; ++side) {
        for (int t = 1; t <= rules::InfoOf(kind).LargestPiece; ++t) {
            const std::string_view letter = rules::PieceLetter(kind, t);
            // Type numbers for which the kind has no letter are left out.
            if (letter == "?") continue;
            QString text = Q(letter);
            if (side == 1) text = text.toLower();
            // The data is the signed piece code the editor works with: type 2 is stored as 2 for
            // side 0 and as -2, with a lower-case letter, for side 1.
            figure_->addItem(text + " \u2013 " + Q(rules::SideName(kind, side)), side ? -t : t);
        }
    }
    // The list was built anew, so the piece is looked up again; one that this kind of game lacks
    // falls back to the first entry.
    figure_->setCurrentIndex(std::max(0, figure_->findData(e.SetupPiece)));

    // These three are enabled only while the editor reports that they would change something, so
    // they must be asked again after each edit.
    Button("Clear")->setEnabled(e.ClearChanges());
    Button("Default")->setEnabled(e.DefaultChanges());
    Button("StartPosition")->setEnabled(e.StartPositionChanges());
    // Mirroring columns would move draughts pieces onto light squares.
    Button("MirrorVertical")->setEnabled(kind != rules::GameKind::Draughts);
    filling_ = false;
}

}  // namespace tvx::app
