// The commands about the board's look and its pictures (the HTML diagrams and figures are in
// diagramcommands.cpp).
#include "app/shell/picturecommands.h"

#include <QClipboard>
#include <QColorDialog>
#include <QComboBox>
#include <QFile>
#include <QGuiApplication>
#include <QImageReader>

#include "app/board/boarddesign.h"

#include "app/board/boardpictures.h"
#include "app/core/documents.h"
#include "app/core/turnflow.h"
#include "app/drawing/chessnumbers.h"
#include "app/drawing/imagetofen.h"
#include "game/positioneditor.h"
#include "game/settings.h"
#include "game/tables.h"
#include "rules/positiontext.h"

namespace tvx::app {

namespace {

// Carries out the picture commands: it writes the digit pictures, turns a picture of a chess board
// into the start of a new game, copies or saves the current board's picture, and lets the user
// change the board's look. The commands ask through context_.Ask and tell their outcome through
// context_.Ui. Changes of the look go straight into context_.Settings; the boards follow through
// refresh requests, after hooks_.BoardsChanged where cached pictures are affected. ImageToFen
// depends most on order: the picture is checked first, then the document is made, and only then is
// its game filled.
const QString PictureFilter =
    "Pictures (*.png,*.jpg,*.jpeg,*.bmp,*.gif)|*.png;*.jpg;*.jpeg;*.bmp;*.gif|All files (*.*)|*.*";

std::string Text(const QString& text) {
    return text.toStdString();
}

}  // namespace

PictureCommands::PictureCommands(const CommandContext& context, BoardPictures& pictures,
                                 DocumentManager& documents, Hooks hooks)
    : context_(context), pictures_(pictures), documents_(documents), hooks_(std::move(hooks)) {}

PictureCommands::~PictureCommands() = default;

void PictureCommands::GenerateChessNumbers() {
    // The callback below reads this local set by reference, so it must not be kept beyond the
    // call.
    PieceImages chess;
    pictures_.LoadPieceSet(chess, rules::GameKind::Chess, false);
    const std::filesystem::path folder = context_.DataDir / "Data" / "Numbers";
    QString problem;
    // The writer asks for each piece picture by code and size. When it returns false, problem
    // holds the text for the user and no success status is shown.
    if (!WriteChessNumbers(
            folder, [&chess](int code, int size) { return chess.Scaled(code, size); }, &problem)) {
        context_.Ui.ShowError(Text(problem));
        return;
    }
    context_.Ui.ShowStatus("Chess numbers written to " + folder.string());
}

void PictureCommands::ImageToFen() {
    const auto file = context_.Ask.AskOpenFile("Image To FEN", PictureFilter);
    if (!file) return;
    // The picture is read and its board found before a document is made: a picture without a
    // board leaves the open files as they were.
    QImageReader reader(*file);
    // A failed read gives a null image. The reader stays in scope because its errorString() then
    // tells the reason.
    const QImage picture = reader.read();
    if (picture.isNull()) {
        context_.Ui.ShowError(
            Text("Can not read the picture " + *file + ": " + reader.errorString()));
        return;
    }
    PieceImages chess;
    pictures_.LoadPieceSet(chess, rules::GameKind::Chess, false);
    const DiagramReading reading =
        ReadDiagram(picture, rules::InfoOf(rules::GameKind::Chess).PictureColumns,
                    [&chess](int code, int size) { return chess.Scaled(code, size); });
    if (!reading.Found) {
        context_.Ui.ShowError(Text("No chess board found in the picture " + *file));
        return;
    }

    // A new document, as File New makes it, with standard chess and the position read.
    hooks_.NewDocument(rules::GameKind::Chess, rules::Preset(rules::GameKind::Chess, 0));
    // Fetched only after NewDocument, so that the game, rules and start position changed below are
    // the new document's.
    game::CurrentGame& game = context_.Flow.Game();
    game::TGame& g = game.Game();
    rules::Rules& r = game.GameRules();
    rules::Position& start = g.StartPosition;
    // The picture's top row is the board's last row; its left column the first column.
    for (int row = 0; row < DiagramReading::Size; ++row) {
        for (int column = 0; column < DiagramReading::Size; ++column) {
            // Each cell read replaces the preset's piece on that square. For example Codes[0][2]
            // goes to column 2 of row MaxY, and Codes[1][2] to the row before it.
            const int square = r.Geo.SquareAt(column, r.Geo.MaxY - row);
            start.Board[static_cast<size_t>(square)] =
                reading.Codes[static_cast<size_t>(row)][static_cast<size_t>(column)];
        }
    }
    // The picture is read for its board cells only, so captured pieces and the en passant square
    // are cleared here.
    start.Captured.fill(0);
    start.EpSquare = 0;
    // Castling stays allowed where king and rook stand on their squares; the first player moves.
    {
        // Made after the board is filled, because the check needs the pieces read. Entries are
        // only cleared, so no castling right is added that the preset did not have.
        game::PositionEditor check(r, start);
        for (int i = 0; i < 4; ++i)
            if (!check.CastlingPossible(i)) start.Castling[static_cast<size_t>(i)] = 0;
    }
    // Follows the last change to the position; a key computed earlier would belong to a
    // half-filled one.
    r.ComputeKey(start);
    // In PGN, SetUp "1" announces that the FEN tag holds the start position, so the two tags are
    // set together. The text is made from the finished position.
    g.Tags.Set(game::TagSetUp, std::string(1, '1'));
    g.Tags.Set(game::TagFEN, rules::PositionToText(r, start));
    // The start position must be complete here: the game goes back to it first, and its state is
    // then refreshed from there, as in SaveSetup of the main window.
    game.ResetToStart();
    game.RefreshPosition();
    context_.Ui.DocumentModified();
    context_.Flow.RefreshAll();
    context_.Flow.PlayGameSound(SoundEvent::NewGame);
    context_.Flow.TurnDecision();
    context_.Ui.ShowStatus("Position read from " + Text(*file));
}

// ---- The board's picture ----

void PictureCommands::CopyGraphics() {
    if (!context_.Flow.HasGame()) return;
    QGuiApplication::clipboard()->setImage(pictures_.CurrentPicture());
}

void PictureCommands::SaveGraphics() {
    if (!context_.Flow.HasGame()) return;
    const auto file = context_.Ask.AskSaveFile(
        "Save Graphics Content As",
        "PNG picture (*.png)|*.png|JPEG picture (*.jpg)|*.jpg;*.jpeg|BMP picture (*.bmp)|*.bmp|GIF "
        "picture (*.gif)|*.gif",
        "Board.png");
    if (!file) return;
    QString problem;
    // The picture is taken after the dialog closes, so the file shows the board as it is at that
    // moment.
    if (!SavePicture(pictures_.CurrentPicture(), *file, &problem))
        context_.Ui.ShowError(problem.toStdString());
}

// ---- Board design ----

void PictureCommands::ShowBoardDesign() {
    // Made at the first use and kept. The QPointer becomes null if the dialog is destroyed, and
    // the next call makes a new one. The hooks hold this, so the dialog must not call them after
    // this object is gone.
    if (!boardDesign_) {
        TfBoardDesign::Hooks hooks;
        // Current and Apply mirror each other: what one reads from the settings the other writes
        // back. A new part of the design needs both.
        hooks.Current = [this] {
            BoardDesign d;
            d.Fills = context_.Settings.Design;
            d.Pieces = context_.Settings.Pieces;
            d.Visible = {context_.Settings.Board.Visibled0, context_.Settings.Board.Visibled1};
            return d;
        };
        hooks.Apply = [this](const BoardDesign& d) {
            context_.Settings.Design = d.Fills;
            context_.Settings.Pieces = d.Pieces;
            context_.Settings.Board.Visibled0 = d.Visible[0];
            context_.Settings.Board.Visibled1 = d.Visible[1];
            // Both boards at once, and the players' colours in the moves' header.
            hooks_.BoardsChanged();
            // Asked for after BoardsChanged, so that the boards are not redrawn from outdated
            // cached pictures.
            for (int slot :
                 {ReportSlots::Board, ReportSlots::AnalysisBoard, ReportSlots::GameMoves})
                context_.Flow.Slots().RequestRefresh(slot);
        };
        hooks.Save = [this] { hooks_.SaveSettings(); };
        // Loads a separate set, leaving the boards' own pictures alone. An empty path means the
        // kind's default file; colours and rounding come from the stored settings.
        hooks.Pieces = [this](rules::GameKind kind, const std::filesystem::path& file) {
            PieceImages images;
            images.Load(kind, file.empty() ? DefaultPieceFile(context_.ProgramDir, kind) : file,
                        context_.Settings.Pieces.PieceColors, context_.Settings.Pieces.PieceRounded,
                        false);
            std::vector<QImage> pictures;
            for (int side = 0; side < 2; ++side) {
                // Side 0 has positive codes and side 1 negative ones: type 3 is Source(3), then
                // Source(-3). Types with the letter "?" and null pictures are skipped, so a place
                // in the result does not tell the type.
                for (int t = 1; t <= rules::InfoOf(kind).LargestPiece; ++t) {
                    if (rules::PieceLetter(kind, t) == "?") continue;
                    const QImage& picture = images.Source(side == 0 ? t : -t);
                    if (!picture.isNull()) pictures.push_back(picture);
                }
            }
            return pictures;
        };
        hooks.AskColour = [this](const QColor& initial,
                                 const QString& title) -> std::optional<QColor> {
            // A cancelled colour dialog returns an invalid colour, which becomes nullopt.
            const QColor chosen = QColorDialog::getColor(initial, boardDesign_, title);
            if (!chosen.isValid()) return std::nullopt;
            return chosen;
        };
        hooks.AskPieceFile = [this](const QString& title) -> std::optional<std::filesystem::path> {
            const auto file = context_.Ask.AskOpenFile(
                title, "Pictures (*.png *.bmp *.jpg *.jpeg *.gif)|*.png;*.bmp;*.jpg;*.jpeg;*.gif");
            if (!file) return std::nullopt;
            return std::filesystem::path(file->toStdString());
        };
        boardDesign_ = new TfBoardDesign(std::move(hooks), &context_.Window);
    }
    boardDesign_->Start();
    if (context_.Flow.HasGame()) {
        const int kind = static_cast<int>(context_.Flow.Rules().Kind());
        // findData gives -1 for a kind the box does not list, which leaves the box without a
        // selection.
        boardDesign_->Kind()->setCurrentIndex(boardDesign_->Kind()->findData(kind));
    }
    ShowInFront(*boardDesign_);
}

void PictureCommands::AskVisibility(int side) {
    // A reference into the settings, so the assignment below is the change itself; a cancelled
    // question leaves it untouched.
    int32_t& level =
        side == 0 ? context_.Settings.Board.Visibled0 : context_.Settings.Board.Visibled1;
    const auto value = context_.Ask.AskInteger(side == 0 ? "Player 1 Visible" : "Player 2 Visible",
                                               "Visibility (0 hidden, 16 opaque)", level, 0, 16);
    if (!value) return;
    level = static_cast<int32_t>(*value);
    context_.Flow.Slots().RequestRefresh(ReportSlots::Board);
}

}  // namespace tvx::app
