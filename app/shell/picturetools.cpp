// The main window's picture commands: the chess digit pictures, reading a chess diagram from a
// picture, copying and saving the board's picture, and the board design dialog.
#include <QClipboard>
#include <QColorDialog>
#include <QComboBox>
#include <QFile>
#include <QGuiApplication>
#include <QImageReader>

#include "app/board/boarddesign.h"

#include "app/drawing/chessnumbers.h"
#include "app/drawing/imagetofen.h"
#include "app/shell/mainwindow.h"
#include "game/positioneditor.h"
#include "game/tables.h"
#include "rules/positiontext.h"

namespace tvx::app {

namespace {

const QString PictureFilter =
    "Pictures (*.png,*.jpg,*.jpeg,*.bmp,*.gif)|*.png;*.jpg;*.jpeg;*.bmp;*.gif|All files (*.*)|*.*";

std::string Text(const QString& text) {
    return text.toStdString();
}

}  // namespace

void TfMain::GenerateChessNumbers() {
    PieceImages chess;
    pictures_->LoadPieceSet(chess, rules::GameKind::Chess, false);
    const std::filesystem::path folder = dataDir_ / "Data" / "Numbers";
    QString problem;
    if (!WriteChessNumbers(
            folder, [&chess](int code, int size) { return chess.Scaled(code, size); }, &problem)) {
        ShowError(Text(problem));
        return;
    }
    ShowStatus("Chess numbers written to " + folder.string());
}

void TfMain::ImageToFen() {
    const auto file = ask_->AskOpenFile("Image To FEN", PictureFilter);
    if (!file) return;
    // The picture is read and its board found before a document is made: a picture without a
    // board leaves the open files as they were.
    QImageReader reader(*file);
    const QImage picture = reader.read();
    if (picture.isNull()) {
        ShowError(Text("Can not read the picture " + *file + ": " + reader.errorString()));
        return;
    }
    PieceImages chess;
    pictures_->LoadPieceSet(chess, rules::GameKind::Chess, false);
    const DiagramReading reading =
        ReadDiagram(picture, rules::InfoOf(rules::GameKind::Chess).PictureColumns,
                    [&chess](int code, int size) { return chess.Scaled(code, size); });
    if (!reading.Found) {
        ShowError(Text("No chess board found in the picture " + *file));
        return;
    }

    // A new document, as File New makes it, with standard chess and the position read.
    std::optional<NewGameTemplate> from;
    if (flow_->HasGame()) from = NewGameTemplate::Of(flow_->Game().Game());
    documents_->New(rules::GameKind::Chess, rules::Preset(rules::GameKind::Chess, 0), LocalNow(),
                    ini_.get());
    game::CurrentGame& game = flow_->Game();
    if (from) from->ApplyTo(game.Game());
    game::TGame& g = game.Game();
    rules::Rules& r = game.GameRules();
    rules::Position& start = g.StartPosition;
    // The picture's top row is the board's last row; its left column the first column.
    for (int row = 0; row < DiagramReading::Size; ++row) {
        for (int column = 0; column < DiagramReading::Size; ++column) {
            const int square = r.Geo.SquareAt(column, r.Geo.MaxY - row);
            start.Board[static_cast<size_t>(square)] =
                reading.Codes[static_cast<size_t>(row)][static_cast<size_t>(column)];
        }
    }
    start.Captured.fill(0);
    start.EpSquare = 0;
    // Castling stays allowed where king and rook stand on their squares; the first player moves.
    {
        game::PositionEditor check(r, start);
        for (int i = 0; i < 4; ++i)
            if (!check.CastlingPossible(i)) start.Castling[static_cast<size_t>(i)] = 0;
    }
    r.ComputeKey(start);
    g.Tags.Set(game::TagSetUp, std::string(1, '1'));
    g.Tags.Set(game::TagFEN, rules::PositionToText(r, start));
    game.ResetToStart();
    game.RefreshPosition();
    DocumentModified();
    flow_->RefreshAll();
    flow_->PlayGameSound(SoundEvent::NewGame);
    flow_->TurnDecision();
    ShowStatus("Position read from " + Text(*file));
}

// ---- The board's picture ----

void TfMain::CopyGraphics() {
    if (!flow_->HasGame()) return;
    QGuiApplication::clipboard()->setImage(pictures_->CurrentPicture());
}

void TfMain::SaveGraphics() {
    if (!flow_->HasGame()) return;
    const auto file = ask_->AskSaveFile(
        "Save Graphics Content As",
        "PNG picture (*.png)|*.png|JPEG picture (*.jpg)|*.jpg;*.jpeg|BMP picture (*.bmp)|*.bmp|GIF "
        "picture (*.gif)|*.gif",
        "Board.png");
    if (!file) return;
    QString problem;
    if (!SavePicture(pictures_->CurrentPicture(), *file, &problem))
        ShowError(problem.toStdString());
}

// ---- Board design ----

void TfMain::ShowBoardDesign() {
    if (!boardDesign_) {
        TfBoardDesign::Hooks hooks;
        hooks.Current = [this] {
            BoardDesign d;
            d.Fills = settings_.Design;
            d.Pieces = settings_.Pieces;
            d.Visible = {settings_.Board.Visibled0, settings_.Board.Visibled1};
            return d;
        };
        hooks.Apply = [this](const BoardDesign& d) {
            settings_.Design = d.Fills;
            settings_.Pieces = d.Pieces;
            settings_.Board.Visibled0 = d.Visible[0];
            settings_.Board.Visibled1 = d.Visible[1];
            // Both boards at once, and the players' colours in the moves' header.
            BoardsChanged();
            for (int slot :
                 {ReportSlots::Board, ReportSlots::AnalysisBoard, ReportSlots::GameMoves})
                flow_->Slots().RequestRefresh(slot);
        };
        hooks.Save = [this] {
            WriteSettings();
            settingsWritten_ = false;  // later changes are written at the end too
        };
        hooks.Pieces = [this](rules::GameKind kind, const std::filesystem::path& file) {
            PieceImages images;
            images.Load(kind, file.empty() ? DefaultPieceFile(programDir_, kind) : file,
                        settings_.Pieces.PieceColors, settings_.Pieces.PieceRounded, false);
            std::vector<QImage> pictures;
            for (int side = 0; side < 2; ++side) {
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
            const QColor chosen = QColorDialog::getColor(initial, boardDesign_, title);
            if (!chosen.isValid()) return std::nullopt;
            return chosen;
        };
        hooks.AskPieceFile = [this](const QString& title) -> std::optional<std::filesystem::path> {
            const auto file = ask_->AskOpenFile(
                title, "Pictures (*.png *.bmp *.jpg *.jpeg *.gif)|*.png;*.bmp;*.jpg;*.jpeg;*.gif");
            if (!file) return std::nullopt;
            return std::filesystem::path(file->toStdString());
        };
        boardDesign_ = new TfBoardDesign(std::move(hooks), this);
    }
    boardDesign_->Start();
    if (flow_->HasGame()) {
        const int kind = static_cast<int>(flow_->Rules().Kind());
        boardDesign_->Kind()->setCurrentIndex(boardDesign_->Kind()->findData(kind));
    }
    boardDesign_->show();
    boardDesign_->raise();
    boardDesign_->activateWindow();
}

}  // namespace tvx::app
