#pragma once

#include <QImage>
#include <array>
#include <cstdint>
#include <filesystem>
#include <vector>

#include "rules/gamekind.h"

namespace tvx::app {

// The four piece colours of the board design as colour numbers (red in the low byte): the
// first player's fill, the second player's fill, the first player's outline and the second
// player's outline, in the order of the settings keys PieceColor0..3.
using PieceColours = std::array<uint32_t, 4>;

// The default piece file of a kind in a program folder ("Graphics/Chess/Ftoz.png").
std::filesystem::path DefaultPieceFile(const std::filesystem::path& programDir,
                                       rules::GameKind kind);

// The colour of a colour number; the high byte (a system-colour flag) is ignored.
QColor ColourFromNumber(uint32_t number);

// The piece pictures of one game kind, cut from the kind's piece file.
//
// Source images: up to 32, image 2c for the first player's picture column c (0-based) and
// 2c + 1 for the second player's. The column of piece code p is p - 1, except in Shogi, whose
// 14 columns skip the codes that have no piece (1, 2, 5) so that promoted pieces have pictures
// of their own:
//
//   code    3  4  6  7  8  9  10  11  12  13  14  15  16  17
//   letter  B  R  K  P  N  L  S   G   +P  +N  +L  +S  +B  +R
//   column  0  1  2  3  4  5  6   7   8   9   10  11  12  13
//
// With n picture columns, a file of w × h pixels is cut by its shape:
//   - w = h: the first piece type only; type t (2 ≤ t ≤ n) comes from a file named like the
//     piece file with the type's letter before the extension ("Ftoz.png" → "FtozN.png");
//   - w = n·h or h = n·w: a row or column of the first player's n types;
//   - 2w = n·h or 2h = n·w: two rows (or columns), the first player's above (or left);
//   - w = 2n·h or h = 2n·w: a row (or column) of the first player's n then the second's n;
//   - otherwise two columns of w/2 × h/n cells when h is a multiple of n and 2w < h, else two
//     rows of w/n × h/2 cells when w is a multiple of n and h < w, else as for w = h.
// A missing or unreadable piece file gives every type a 48 × 48 disc in the player's fill
// colour with a 2-pixel outline and the piece letter(s) in a serif font; a missing sibling
// file gives its type such a disc.
//
// Colours. When the file holds only the first player's pictures, both players' images are
// made from them: pictures of at most 16 colours are recoloured, every grey pixel (white,
// black and the greys between) taking the colour at its lightness on the line from the
// player's outline colour (black) to its fill colour (white), while other colours keep their
// colour, so a set can carry coloured marks; pictures of more colours, or of at most 16 colours
// with neither white nor black, are tinted: each channel is multiplied by a factor that runs
// from 0.4 (channel 0 in the fill colour) to 1 (channel 255), so a white fill leaves the picture
// as drawn and a dark one darkens it while keeping its drawing. Colours are counted over the
// whole file, fully transparent pixels left out. In Shogi the second player's copies are turned
// upside down, pointing at the first player. A file that holds both players' pictures is taken
// as drawn: its designer coloured both sides. The colour exchange of Draughts without
// LongestJump exchanges the players' colours, or with such a file their pictures.
//
// Transparency follows the file's alpha channel when any of its pixels is not opaque;
// otherwise the colour of each cell's top-left corner is transparent where it reaches the
// cell's edge (flooding from the corners, so the same colour inside a piece stays). JPEG files
// are keyed with a tolerance, and the ring of mixed pixels where the background meets the
// piece becomes half transparent, since lossy compression blurs that edge.
//
// Rounded shading (PieceRounded) embosses every image along its outline: the relief of a
// blurred silhouette, lit from the top left, is laid over the picture as a grey that is 0xA0A0A0
// on flat parts; lighter grey brightens the picture, darker grey darkens it.
class PieceImages {
  public:
    static constexpr int MaxImages = 32;

    // How the loaded file was cut.
    enum class Arrangement {
        None,          // nothing loaded (no game kind)
        Discs,         // no readable file: drawn discs
        Single,        // one picture per file, the other types from sibling files
        Row,           // the first player's n pictures side by side
        Column,        // ... one above the other
        TwoRows,       // the first player's row above the second player's
        TwoColumns,    // the first player's column left of the second player's
        DoubleRow,     // one row of the first player's n and the second player's n
        DoubleColumn,  // ... as one column
    };
    enum class Colouring { Recoloured, Tinted, AsDrawn };

    // The source image index of a signed piece code (positive: first player); -1 when the
    // kind has no picture for the code.
    static int ImageIndex(rules::GameKind kind, int pieceCode);

    // Loads the pictures of `kind` from `file` (see above). Drops every scaled copy. Returns
    // FromFile().
    bool Load(rules::GameKind kind, const std::filesystem::path& file, const PieceColours& colours,
              bool rounded, bool swapColours);

    // The source image of a piece code; a null image when the code has no picture.
    const QImage& Source(int pieceCode) const;
    // The picture scaled to fit sizePx × sizePx device pixels, made on first use and kept (a few
    // sizes at a time). For a high-density screen pass the logical size times the device pixel
    // ratio, or use ScaledFor. The reference stays valid until the next Load or Scaled call.
    const QImage& Scaled(int pieceCode, int sizePx);
    // A copy of Scaled(pieceCode, round(logicalSize × ratio)) that paints at logicalSize.
    QImage ScaledFor(int pieceCode, int logicalSize, qreal devicePixelRatio);

    // True when the pictures came from the piece file, false for the drawn discs.
    bool FromFile() const { return fromFile_; }
    Arrangement Layout() const { return layout_; }
    // How the main file's pictures were coloured (Recoloured for the discs).
    Colouring Colours() const { return colouring_; }
    rules::GameKind Kind() const { return kind_; }

  private:
    struct ScaledSet {
        int Size = 0;
        uint64_t LastUse = 0;
        std::array<QImage, MaxImages> Images;
    };

    rules::GameKind kind_ = rules::GameKind::None;
    bool fromFile_ = false;
    Arrangement layout_ = Arrangement::None;
    Colouring colouring_ = Colouring::Recoloured;
    std::array<QImage, MaxImages> sources_;
    std::vector<ScaledSet> scaled_;
    uint64_t useCounter_ = 0;
};

}  // namespace tvx::app
