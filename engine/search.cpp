// The alpha-beta search core: one node procedure over an explicit per-ply stack. Each node
// does the work for its children: after making a move it probes the table, generates the
// child's moves (and with them its static value and check flags), and decides whether the
// child is a leaf before recursing.
#include "engine/search.h"

#include <algorithm>
#include <cstdlib>
#include <numeric>

namespace tvx::engine {

namespace {

// Division by 2 rounding toward zero, as every ply halving of the search does.
inline int Half(int x) {
    return x / 2;
}

inline int16_t Wrap16(int x) {
    return static_cast<int16_t>(static_cast<uint16_t>(x));
}

// Whether a node's value may go into the table, which holds every value as the position's own.
// A value at or below the node's alpha is only an upper bound: as a win it proves nothing (a
// move that fails low against a mate window is no mate), so it is not stored. An upper bound
// of a loss, or of an ordinary value, is kept as the table always kept it.
inline bool Storable(int value, bool upperBound) {
    return !(upperBound && value >= MateClass);
}

}  // namespace

Engine::Engine(rules::Rules& rules, TranspositionTable& table, EngineHost& host)
    : Clock(host), rules_(rules), table_(table), host_(host) {
    // Every ply's list has room for the largest list of any kind.
    moveStack_.assign(
        static_cast<size_t>(SearchStack::Size + 1) * rules::MaxMoves * rules::MaxMoveBytes, 0);
    explosionCopies_.resize(SearchStack::Size);
    RootScore.reserve(rules::MaxMoves);
    RootLeaf.reserve(rules::MaxMoves);
    RootOrder.reserve(rules::MaxMoves);
    RootBound.reserve(rules::MaxMoves);
    RootDepth.reserve(rules::MaxMoves);
}

bool Engine::SideToMoveInCheck(int p) const {
    // Inside node p the flag names the side to move after the node's moves: the side to move
    // at p is the other one.
    return info_[p].InCheck[rules_.Current.SideToMove ^ 1] != 0;
}

void Engine::PollMessages() {
    if (PollCountdown > 0) {
        --PollCountdown;
        return;
    }
    // 1. Read the clock and adapt the interval so that the next reading comes about
    //    ClockReadMs later: scaled by ClockReadMs / dt, the quotient rounded half away from
    //    zero. A clock that has not moved gives no measure, and the interval doubles. Either
    //    way it at most doubles per reading and never exceeds MaxPollInterval, so that however
    //    far the node rate falls, the next reading is at most MaxPollInterval nodes away.
    const uint64_t now = EngineNow();
    const uint64_t dt = now - lastCheck_;
    LongestReadingGap = std::max(LongestReadingGap, dt);
    const uint64_t grown = std::min<uint64_t>(2 * uint64_t{PollInterval}, MaxPollInterval);
    const uint64_t aimed =
        dt == 0 ? grown : (uint64_t{PollInterval} * ClockReadMs * 2 + dt) / (2 * dt);
    PollInterval = static_cast<uint32_t>(std::clamp<uint64_t>(aimed, 1, grown));
    PollCountdown = PollInterval;
    lastCheck_ = now;
    ElapsedMs = now - StartTime;
    // 2. The event loop is served every PumpMs of search time, and at the first reading.
    if (polled_ && now - lastPoll_ < PumpMs) return;
    polled_ = true;
    lastPoll_ = now;
    host_.ProcessEvents();
    // 3. Time spent in the event loop is not charged to the search.
    const uint64_t after = EngineNow();
    StartTime += after - lastPoll_;
    lastPoll_ = after;
    lastCheck_ = after;
}

void Engine::SetLeafValue(int score, uint8_t reason, int endPly) {
    const int child = Stack.ChildPly;
    Stack.Alpha[child] = Wrap16(rules_.Opt().Suicide ? -score : score);
    Stack.Leaf[child] = {static_cast<uint8_t>(endPly), reason};
    ++LeafCounts[reason];
}

void Engine::SetNodeStaticValue(int p) {
    const int score = Stack.StaticValue[p];
    Stack.Alpha[p] = Wrap16(rules_.Opt().Suicide ? -score : score);
    Stack.Leaf[p] = {static_cast<uint8_t>(p - 1), LeafDepth};
    ++LeafCounts[LeafDepth];
}

void Engine::SetNodeWithoutLegalMove(int p) {
    // As the parent would have classified the node: a Depth leaf at the static value, a mate or
    // a stalemate (a draw in the kinds that have illegal moves: Chess and Shogi).
    if (Stack.MinPriority[p] > 0) {
        SetNodeStaticValue(p);
        return;
    }
    const bool suicide = rules_.Opt().Suicide;
    int score;
    LeafRecord leaf{static_cast<uint8_t>(p - 1), LeafDepth};
    if (SideToMoveInCheck(p)) {
        const int lost = -32767 + Half(p);
        score = suicide ? -lost : lost;
        leaf.Reason = LeafCheckmate;
    } else {
        const bool forRootSide = (((p - 1) % 2) == 0) == !suicide;
        score = forRootSide ? Options.DrawScore : -Options.DrawScore;
        leaf.Reason = LeafStalemate;
    }
    Stack.Alpha[p] = Wrap16(score);
    Stack.Leaf[p] = leaf;
    ++LeafCounts[leaf.Reason];
}

void Engine::SetDrawValue(uint8_t reason, int endPly) {
    // The option is the value of a draw for the side to move at the root (odd plies).
    const int p = Stack.CurrentPly;
    const bool forRootSide = ((p % 2) == 0) == !rules_.Opt().Suicide;
    const int child = Stack.ChildPly;
    Stack.Alpha[child] = Wrap16(forRootSide ? Options.DrawScore : -Options.DrawScore);
    Stack.Leaf[child] = {static_cast<uint8_t>(endPly), reason};
    ++LeafCounts[reason];
}

void Engine::GenerateChild(int p) {
    rules_.List = stackTop_;
    rules_.SearchPly = p;  // the falling-stone evaluation reads the ply of the search
    rules_.GenerateMoves();
    rules_.SearchPly = 0;
    const rules::GeneratorState& g = rules_.Gen;
    Stack.MoveCount[p + 1] = static_cast<uint16_t>(g.GenMoveCount);
    // A static value is never a mate score: only a position the rules have decided is.
    Stack.StaticValue[p + 1] = static_cast<int16_t>(
        std::clamp<int>(g.StaticEval, -LargestStaticScore, LargestStaticScore));
    PlyInfo& info = info_[p + 1];
    info.InCheck = g.InCheck;
    info.Sum = g.Sum;
    info.MaxPriority = g.MaxPriority;
    info.CaptureFlag = g.CaptureFlag;
    info.LineComplete = rules_.Kind() == rules::GameKind::Gomoku ? g.LineComplete : 0;
}

bool Engine::ClassifyChild(int p, bool nullMove) {
    illegalChild_ = false;
    using rules::GameKind;
    rules::Rules& r = rules_;
    const GameKind kind = r.Kind();
    const bool chessLike = kind == GameKind::Chess || kind == GameKind::Shogi;
    const int child = p + 1;
    const int childSide = r.Current.SideToMove;
    const int mover = childSide ^ 1;

    if (!nullMove) {
        table_.Prefetch(r.Current.HashKey);
        // 1. A position of the game before the search.
        if (r.RepetitionCount() >= 1) {
            SetDrawValue(LeafGameRepetition, p);
            return true;
        }
        // 2. A position met before on the search path. The keys kept per ply have the side
        //    component toggled (the node's flag names the side after its moves), so the
        //    child's key is compared with the same toggle: the same board with the same side
        //    to move.
        if (r.Geo.PieceMoves) {
            const uint64_t toggled = r.Current.Key() ^ r.Keys.SideKey;
            const auto key = static_cast<uint32_t>(toggled);
            const auto lock = static_cast<uint32_t>(toggled >> 32);
            for (int i = 1; i <= p - 1; ++i) {
                if (Stack.KeyAtPly[i] == key && Stack.LockAtPly[i] == lock) {
                    SetDrawValue(LeafSearchRepetition, p);
                    return true;
                }
            }
        }
        //    Most moves that leave the mover's own king attacked (step 5) are seen by an attack
        //    test on the king, without generating the child's moves. Any other child's moves
        //    (step 4) are generated now, while the table's slot is loaded: few probes find a
        //    value, and the generation changes nothing the probe or its leaf reads. Both
        //    verdicts count after the probe, which may find such a position too (stored under
        //    a node's key with the side toggled).
        const bool kingTaken = chessLike && r.KingSurelyCapturable(mover);
        if (!kingTaken) GenerateChild(p);
        // 3. The transposition table. Its values are already search values: they are taken
        //    as they are (no sign change for Suicide games, which the stored values carry).
        const HashSite site{r.Current.HashKey, r.Current.HashLock, p, r.Current.SideToMove};
        const HashProbe hit = table_.Probe(site, Stack.RemainingDepth[p]);
        if (hit.Usable) {
            Stack.Alpha[child] = hit.Value;
            Stack.Leaf[child] = {static_cast<uint8_t>(p + 1),
                                 static_cast<uint8_t>(LeafHashBase - hit.Depth)};
            Stack.Pv[child][0] = hit.Move;
            ++LeafCounts[Stack.Leaf[child].Reason];
            return true;
        }
        if (kingTaken) {
            SetLeafValue(32767 - Half(p), LeafCheckmate, p - 1);
            illegalChild_ = true;
            return true;
        }
    }

    // 4. The child's moves, static value and check flags (generated above unless this is a
    //    null move). A null move's child is the same position with the other side to move: its
    //    own moves are generated as for any child, and it counts as having no forcing move.
    if (nullMove) GenerateChild(p);
    PlyInfo& info = info_[child];
    if (nullMove) info.MaxPriority = 0;
    const int staticValue = Stack.StaticValue[child];

    if (!nullMove) {
        // 5. A move that left the mover's own king attacked loses the king.
        if (chessLike && info.InCheck[mover]) {
            SetLeafValue(32767 - Half(p), LeafCheckmate, p - 1);
            illegalChild_ = true;
            return true;
        }
        // 6. The game is over: a completed line (its empty cells are still listed as moves),
        //    or no moves.
        const int lost = -32767 + Half(p + 1);
        if (info.LineComplete != 0) {
            SetLeafValue(lost, LeafCheckmate, p);
            return true;
        }
        if (Stack.MoveCount[child] == 0) {
            if (kind == GameKind::Gomoku) {
                SetDrawValue(LeafNoPieceDraw, p);
            } else if (info.Sum[childSide] == 0) {
                SetLeafValue(lost, LeafNoPieceWin, p);
            } else if (info.InCheck[childSide]) {
                SetLeafValue(lost, LeafCheckmate, p);
            } else if (chessLike) {
                SetDrawValue(LeafStalemate, p);
            } else {
                SetLeafValue(lost, LeafStalemate, p);
            }
            return true;
        }
    }

    // 9. Too long without progress.
    if (info.MaxPriority < 140 && static_cast<int>(r.Current.LongDraw) + 1 >= r.Geo.LongDrawLimit) {
        SetDrawValue(LeafRepMoves, p);
        return true;
    }
    // 10. Kind-specific limits.
    int leafValue = staticValue;
    if (kind == GameKind::Draughts) {
        if (info.CaptureFlag == 0 && p + 1 >= MaxDepthNow) {
            SetLeafValue(staticValue, LeafCan, p);
            return true;
        }
    } else if (chessLike && info.Sum[0] < 1150 && info.Sum[1] < 1150 && !r.Opt().Illegal) {
        const int low = r.InsufficientMaterial(r.Current, info.Sum[childSide], info.Sum[mover]);
        if (low != 0) {
            SetDrawValue(LeafLowMaterial, p);
            leafValue = Stack.Alpha[child];
            Stack.StaticValue[child] = static_cast<int16_t>(leafValue);
            if (low == 2) return true;
        }
    }
    // 11. The level's depth limit.
    if (p >= MaxDepthNow - 1) {
        SetLeafValue(leafValue, LeafMaxDepth, p);
        return true;
    }
    // 12.
    Stack.RemainingDepth[child] = Stack.RemainingDepth[p];
    Stack.MinPriority[child] = 0;
    const int moves = Stack.MoveCount[child];
    bool decided = false;
    [&] {
        // 13. A single reply costs no depth.
        if (moves == 1) return;
        // 14. Lines far beyond the iteration depth end here.
        if (2 * IterationDepth + 6 <= p) {
            SetLeafValue(leafValue, LeafLimit, p);
            decided = true;
            return;
        }
        // 15. A compulsory capture costs no depth.
        if (r.Opt().MustCapture && info.CaptureFlag != 0) return;
        // 16. Beyond the horizon only forcing moves are searched, more so the deeper.
        Stack.MinPriority[child] = QuiescenceThreshold(Stack.RemainingDepth[child]);
        // 17. Futility: the child cannot raise alpha.
        const bool childInCheck = chessLike && info.InCheck[childSide];
        if (Options.FutilityPruning && Stack.RemainingDepth[p] <= 256 && !childInCheck &&
            -leafValue < Stack.Alpha[p]) {
            SetLeafValue(leafValue, LeafAlpha, p);
            decided = true;
            return;
        }
        // 18. One ply less; checks are searched fully.
        Stack.RemainingDepth[child] -= 256;
        if (childInCheck) {
            Stack.MinPriority[child] = 0;
            return;
        }
        if (nullMove) Stack.RemainingDepth[child] -= 512;
        if (Stack.MinPriority[child] > info.MaxPriority) {
            SetLeafValue(leafValue, LeafDepth, p);
            decided = true;
        }
    }();
    if (decided) return true;

    // 19. Selective pruning against the root's value.
    const int v = Options.Selectivity;
    if (info.CaptureFlag == 0 && moves > 1 && v != 0 && Stack.RemainingDepth[child] <= v &&
        (IterationDepth > 1 || Stack.MoveIndex[1] > 0) && std::abs(Stack.Alpha[1]) < MateClass) {
        const int a = Stack.Alpha[1];
        const int e = leafValue;
        const int depth = Stack.RemainingDepth[child];
        const int centre = a / 2;
        const int half = std::abs(a / 2);
        const bool even = p % 2 == 0;
        const int distance = even ? std::abs(centre + e) : std::abs(centre - e);
        int margin;
        if (a >= -e) {
            margin = even ? 64 * depth + 64 : 256 * depth + 256;
        } else {
            margin = even ? 256 * depth + 384 : 256 * depth + 512;
        }
        if (distance > half + margin) {
            SetLeafValue(leafValue, LeafSelectivity, p);
            return true;
        }
    }
    // 20. The child is searched.
    return false;
}

void Engine::SearchChild(int p, int alpha, int beta) {
    Stack.Alpha[p + 1] = Wrap16(alpha);
    Stack.Beta[p + 1] = Wrap16(beta);
    SearchNode();
}

void Engine::UndoMove(int p, const uint8_t* move) {
    rules::Rules& r = rules_;
    if (r.Kind() == rules::GameKind::Explosion) {
        r.CopyPosition(explosionCopies_[p], r.Current);
    } else if (move != nullptr) {
        r.UnmakeMove(move);
    }
    r.Current.HashKey = Stack.KeyAtPly[p];
    r.Current.HashLock = Stack.LockAtPly[p];
    r.Current.LongDraw = saved_[p].LongDraw;
    r.Current.EpSquare = saved_[p].EpSquare;
    r.Current.Castling = saved_[p].Castling;
}

void Engine::PublishMove(int p, int index, const uint8_t* move, int number) {
    Info.MoveIndex[p - 1] = static_cast<int16_t>(index);
    auto& record = Info.MoveRecord[p - 1];
    if (move != nullptr) {
        std::copy_n(move, rules_.Geo.MoveSize, record.begin());
    } else {
        record.fill(0);
    }
    host_.ReportCurrentMove(p, number);
}

void Engine::SearchNode() {
    rules::Rules& r = rules_;
    const size_t recordSize = static_cast<size_t>(r.Geo.MoveSize);

    // 1. Enter: the flag now names the side to move after this node's moves.
    r.SwitchSide();
    const int p = ++Stack.CurrentPly;
    Stack.ChildPly = p + 1;
    uint8_t* const listBase = stackTop_;
    listBase_[p] = listBase;
    stackTop_ = listBase + Stack.MoveCount[p] * recordSize;
    // 2.
    if (p > SelectiveDepth) {
        SelectiveDepth = p;
        Info.SelectiveDepth = static_cast<uint8_t>(std::min(p, 255));
        host_.ReportSelectiveDepth(p);
    }
    // 3. The null move comes first where it may be tried.
    Stack.MoveIndex[p] = (p >= 2 && Options.NullMovePruning && Stack.MoveIndex[p - 1] != -1 &&
                          !SideToMoveInCheck(p) && Stack.MinPriority[p] == 0)
                             ? -1
                             : 0;
    if (p == 2) {
        Info.Alpha = Stack.Alpha[2];
        Info.Beta = Stack.Beta[2];
        Info.Ply2MoveCount = Stack.MoveCount[2];
        host_.ReportRootWindow(Stack.Alpha[2], Stack.Beta[2]);
    }
    // 4. What every move's undo restores.
    saved_[p] = {r.Current.LongDraw, r.Current.EpSquare, r.Current.Castling};
    Stack.KeyAtPly[p] = r.Current.HashKey;
    Stack.LockAtPly[p] = r.Current.HashLock;
    if (r.Kind() == rules::GameKind::Explosion) explosionCopies_[p] = r.Current;
    bestMove_[p] = -1;
    bool cutoff = false;
    // A move that leaves the own king attacked is refuted and never gives the node its value:
    // the first move's right to set the value passes to the first legal move after it.
    bool legalMove = false;
    bool searchedMove = false;
    bool firstSetsValue = false;
    // A move left out for its low priority: the node does not know all its moves' values.
    bool skippedMove = false;
    // The window's lower end on entry: a value at or below it is only an upper bound.
    const int entryAlpha = Stack.Alpha[p];

    // 5.
    PollMessages();
    if (SearchResult == SearchRunning) {
        // 6. This node's list stays reserved while the null move is tried: the null move's
        //    child generates its own moves above it (see ClassifyChild).
        // 7. The move loop.
        while (Stack.MoveIndex[p] < Stack.MoveCount[p]) {
            const int index = Stack.MoveIndex[p];
            int number;
            if (p == 1) {
                number = RootOrder[index];
            } else if (index == -1) {
                number = NullMoveNumber;
            } else {
                number = index;
            }
            Stack.MoveNumber[p] = number;
            const bool nullMove = number == NullMoveNumber;
            const uint8_t* move = nullMove ? nullptr : listBase + number * recordSize;
            if (p <= 2) PublishMove(p, index, move, number);

            // The root skips moves already proven lost.
            if (p == 1 && RootScore[number] != NoScore && RootScore[number] <= -32735 &&
                ProvenMate(RootScore[number], RootBound[number]) && MateMode != 2 &&
                RootLeaf[number].Reason != LeafAlpha && RootLeaf[number].Reason != LeafBeta) {
                ++Stack.MoveIndex[p];
                continue;
            }
            // 7.3
            if (!nullMove && move[0] < Stack.MinPriority[p]) {
                skippedMove = true;
                ++Stack.MoveIndex[p];
                continue;
            }
            if (HardLimitReached()) {
                SearchResult = SearchStopAndUse;
                break;
            }
            ++Nodes;
            if (index == 0) firstSetsValue = true;
            Stack.Leaf[p + 1] = {};
            r.Current.SideToMove ^= 1;
            r.MakeMove(move);
            r.Current.SideToMove ^= 1;
            const bool decided = ClassifyChild(p, nullMove);
            const bool illegal = decided && illegalChild_;
            if (!nullMove) searchedMove = true;
            if (!illegal && !nullMove) legalMove = true;

            // 7.4 and 7.5: search and back up.
            if (p == 1) {
                SearchRootMove(number, decided);
            } else {
                if (!decided) {
                    const int alpha = Stack.Alpha[p], beta = Stack.Beta[p];
                    if (nullMove) {
                        SearchChild(p, -beta, -beta + 1);
                    } else if (!Options.AspirationWindow || bestMove_[p] < 0) {
                        SearchChild(p, -beta, -alpha);
                    } else {
                        SearchChild(p, -alpha - 1, -alpha);
                        const int s = -Stack.Alpha[p + 1];
                        if (SearchResult == SearchRunning && alpha < s && s < beta) {
                            GenerateChild(p);  // the first search left other lists behind
                            Stack.Leaf[p + 1] = {};
                            SearchChild(p, -beta, -alpha);
                        }
                    }
                }
                if (SearchResult == SearchRunning && Stack.Alpha[p + 1] != NoScore && !illegal) {
                    const int s = -Stack.Alpha[p + 1];
                    if (s >= Stack.Beta[p]) {
                        Stack.Alpha[p] = Stack.Beta[p];
                        if (bestMove_[p] < 0) {
                            bestMove_[p] = number;
                            Stack.Leaf[p] = {1, LeafBeta};
                        }
                        cutoff = true;
                    } else if (!nullMove && (s > Stack.Alpha[p] || firstSetsValue)) {
                        bestMove_[p] = number;
                        // Keyed by the position after the move, which is still on the board.
                        if (Storable(s, s <= Stack.Alpha[p])) {
                            table_.StoreHash(
                                {r.Current.HashKey, r.Current.HashLock, p, r.Current.SideToMove},
                                Stack.Leaf[p + 1].Reason, HashEntry::Exact, Stack.RemainingDepth[p],
                                static_cast<uint16_t>(number), Wrap16(s));
                        }
                        Stack.Alpha[p] = Wrap16(s);
                        Stack.Leaf[p] = Stack.Leaf[p + 1];
                        Stack.Pv[p][0] = static_cast<uint16_t>(number);
                        const int end = std::min<int>(Stack.Leaf[p + 1].EndPly, MaxPly);
                        for (int i = p + 1; i <= end; ++i)
                            Stack.Pv[p][i - p] = Stack.Pv[p + 1][i - p - 1];
                    }
                    if (!nullMove) firstSetsValue = false;
                }
            }
            // 7.6 Undo.
            UndoMove(p, move);
            if (SearchResult != SearchRunning || cutoff) break;
            // 7.7
            ++Stack.MoveIndex[p];
        }
        // A node whose moves gave it no value, or only the value of a lost game, may not have
        // looked at all its moves. When it left moves out for their low priority (beyond the
        // horizon), its quiet moves were not looked at: it neither knows anything from its
        // window nor has it lost because every move it searched loses. Its value is then its
        // static value, as if none of its moves had been forcing enough, and it keeps no best
        // move. When every move was searched and each left the own king attacked, the side has
        // no legal move: mated when in check, else stalemated.
        const bool ended = p >= 2 && SearchResult == SearchRunning && !cutoff &&
                           Stack.MoveIndex[p] >= Stack.MoveCount[p];
        if (ended && skippedMove && (!legalMove || Stack.Alpha[p] <= -MateClass)) {
            SetNodeStaticValue(p);
            bestMove_[p] = -1;
        } else if (ended && searchedMove && !legalMove) {
            SetNodeWithoutLegalMove(p);
        }
        // 8. The node's best move and value, under the key the position has inside the node
        //    (its side component toggled). The entry the parent stored for the move that led
        //    here uses the position's own key, so both survive: lines are rebuilt by following
        //    the nodes' entries.
        if (p >= 2 && SearchResult == SearchRunning && !cutoff && bestMove_[p] >= 0 &&
            Storable(Stack.Alpha[p], Stack.Alpha[p] <= entryAlpha)) {
            table_.StoreHash({r.Current.HashKey, r.Current.HashLock, p, r.Current.SideToMove},
                             Stack.Leaf[p].Reason, HashEntry::Exact, Stack.RemainingDepth[p],
                             static_cast<uint16_t>(bestMove_[p]), Stack.Alpha[p]);
        }
    }
    // 9. Exit.
    if (SearchResult == SearchRunning) {
        if (p == 2) {
            Info.Ply2MoveCount = 0xFFFF;
            PublishMove(2, -1, nullptr, -1);
        }
        if (p == 1) {
            Stack.MoveNumber[1] = -1;
            Stack.MoveIndex[1] = -1;
            PublishMove(1, -1, nullptr, -1);
        }
    }
    --Stack.CurrentPly;
    Stack.ChildPly = Stack.CurrentPly + 1;
    r.SwitchSide();
    stackTop_ = listBase;
}

// One root move after it was made and classified: its window, its search, the bound of the
// result, the report, the move-up in the root order and the single re-search after a fail.
void Engine::SearchRootMove(int move, bool decided) {
    const int index = Stack.MoveIndex[1];
    const int multiPV = std::max(1, Options.MultiPV);
    // 2. The window.
    MateMode = 0;
    MaxDepthNow = MaxDepthCfg;
    int windowAlpha = -Infinite, windowBeta = Infinite;
    if (index + 1 > multiPV) {
        // Is this move better than the last one shown?
        windowAlpha = RootScore[RootOrder[multiPV - 1]];
        windowBeta = windowAlpha + 1;
    } else {
        const uint8_t reason = RootLeaf[move].Reason;
        const int known = RootScore[move];
        // Only a proven mate narrows the search to a longer resistance or a faster mate.
        const bool proven = ProvenMate(known, RootBound[move]);
        if (reason != LeafNone && reason != LeafAlpha && reason != LeafBeta) {
            if (known <= -MateClass && proven) {
                // Look for a longer resistance.
                MaxDepthNow = (known + 32766) * 2 - 3;
                MateMode = 2;
                windowAlpha = known + 1;
            } else if (known >= MateClass && proven) {
                // Look for a faster mate.
                MaxDepthNow = (32766 - known) * 2 - 3;
                MateMode = 1;
                windowAlpha = known + 1;
            } else if (std::abs(Stack.Alpha[1]) < MateClass) {
                // Aspiration around the current root value, in 16-bit arithmetic.
                windowAlpha = Wrap16(Stack.Alpha[1] - AspirationMargin);
                windowBeta = Wrap16(Stack.Alpha[1] + AspirationMargin);
            }
            // Otherwise the root holds no value to aspire around (the full window a line of
            // MultiPV leaves for the next, or a mate bound): the move gets the full window, as
            // a window wrapped around the end of the range would make any value a mate.
        }
    }
    Stack.Alpha[1] = Wrap16(windowAlpha);
    Stack.Beta[1] = Wrap16(windowBeta);
    if (!decided) SearchChild(1, -Stack.Beta[1], -Stack.Alpha[1]);
    if (SearchResult != SearchRunning) return;

    bool research = false;
    for (;;) {
        const int s = -Stack.Alpha[2];
        // 3. The bound of the result.
        uint8_t bound = 0;
        if (!research) {
            if (s <= Stack.Alpha[1]) bound = 2;
            if (s >= Stack.Beta[1]) bound = 1;
        }
        // 4.
        RootScore[move] = Wrap16(s);
        RootBound[move] = bound;
        RootDepth[move] = static_cast<uint8_t>(IterationDepth);
        RootLeaf[move] = Stack.Leaf[2];
        // 5. Moves beyond the lines shown are reported only when they beat the last one.
        const bool shown = research || index < multiPV ||
                           (s > RootScore[RootOrder[multiPV - 1]] &&
                            !(MateMode != 0 && std::abs(Stack.Alpha[2]) <= MateClass));
        if (!shown) break;
        // 6. Report; a winning mate limits the depth; move up in the order.
        Info.RootScore = Wrap16(s);
        Info.Bound = bound;
        host_.ReportLine(move, s, bound);
        // A win found limits the depth; a fail low against a mate window is no win.
        if (s >= MateClass && ProvenMate(s, bound)) {
            MateMode = 1;
            MaxDepthNow = (32766 - s) * 2 - 1;
        }
        if (!research && index > 0) {
            int k = static_cast<int>(std::find(RootOrder.begin(), RootOrder.end(), move) -
                                     RootOrder.begin());
            while (k > 0 && RootScore[RootOrder[k - 1]] < s) {
                std::swap(RootOrder[k - 1], RootOrder[k]);
                --k;
            }
        }
        // 7. Stop after a root move beyond the depth limit.
        if (IterationDepth > MaxDepthNow) {
            StopReason = StopLevel;
            SearchResult = SearchStopAndUse;
            return;
        }
        // 8. One re-search with the window opened on the failing side.
        if (decided || bound == 0 || research || WinsOnly()) break;
        GenerateChild(1);
        const int a = bound == 1 ? s : -Infinite;
        const int b = bound == 1 ? Infinite : s - 1;
        Stack.Alpha[1] = Wrap16(a);
        Stack.Beta[1] = Wrap16(b);
        Stack.Leaf[2] = {};
        SearchChild(1, -b, -a);
        if (SearchResult != SearchRunning) return;
        research = true;
    }
    // 9. The window for the next root move.
    const int s = RootScore[move];
    if (WinsOnly()) {
        Stack.Alpha[1] = MateClass;
        Stack.Beta[1] = Infinite;
    } else if (index + 1 >= multiPV) {
        Stack.Alpha[1] = Wrap16(s);
        Stack.Beta[1] = Wrap16(s + 1);
    } else {
        Stack.Alpha[1] = -Infinite;
        Stack.Beta[1] = Infinite;
    }
    Stack.Leaf[1] = Stack.Leaf[2];
}

bool Engine::HardLimitReached() const {
    if (Limits.Nodes != 0 && Nodes >= Limits.Nodes) return true;
    if (Limits.MoveTimeMs != 0 && ElapsedMs >= Limits.MoveTimeMs) return true;
    if (EngineMode != 2 || LevelBudget.HardLimit == Unlimited) return false;
    const auto limit = static_cast<uint64_t>(std::max<int64_t>(0, LevelBudget.HardLimit));
    return LevelBudget.ByNodes ? Nodes >= limit : ElapsedMs >= limit;
}

// The stop rules checked before every iteration; the first that applies names the reason.
bool Engine::StopBeforeIteration() {
    StopReason = [this]() -> uint8_t {
        const uint8_t type = LevelInForce.Type;
        if (IterationDepth >= MaxPly) return StopMaxDepth;
        if (type != LevelType::ShortestWin) {
            if (IterationDepth + 1 >= MaxDepthNow) return StopMaxDepth;
            // The last iteration reached no deeper: another one would change nothing.
            if (IterationDepth > SelectiveDepth && !table_.Enabled()) return StopNoIncrement;
        }
        if (IsTimeManaged(LevelInForce) && EngineMode == 2) {
            // A single move is searched once, so that its line is known.
            if (RootOrder.size() == 1 && IterationDepth >= 1) return StopNoChoice;
            const int best = RootOrder[0];
            if (IterationDepth >= 1 &&
                (ProvenMate(RootScore[best], RootBound[best]) || MateMode != 0)) {
                return StopWin;
            }
            if (type == LevelType::TimeControl && MinimumThinkingTime(LevelInForce) > ElapsedMs) {
                return StopNone;
            }
            if (type == LevelType::Hourglass || type == LevelType::Average ||
                type == LevelType::TimeControl) {
                // Would the next iteration finish in time? Estimated from the growth of the
                // last two.
                uint64_t finish;
                if (PreviousIterationMs == 0) {
                    finish = 3 * LastIterationMs;
                } else {
                    const uint64_t grown = ((LastIterationMs + 100) * (LastIterationMs + 100) +
                                            (PreviousIterationMs + 100) / 2) /
                                           (PreviousIterationMs + 100);
                    finish = ElapsedMs + std::max(LastIterationMs, grown);
                }
                // Twice the budget, saturating: a budget beyond half the range means no stop.
                const int64_t soft = LevelBudget.SoftBudget;
                if (soft <= Unlimited / 2 &&
                    ElapsedMs + finish > static_cast<uint64_t>(2 * std::max<int64_t>(0, soft))) {
                    return StopLevel;
                }
            }
            if (type == LevelType::Minimal) {
                if (LevelInForce.ByNodes ? static_cast<int64_t>(Nodes) > LevelInForce.Nodes
                                         : ElapsedMs > LevelInForce.Time) {
                    return StopLevel;
                }
            }
        }
        if (type == LevelType::FixedDepth && LevelInForce.Depth <= IterationDepth) {
            return StopLevel;
        }
        // Limits given for this search.
        if (Limits.Depth > 0 && Limits.Depth <= IterationDepth) return StopLevel;
        if (Limits.MoveTimeMs > 0 && ElapsedMs >= Limits.MoveTimeMs) return StopLevel;
        return StopNone;
    }();
    if (HardLimitReached()) StopReason = StopLevel;
    return StopReason != StopNone;
}

int ChooseBookMove(std::span<const uint16_t> weights, int bookAccept, support::Random& rng) {
    int best = 0;
    for (const uint16_t w : weights)
        best = std::max<int>(best, w);
    if (best == 0) return -1;
    // The quotient rounded half away from zero.
    const int divisor = std::max(1, bookAccept);
    const int threshold = (2 * best + divisor) / (2 * divisor);
    auto accepted = [threshold](uint16_t w) { return w >= 1 && w >= threshold; };
    int candidates = 0;
    for (const uint16_t w : weights)
        candidates += accepted(w);
    if (candidates == 0) return -1;
    int pick = static_cast<int>(rng.Next(static_cast<uint32_t>(candidates)));
    for (int i = 0; i < static_cast<int>(weights.size()); ++i) {
        if (accepted(weights[i]) && pick-- == 0) return i;
    }
    return -1;
}

std::string_view StopReasonText(int reason) {
    static constexpr std::string_view Texts[] = {"",          "Max Depth", "No Increment",
                                                 "No Choise", "Level",     "Win"};
    return reason >= 0 && reason < 6 ? Texts[reason] : "";
}

int Engine::Analyse(const SearchLimits& limits) {
    rules::Rules& r = rules_;
    uint8_t* const callerList = r.List;

    RootPosition = r.Current;
    // The root list at the bottom of the move stack.
    stackTop_ = moveStack_.data();
    r.List = stackTop_;
    r.GenerateMoves();
    const int rootStatic =
        std::clamp<int>(r.Gen.StaticEval, -LargestStaticScore, LargestStaticScore);
    r.LegalMoves(true);
    const int count = r.MoveCount();
    r.List = callerList;

    Limits = limits;
    SearchResult = SearchRunning;
    StopReason = StopNone;
    MateMode = 0;
    Nodes = 1;
    SelectiveDepth = 0;
    LeafCounts.fill(0);
    IterationDepth = 0;
    Info = SearchInfo{};
    Info.RootScore = Wrap16(rootStatic);
    Info.RootMoveCount = static_cast<uint16_t>(count);
    host_.SetClockEngineState(0);
    host_.ProcessEvents();
    host_.RefreshMenus();
    // "Win in n moves" searches 2n - 1 plies: the last iteration ends one ply short of 2n.
    MaxDepthCfg = LevelInForce.Type == LevelType::WinIn
                      ? std::clamp(2 * static_cast<int>(LevelInForce.WinIn), 2, MaxPly)
                      : MaxPly;
    // A line game ends when the board is full.
    if (r.Kind() == rules::GameKind::Gomoku) {
        MaxDepthCfg = std::min(MaxDepthCfg, r.CountEmpty(r.Current) + 1);
    }
    MaxDepthNow = MaxDepthCfg;
    Stack = SearchStack{};
    PollCountdown = 0;
    polled_ = false;
    LongestReadingGap = 0;
    // Time already used on this move counts.
    const uint64_t now = EngineNow();
    StartTime = std::min(now, host_.MoveStartedAt(now));
    lastPoll_ = now;
    lastCheck_ = now;
    ElapsedMs = now - StartTime;
    LastIterationMs = PreviousIterationMs = 0;
    if (count == 0) {
        SearchResult = SearchAbort;  // nothing to play
        return -1;
    }

    // Root order: by MovePriority, highest first (lowest first in Suicide games).
    RootScore.assign(count, NoScore);
    RootLeaf.assign(count, LeafRecord{});
    RootBound.assign(count, 0);
    RootDepth.assign(count, 0);
    RootOrder.resize(count);
    for (int i = 0; i < count; ++i)
        RootOrder[i] = i;
    const size_t size = static_cast<size_t>(r.Geo.MoveSize);
    auto key = [&](int i) {
        const int priority = moveStack_[i * size];
        return r.Opt().Suicide ? priority : -priority;
    };
    // A stable insertion sort: equal keys keep list order.
    for (int i = 1; i < count; ++i) {
        const int moving = RootOrder[i];
        int k = i;
        while (k > 0 && key(RootOrder[k - 1]) > key(moving)) {
            RootOrder[k] = RootOrder[k - 1];
            --k;
        }
        RootOrder[k] = moving;
    }
    // Excluded root moves are not searched: they leave the order.
    const bool excluding = RootExcluded.size() == static_cast<size_t>(count) &&
                           std::count(RootExcluded.begin(), RootExcluded.end(), 0) > 0 &&
                           std::count(RootExcluded.begin(), RootExcluded.end(), 0) < count;
    if (excluding) {
        std::erase_if(RootOrder, [this](int move) { return RootExcluded[move] != 0; });
    }

    // A command handled at the start (stop, quit) ends the search before it begins.
    if (SearchResult != SearchRunning) return RootOrder[0];
    // The book answers a search for a move without searching.
    if (OwnBook && EngineMode == 2 && LevelInForce.Type != LevelType::Infinite && BookWeights &&
        !excluding) {
        const std::span<uint16_t> weights(bookWeights_.data(), static_cast<size_t>(count));
        std::fill(weights.begin(), weights.end(), uint16_t{0});
        r.List = moveStack_.data();
        BookWeights(r, weights);
        r.List = callerList;
        const int chosen = ChooseBookMove(weights, BookAccept, BookRandom);
        if (chosen >= 0) {
            Nodes = 0;
            for (const uint16_t w : weights)
                Nodes += w;  // the reports show the sum
            std::iota(RootOrder.begin(), RootOrder.end(), 0);
            std::swap(RootOrder[0], RootOrder[chosen]);
            SearchResult = SearchDecided;
            return chosen;
        }
    }
    if (HardLimitReached()) {
        SearchResult = SearchDecided;
        return RootOrder[0];
    }
    // Random play draws new random terms for every search.
    if (r.Settings.RandomPlay) r.BuildEvalTables();
    host_.SetClockEngineState(EngineMode);

    Stack.Alpha[1] = -Infinite;
    Stack.Beta[1] = Infinite;
    for (;;) {
        if (LevelInForce.Type == LevelType::ShortestWin) {
            MaxDepthNow = IterationDepth + 1;
        } else if (LevelInForce.Type != LevelType::WinIn && MaxDepthNow == MaxDepthCfg) {
            Stack.Leaf[1] = {};
        }
        if (WinsOnly() && IterationDepth >= 2) {
            Stack.Alpha[1] = MateClass;
            Stack.Beta[1] = Infinite;
        }
        if (IterationDepth == 0) {
            Stack.Alpha[1] = -Infinite;
            Stack.Beta[1] = Infinite;
        }
        if (StopBeforeIteration()) {
            SearchResult = SearchStopAndUse;
            break;
        }
        Stack.RemainingDepth[1] = IterationDepth * 256;
        ++IterationDepth;
        Info.Depth = static_cast<uint8_t>(IterationDepth);
        Info.SelectiveDepth = 0;
        host_.ReportSelectiveDepth(0);
        host_.ReportRootWindow(Stack.Alpha[1], Stack.Beta[1]);
        Stack.MinPriority[1] = 0;
        Stack.StaticValue[1] = static_cast<int16_t>(rootStatic);
        Stack.MoveCount[1] = static_cast<uint16_t>(RootOrder.size());
        stackTop_ = moveStack_.data();
        const uint64_t before = ElapsedMs;
        SearchNode();
        Stack.MoveNumber[1] = -1;
        ElapsedMs = EngineNow() - StartTime;
        if (SearchResult != SearchRunning) break;
        PreviousIterationMs = LastIterationMs;
        LastIterationMs = ElapsedMs - before;
    }
    r.List = callerList;
    return RootOrder[0];
}

void Engine::RunSearch() {
    // Whatever happens, the engine is idle afterwards.
    struct Idle {
        Engine& engine;
        ~Idle() {
            engine.EngineMode = 0;
            engine.host_.RefreshMenus();
        }
    } idle{*this};
    for (;;) {
        Analyse(Limits);
        if (EngineMode == 1 || EngineMode == 2) host_.RefreshReports();
        switch (SearchResult) {
            case SearchAbort:
                host_.SetClockEngineState(0);
                return;
            case SearchStopAndUse:
            case SearchDecided:
                if (EngineMode == 2) {
                    host_.PlayEngineMove(RootOrder[0]);
                    if (EngineMode == 1 || EngineMode == 2) continue;
                    return;
                }
                host_.SetClockEngineState(0);
                return;
            case SearchMoveWaits:
                EngineMode = 0;
                host_.PlayParkedMove();
                if (EngineMode == 1 || EngineMode == 2) continue;
                return;
            default:  // still running or a restart: search the current position again
                continue;
        }
    }
}

}  // namespace tvx::engine
