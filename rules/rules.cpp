#include "rules/rules.h"

#include <algorithm>

namespace tvx::rules {

void Rules::SetupGame(GameKind kind, const TGameOpt& opt) {
    // 1-2. Sizes, stride, square range and the per-game values. 3. The empty board and the
    //      square list. Both depend on nothing but the kind and its options.
    Board board;
    if (geoKind_ != GameKind::None && geoKind_ == kind && geoOpt_ == opt) {
        Geo = madeGeo_;
        board = madeBoard_;
    } else {
        DeriveGeometry(Geo, kind, opt);
        FillEmptyBoard(Geo, board);
        BuildSquareList(Geo, board);
        geoKind_ = kind;
        geoOpt_ = opt;
        madeGeo_ = Geo;
        madeBoard_ = board;
    }

    // 4. Hash keys (drawn from a generator of their own, so other random use is untouched).
    //    The chess table of drawn materials is built from these keys. Both depend on nothing
    //    but the kind and its options: a file of many games of one kind draws them once.
    if (!keysDrawn_ || keysKind_ != kind || !(keysOpt_ == opt)) {
        DrawKeys(Geo, Keys);
        BuildMaterialTable();
        keysDrawn_ = true;
        keysKind_ = kind;
        keysOpt_ = opt;
    }

    // 5. The empty board, kept for clearing a set-up position.
    EmptyBoard = board;

    // 6-8. Side 0's pieces, the shuffled back rank, then the mirror image for side 1.
    PlaceStartPieces(board);
    if (kind == GameKind::Chess && Geo.Opt.Shuffle > 0) PlaceShuffledRank(board, Geo.Opt.Shuffle);
    MirrorForSide1(Geo, board);

    // 9. Counters, castling rights, hands and key of the start position.
    Start = Position{};
    Start.Board = board;
    const bool castling = kind == GameKind::Chess && Geo.Width >= 6 && Geo.Opt.Shuffle == 0;
    Start.Castling.fill(castling ? 1 : 0);
    ComputeKey(Start);
    Current = Start;

    // 10. Step table; switching twice selects side 0's row and leaves side and key unchanged.
    BuildSteps(Geo);
    SwitchSide();
    SwitchSide();

    // 11. Explosion capacities and the expected game lengths.
    CountNeighbours(Geo, board);

    // 12. Evaluation tables. Without random play they depend on nothing but the kind, its
    //     options and the engine's settings: a file of many games of one kind builds them once.
    if (Settings.RandomPlay || evalKind_ != kind || !(evalOpt_ == opt) ||
        !(evalSettings_ == Settings)) {
        BuildEvalTables();
        evalKind_ = Settings.RandomPlay ? GameKind::None : kind;  // random tables: drawn anew
        evalOpt_ = opt;
        evalSettings_ = Settings;
    }

    // 13. The opening book, for standard chess only.
    if (Geo.StandardChess && LoadBook) LoadBook(*this);
}

void Rules::BuildEvalTables() {
    rules::BuildEvalTables(Geo, EmptyBoard, Settings, Rng, Eval);
    evalKind_ = GameKind::None;  // the next set-up builds them again
}

void Rules::PlaceStartPieces(Board& board) {
    const int maxX = Geo.MaxX;
    auto chessRank0 = [&](int x) -> int8_t {
        // Later assignments overwrite earlier ones on narrow boards.
        int8_t piece = 0;
        if (x == 1 || x == maxX - 1) piece = 2;
        if (x == 2 || x == maxX - 2) piece = 3;
        if (x == 0 || x == maxX) piece = 4;
        if (x == (Geo.Width - 1) / 2) piece = 5;
        if (x == Geo.Width / 2) piece = 6;
        return piece;
    };
    auto shogiPiece = [&](int x, int y) -> int8_t {
        // The first rule that matches wins.
        if (y == 2) return 7;
        if (y == 1) {
            if (x == 1) return 3;
            if (x == maxX - 1) return 4;
            return 0;
        }
        if (y != 0) return 0;
        if (x == 4) return 6;
        if (x == 3 || x == maxX - 3) return 11;
        if (x == 2 || x == maxX - 2) return 10;
        if (x == 1 || x == maxX - 1) return 8;
        if (x == 0 || x == maxX) return 9;
        return 0;
    };
    auto junglePiece = [&](int x, int y) -> int8_t {
        if (x == 0 && y == 2) return 1;
        if (x == maxX && y == 0) return 2;
        if (x == 0 && y == 0) return 3;
        if (x == maxX - 2 && y == 2) return 4;
        if (x == maxX - 1 && y == 1) return 5;
        if (x == 2 && y == 2) return 6;
        if (x == 1 && y == 1) return 7;
        if (x == maxX && y == 2) return 8;
        return 0;
    };

    if (Geo.Kind == GameKind::Draughts && Geo.Opt.LineSize > maxX / 2) {
        Geo.Opt.LineSize = maxX / 2;
    }
    if (Geo.Kind == GameKind::Chess) {
        // Castling start squares: side 1's mirror the rank of side 0 vertically.
        Geo.RookSquare0 = {static_cast<uint8_t>(SquareAt(0, 0)),
                           static_cast<uint8_t>(SquareAt(0, Geo.MaxY))};
        Geo.RookSquareMaxX = {static_cast<uint8_t>(SquareAt(maxX, 0)),
                              static_cast<uint8_t>(SquareAt(maxX, Geo.MaxY))};
        Geo.KingSquare = {static_cast<uint8_t>(SquareAt(Geo.Width / 2, 0)),
                          static_cast<uint8_t>(SquareAt(Geo.Width / 2, Geo.MaxY))};
    } else {
        Geo.RookSquare0 = Geo.RookSquareMaxX = Geo.KingSquare = {0, 0};
    }

    for (int k = 0; k < Geo.SquareCount; ++k) {
        const int s = Geo.SquareList[k];
        const int x = Geo.Coords[s].X;
        const int y = Geo.Coords[s].Y;
        int8_t piece = 0;
        switch (Geo.Kind) {
            case GameKind::Draughts:
                if (y < Geo.Opt.LineSize || y == 0) piece = 1;
                break;
            case GameKind::Chess:
                if (y == 1) piece = 1;
                if (y == 0) piece = chessRank0(x);
                break;
            case GameKind::Shogi:
                piece = shogiPiece(x, y);
                break;
            case GameKind::Jungle:
                piece = junglePiece(x, y);
                break;
            default:
                break;
        }
        if (piece != 0) board[s] = piece;
    }
}

void Rules::PlaceShuffledRank(Board& board, int number) {
    const int w = Geo.Width;
    for (int x = 0; x < w; ++x)
        board[SquareAt(x, 0)] = 0;
    auto take = [&number](int base) {
        int r = number % base;
        number /= base;
        return r;
    };
    // The r-th empty square of rank 0 from column 0, or -1.
    auto emptyColumn = [&](int r) {
        for (int x = 0; x < w; ++x) {
            if (board[SquareAt(x, 0)] == 0 && r-- == 0) return x;
        }
        return -1;
    };

    int r = take(std::max(4, w / 2));
    if (r < w / 2) board[SquareAt(2 * r + 1, 0)] = 3;
    r = take(std::max(4, (w + 1) / 2));
    if (r < (w + 1) / 2) board[SquareAt(2 * r, 0)] = 3;
    r = take(std::max(6, w - 2));
    if (int x = emptyColumn(r); x >= 0) board[SquareAt(x, 0)] = 5;

    static constexpr int8_t Rows[10][5] = {
        {2, 2, 4, 6, 4}, {2, 4, 2, 6, 4}, {2, 4, 6, 2, 4}, {2, 4, 6, 4, 2}, {4, 2, 2, 6, 4},
        {4, 2, 6, 2, 4}, {4, 2, 6, 4, 2}, {4, 6, 2, 2, 4}, {4, 6, 2, 4, 2}, {4, 6, 4, 2, 2},
    };
    const int8_t* row = Rows[number % 10];
    for (int i = 0; i < 5; ++i) {
        int x = emptyColumn(0);
        if (x < 0) break;
        board[SquareAt(x, 0)] = row[i];
    }
}

}  // namespace tvx::rules
