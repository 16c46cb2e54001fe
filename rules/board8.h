// Bit sets of an eight-by-eight chess board (bit x + 8y) and the board reading they share with
// the generator: eight cells read with one load, and attack tests through the sets.
#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__) && defined(__x86_64__)
#include <emmintrin.h>
#define TVX_RANKS_SSE2 1
#endif

#include "rules/geometry.h"

namespace tvx::rules {

// The top bits of the eight bytes as the eight low bits (byte b to bit b).
inline uint64_t ByteBits(uint64_t tops) {
    return ((tops >> 7) * 0x0102040810204080ull) >> 56;
}

// Eight cells read as one word (byte o from cell o), told apart without a branch per cell:
// the pieces of side 0 and of side 1 as bits 0..7.
struct CellRun {
    uint64_t Side0, Side1;

    CellRun(const int8_t* cells) {
        uint64_t word = 0;
        std::memcpy(&word, cells, sizeof word);
        if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
        Split(word);
    }
    explicit CellRun(uint64_t word) { Split(word); }

  private:
    // Side 1's pieces are the negative bytes; side 0 holds the others that are neither empty
    // nor off the board (127).
    void Split(uint64_t word) {
        constexpr uint64_t Low7 = 0x7F7F7F7F7F7F7F7Full, High = 0x8080808080808080ull;
        const uint64_t negative = word & High;
        const uint64_t notEmpty = (((word & Low7) + Low7) | word) & High;
        const uint64_t other = word ^ Low7;
        const uint64_t notOff = (((other & Low7) + Low7) | other) & High;
        Side0 = ByteBits(notEmpty & notOff & ~negative);
        Side1 = ByteBits(negative);
    }
};

// Attack tests on an eight-by-eight chess board through bit sets of its 64 squares (bit
// x + 8y): the first piece along a ray is found by one bit scan instead of a walk square by
// square. A listing tests the king's squares this way.
namespace board8 {

constexpr int KingCode = 6;

// The 64 cells of an eight-by-eight board (every cell a square: no cell off the board) read
// once, and the squares holding one code or one side's pieces as bit sets; rank y starts at
// first[y * stride]. WordRanks tells eight cells apart at a time in a 64-bit word; with SSE2
// (every x86-64 processor) Ranks compares sixteen at once and gives the same sets.
class WordRanks {
  public:
    WordRanks() = default;
    WordRanks(const int8_t* first, int stride) {
        for (int y = 0; y < 8; ++y) {
            uint64_t word = 0;
            std::memcpy(&word, first + y * stride, sizeof word);
            if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
            words_[static_cast<size_t>(y)] = word;
        }
    }
    // The squares holding `code`.
    uint64_t Equal(int8_t code) const {
        constexpr uint64_t Low7 = 0x7F7F7F7F7F7F7F7Full;
        uint64_t bits = 0;
        for (int y = 0; y < 8; ++y) {
            const uint64_t x = words_[static_cast<size_t>(y)] ^
                               (0x0101010101010101ull * static_cast<uint8_t>(code));
            bits |= ByteBits(~(((x & Low7) + Low7) | x) & ~Low7) << (8 * y);
        }
        return bits;
    }
    // The squares of side 0's pieces (positive codes) and of side 1's (negative codes).
    uint64_t Side0() const {
        uint64_t bits = 0;
        for (int y = 0; y < 8; ++y)
            bits |= CellRun(words_[static_cast<size_t>(y)]).Side0 << (8 * y);
        return bits;
    }
    uint64_t Side1() const {
        uint64_t bits = 0;
        for (int y = 0; y < 8; ++y)
            bits |= CellRun(words_[static_cast<size_t>(y)]).Side1 << (8 * y);
        return bits;
    }

  private:
    std::array<uint64_t, 8> words_{};
};

#if defined(TVX_RANKS_SSE2)
class Ranks {
  public:
    Ranks() = default;
    Ranks(const int8_t* first, int stride) {
        for (int p = 0; p < 4; ++p) {
            const int8_t* low = first + 2 * p * stride;
            pairs_[p] =
                _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(low)),
                                   _mm_loadl_epi64(reinterpret_cast<const __m128i*>(low + stride)));
        }
    }
    uint64_t Equal(int8_t code) const {
        const __m128i value = _mm_set1_epi8(code);
        return Gather([value](__m128i v) { return _mm_cmpeq_epi8(v, value); });
    }
    uint64_t Side0() const {
        const __m128i zero = _mm_setzero_si128();
        return Gather([zero](__m128i v) { return _mm_cmpgt_epi8(v, zero); });
    }
    uint64_t Side1() const {
        return Gather([](__m128i v) { return v; });  // the sign bits
    }

  private:
    // The top bits of the bytes that test makes of each pair of ranks.
    template <class Test>
    uint64_t Gather(Test test) const {
        uint64_t bits = 0;
        for (int p = 0; p < 4; ++p) {
            const uint64_t mask = static_cast<uint16_t>(_mm_movemask_epi8(test(pairs_[p])));
            bits |= mask << (16 * p);
        }
        return bits;
    }
    __m128i pairs_[4]{};  // a plain array: std::array would drop the vector type's attributes
};
#else
using Ranks = WordRanks;
#endif

// Directions: the four diagonals, then files and ranks. A rising one goes toward higher bits.
constexpr std::array<int, 8> Dx = {1, -1, 1, -1, 0, 0, 1, -1};
constexpr std::array<int, 8> Dy = {1, 1, -1, -1, 1, -1, 0, 0};
constexpr unsigned RisingMask() {
    unsigned mask = 0;
    for (int d = 0; d < 8; ++d) {
        if (Dy[d] > 0 || (Dy[d] == 0 && Dx[d] > 0)) mask |= 1u << d;
    }
    return mask;
}
constexpr bool Rising(int d) {
    return (RisingMask() >> d & 1) != 0;
}

// The number of squares in a set, without relying on a population-count instruction, which a
// build for any x86-64 processor may not use.
constexpr int Count(uint64_t x) {
    x -= (x >> 1) & 0x5555555555555555ull;
    x = (x & 0x3333333333333333ull) + ((x >> 2) & 0x3333333333333333ull);
    x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0Full;
    return static_cast<int>((x * 0x0101010101010101ull) >> 56);
}

struct Tables {
    std::array<std::array<uint64_t, 64>, 8> Ray{};  // the squares beyond s, nearest first
    std::array<uint64_t, 64> Diagonals{}, Lines{};  // the rays of a bishop, of a rook
    std::array<uint64_t, 64> Knight{}, King{};
    std::array<std::array<uint64_t, 64>, 2> PawnFrom{};  // where a side's pawn attacks s from
};

constexpr uint64_t Bit(int x, int y) {
    return x < 0 || x > 7 || y < 0 || y > 7 ? 0 : uint64_t{1} << (x + 8 * y);
}

constexpr Tables MakeTables() {
    Tables t;
    for (int s = 0; s < 64; ++s) {
        const int x = s % 8, y = s / 8;
        for (int d = 0; d < 8; ++d) {
            uint64_t ray = 0;
            for (int k = 1; k < 8; ++k)
                ray |= Bit(x + k * Dx[d], y + k * Dy[d]);
            t.Ray[d][s] = ray;
            (d < 4 ? t.Diagonals : t.Lines)[s] |= ray;
            t.King[s] |= Bit(x + Dx[d], y + Dy[d]);
        }
        constexpr std::array<int, 8> Kx = {1, 2, 2, 1, -1, -2, -2, -1};
        constexpr std::array<int, 8> Ky = {2, 1, -1, -2, -2, -1, 1, 2};
        for (int k = 0; k < 8; ++k)
            t.Knight[s] |= Bit(x + Kx[k], y + Ky[k]);
        // Side 0's pawns capture upward: they attack s from the rank below.
        t.PawnFrom[0][s] = Bit(x - 1, y - 1) | Bit(x + 1, y - 1);
        t.PawnFrom[1][s] = Bit(x - 1, y + 1) | Bit(x + 1, y + 1);
    }
    return t;
}

inline constexpr Tables T = MakeTables();

// The squares a slider on s reaches along direction d on a board occupied as given: the ray up
// to and with its first piece. A ray without a piece ends at the board's corner square beyond
// which nothing lies (63 rising, 0 falling), so no branch is needed.
[[gnu::always_inline]] inline uint64_t RayTo(int d, int s, uint64_t occupied) {
    const uint64_t ray = T.Ray[d][s];
    const int end = Rising(d) ? std::countr_zero((ray & occupied) | Bit(7, 7))
                              : 63 - std::countl_zero((ray & occupied) | 1);
    return ray & ~T.Ray[d][end];
}

// The same along several directions, each known when compiled.
template <int... D>
uint64_t RaysTo(int s, uint64_t occupied) {
    return (RayTo(D, s, occupied) | ...);
}

// One side's pieces on the board and every piece's square, as bit sets.
class Attackers {
  public:
    Attackers() = default;
    // The pieces of bySide on the eight ranks of board (geo: an eight-by-eight chess board).
    // Made out of line, so that the generator's pass around it stays small.
    [[gnu::noinline]] Attackers(const Geometry& geo, const int8_t* board, int bySide)
        : bySide_(bySide) {
        // Rank y starts at cell FirstSquare + y * Stride.
        const int8_t* const first = board + geo.FirstSquare;
        const int stride = geo.Stride;
        uint64_t theirs = 0;
        for (int y = 0; y < 8; ++y) {
            const CellRun rank(first + y * stride);
            occupied_ |= (rank.Side0 | rank.Side1) << (8 * y);
            theirs |= (bySide == 0 ? rank.Side0 : rank.Side1) << (8 * y);
        }
        std::array<uint64_t, KingCode + 1> byCode{};
        const int sign = bySide == 0 ? 1 : -1;
        for (uint64_t bits = theirs; bits != 0; bits &= bits - 1) {
            const int b = std::countr_zero(bits);
            const int code = sign * first[(b & 7) + (b >> 3) * stride];
            byCode[static_cast<size_t>(code)] |= bits & (~bits + 1);
        }
        Take(byCode.data());
    }

    // The pieces of bySide by piece code (entries 1 to 6), all pieces on `occupied`.
    Attackers(int bySide, uint64_t occupied, const uint64_t* byCode)
        : bySide_(bySide), occupied_(occupied) {
        Take(byCode);
    }

    uint64_t Diagonal() const { return diagonal_; }
    uint64_t Straight() const { return straight_; }
    // The pieces of the side that attack square s without a slider (pawns, knights, kings).
    uint64_t Jumpers(int s) const {
        return (T.PawnFrom[bySide_][s] & pawns_) | (T.Knight[s] & knights_) | (T.King[s] & kings_);
    }

    // Whether a piece of the side attacks square s with the square `removed` emptied (bit
    // numbers): the same verdict as the attack test walking the board.
    bool Attack(int s, int removed) const {
        if ((T.PawnFrom[bySide_][s] & pawns_) != 0 || (T.Knight[s] & knights_) != 0 ||
            (T.King[s] & kings_) != 0) {
            return true;
        }
        const uint64_t occupied = occupied_ & ~(uint64_t{1} << removed);
        return ((T.Diagonals[s] & diagonal_) != 0 && Slides(s, 0, occupied, diagonal_)) ||
               ((T.Lines[s] & straight_) != 0 && Slides(s, 4, occupied, straight_));
    }

    // The square of the nearest of the pieces along ray direction d (blockers not empty).
    static int Nearest(int d, uint64_t blockers) {
        return Rising(d) ? std::countr_zero(blockers) : 63 - std::countl_zero(blockers);
    }

  private:
    void Take(const uint64_t* byCode) {
        pawns_ = byCode[1];
        knights_ = byCode[2];
        diagonal_ = byCode[3] | byCode[5];
        straight_ = byCode[4] | byCode[5];
        kings_ = byCode[KingCode];
    }

    // Whether the first piece along one of the four rays from direction `first` on is one of
    // the sliders.
    static bool Slides(int s, int first, uint64_t occupied, uint64_t sliders) {
        for (int d = first; d < first + 4; ++d) {
            const uint64_t blockers = T.Ray[d][s] & occupied;
            if (blockers != 0 && (sliders >> Nearest(d, blockers) & 1) != 0) return true;
        }
        return false;
    }

    int bySide_ = 0;
    uint64_t occupied_ = 0;
    uint64_t pawns_ = 0, knights_ = 0, diagonal_ = 0, straight_ = 0, kings_ = 0;
};

}  // namespace board8

}  // namespace tvx::rules
