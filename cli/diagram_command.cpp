#include <QGuiApplication>
#include <QImage>
#include <algorithm>
#include <memory>
#include <optional>
#include <string>

#include "app/drawing/boardrender.h"
#include "app/drawing/pieceimages.h"
#include "cli/cli.h"
#include "cli/commands.h"
#include "cli/options.h"
#include "cli/position_options.h"
#include "game/settings.h"
#include "rules/rules.h"
#include "support/paths.h"

namespace tvx::cli {

// Draws the position as the board window's graphics content does, without a window: the
// default board design and the kind's piece set from the program folder, in the format of the
// output file's extension (PNG, JPEG, BMP or GIF).
int DiagramCommand(OptionReader& options, std::ostream& out) {
    const std::optional<std::string> file = options.Text("out");
    const std::optional<long> size = options.Integer("size", 16, 8192);
    const std::optional<long> rotate = options.Integer("rotate", 0, 3);
    const std::optional<bool> coordinates = options.Switch("coordinates");
    std::unique_ptr<rules::Rules> r = ReadPosition(options, out);
    options.Finish();
    if (!file) throw UsageError("diagram needs --out FILE");

    // Text and pictures need the painting side of Qt; no screen is used.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    int argc = 1;
    char name[] = "tavlix-cli";
    char* argv[] = {name, nullptr};
    QGuiApplication application(argc, argv);

    app::BoardLook look;
    look.Board.Rotated = static_cast<uint8_t>(rotate.value_or(0));
    look.Board.Coordinates = coordinates.value_or(false);
    look.Board.CapturedPieces = false;
    const std::filesystem::path programDir = support::ProgramDirectory();
    const std::filesystem::path pieceFile = app::DefaultPieceFile(programDir, r->Kind());
    app::PieceImages pieces;
    const rules::TGameOpt& opt = r->Opt();
    pieces.Load(r->Kind(), pieceFile, look.Pieces.PieceColors, look.Pieces.PieceRounded,
                r->Kind() == rules::GameKind::Draughts && !opt.LongestJump);
    const QImage picture = app::BoardRenderer::Picture(
        r->Geo, r->Current, look, [&pieces](int code, int px) { return pieces.Scaled(code, px); },
        -1, -1, static_cast<int>(size.value_or(0)));
    QString problem;
    if (!app::SavePicture(picture, QString::fromStdString(*file), &problem)) {
        out << "error: " << problem.toStdString() << "\n";
        return ExitFailure;
    }
    out << "diagram: " << *file << " " << picture.width() << "x" << picture.height() << "\n";
    return ExitOk;
}

}  // namespace tvx::cli
