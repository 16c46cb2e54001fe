// The Help menu's picture tools of the main window: the chess digit pictures and reading a
// chess diagram from a picture.
#include <QFile>
#include <QImageReader>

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
    LoadPieceSet(chess, rules::GameKind::Chess, false);
    const std::filesystem::path folder = programDir_ / "Data" / "Numbers";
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
    LoadPieceSet(chess, rules::GameKind::Chess, false);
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

}  // namespace tvx::app
