// Kept as the table server's model stood before its fast paths, unchanged but for its
// namespace, so that tests can compare the two answer for answer. Do not speed it up.

#include "table_server/previous_model/move_resolution.h"

#include <algorithm>
#include <map>
#include <stdexcept>
#include <utility>

namespace duomatch::previous_server {

namespace {
// A cascade that keeps refilling into matches forever would hang the table; real boards
// come to rest in a handful of steps.
constexpr int kMaxRefillSteps = 200;
}  // namespace

namespace {

// Lets the pieces of chain[first..last] close up towards `last`; the squares left at the
// top get placeholders when `fed`, else stay empty.
void CloseUp(ColourGrid& grid, const std::vector<int>& chain, int first, int last, bool fed) {
  int write = last;
  for (int i = last; i >= first; --i) {
    const int from = chain[static_cast<std::size_t>(i)];
    if (grid.at(from) == kEmpty)
      continue;
    grid.MovePiece(from, chain[static_cast<std::size_t>(write)]);
    --write;
  }
  for (; write >= first; --write) {
    grid.set(chain[static_cast<std::size_t>(write)], fed ? kPlaceholder : kEmpty);
    grid.SetPiece(chain[static_cast<std::size_t>(write)], Piece::kPlain);
  }
}

}  // namespace

void FallAndRefill(ColourGrid& grid) {
  const auto chains = grid.SharedChains();
  for (const std::vector<int>& chain : *chains) {
    // A wired piece never falls: the part of the chain below it closes up unfed, the part
    // above it rests on it. An entry square makes a new piece the moment its own leaves,
    // so the part below it closes up fed from it and the part above rests on it too.
    int last = static_cast<int>(chain.size()) - 1;
    for (int i = last; i >= 0; --i) {
      const int s = chain[static_cast<std::size_t>(i)];
      if (grid.wires(s) > 0) {
        CloseUp(grid, chain, i + 1, last, false);
        last = i - 1;
      } else if (i > 0 && grid.IsEntry(s)) {
        CloseUp(grid, chain, i, last, true);
        last = i - 1;
      }
    }
    CloseUp(grid, chain, 0, last, grid.IsEntry(chain.front()));
  }
}

void DestroyPieces(ColourGrid& grid, const SquareSet& squares) {
  for (int s : squares) {
    // A wire keeps its piece; the square takes the damage instead.
    if (grid.wires(s) == 0) {
      grid.set(s, kEmpty);
      grid.SetMarked(s, false);
    }
  }
}

namespace {

constexpr int kCross[4][2] = {{0, 1}, {0, -1}, {-1, 0}, {1, 0}};

// The neighbours of `square` in a row or a column that the damage of its square reaches:
// not across a hole or a border of opposite flows.
std::vector<int> CrossNeighbours(const ColourGrid& grid, int square) {
  std::vector<int> out;
  for (const auto& step : kCross) {
    const int col = grid.Col(square) + step[0];
    const int row = grid.Row(square) + step[1];
    if (!grid.Inside(col, row))
      continue;
    const int n = grid.Square(col, row);
    if (!grid.IsHole(n) && !grid.Separated(square, n))
      out.push_back(n);
  }
  return out;
}

// True when the piece on `square` goes when destroyed: a wire keeps it, and an ingredient
// stays until it has come down to its chain's end.
bool Goes(const ColourGrid& grid, int square) {
  return grid.at(square) >= 0 && grid.wires(square) == 0 &&
         !(grid.piece(square) == Piece::kIngredient && !grid.AtChainsEnd(square));
}

// The squares a striped piece or a package on `square` takes along.
std::vector<int> ReachOf(const ColourGrid& grid, int square) {
  std::vector<int> reach;
  const int col = grid.Col(square);
  const int row = grid.Row(square);
  switch (grid.piece(square)) {
    case Piece::kVerticalStriped:
      for (int r = 0; r < grid.rows(); ++r)
        reach.push_back(grid.Square(col, r));
      break;
    case Piece::kHorizontalStriped:
      for (int c = 0; c < grid.cols(); ++c)
        reach.push_back(grid.Square(c, row));
      break;
    case Piece::kPackage:
      for (int r = row - 1; r <= row + 1; ++r) {
        for (int c = col - 1; c <= col + 1; ++c) {
          if (grid.Inside(c, r))
            reach.push_back(grid.Square(c, r));
        }
      }
      break;
    default:
      break;
  }
  return reach;
}

// A layer that breaks leaves the board over 0.3 s (18 frames at 60 a second): until then
// its square takes no more layer's loss, counted or not.
constexpr int kLayerLeaving = 18;

// The blocks that lost a layer in a move's first destructions, with when.
class LayerHits {
 public:
  // True (and noted) when the block on `square` can lose a layer at `time`.
  bool Take(const ColourGrid& grid, int square, int time) {
    if (!grid.Breakable(square) || Leaving(square, time))
      return false;
    hits_[square] = time;
    return true;
  }
  // True while the layer the block on `square` lost last is still leaving at `time`.
  bool Leaving(int square, int time) const {
    const auto it = hits_.find(square);
    const int last = kLayerLeaving + (byTheSearch ? 1 : 0);
    return it != hits_.end() && time - it->second < last;
  }
  int time = 0;  // the moment of the damage being dealt
  // The damage comes from the search's first pass, which strikes before a leaving layer's
  // step of the same frame: the layer's 18th frame still holds it off.
  bool byTheSearch = false;

 private:
  std::map<int, int> hits_;
};

// Damages the block on `n`: a layer when one can go, else, while its last lost layer is
// still leaving, only the mark of the damage (when damage marks). Returns false when
// `n` holds no block that took either.
bool HitBlock(ColourGrid& grid, int n, bool mark, LayerHits& hit) {
  if (hit.Take(grid, n, hit.time)) {
    grid.Damage(n, mark);
    return true;
  }
  if (!grid.Breakable(n) || !hit.Leaving(n, hit.time))
    return false;
  if (mark)
    grid.MarkDamaged(n);
  return true;
}

// Breaks a layer of every breakable block beside `square`.
void BreakBlocksBeside(ColourGrid& grid, int square, bool mark, LayerHits& hit) {
  for (int n : CrossNeighbours(grid, square))
    HitBlock(grid, n, mark, hit);
}

}  // namespace

std::map<int, int> Requests(const ColourGrid& grid, const SquareSet& squares,
                            const SquareSet& askedTwice) {
  std::map<int, int> requests;
  for (int s : squares)
    ++requests[s];
  for (int s : askedTwice)
    ++requests[s];
  SquareSet seen = squares;
  std::vector<int> open(squares.begin(), squares.end());
  while (!open.empty()) {
    const int s = open.back();
    open.pop_back();
    if (!Goes(grid, s))
      continue;
    for (int t : ReachOf(grid, s)) {
      // Pieces waiting for their colour go too; empty squares, holes and blocks hold none.
      if (t == s || grid.at(t) < 0)
        continue;
      ++requests[t];
      if (seen.insert(t).second)
        open.push_back(t);
    }
  }
  return requests;
}

SquareSet TakenAlong(const ColourGrid& grid, const SquareSet& squares) {
  SquareSet taken;
  for (const auto& [s, count] : Requests(grid, squares, {}))
    taken.insert(s);
  return taken;
}

namespace {

// Destroyed pieces that go without an effect, a step after they were asked: every kind
// but plain pieces and spirals, which play their effect first.
bool GoesAtOnce(const ColourGrid& grid, int square) {
  return Goes(grid, square) && grid.piece(square) != Piece::kPlain &&
         grid.piece(square) != Piece::kSpiral;
}

// Marks pieces that are being destroyed while they fall, by a colour no piece has.
constexpr int kDoomed = 16;

// Damages `squares` as DamageAround does, with `hit` the blocks already hit in this
// destruction. A spiral the damage reaches is destroyed at once, or, with `spirals`
// given, only marked for destruction there.
void Damage(ColourGrid& grid, const SquareSet& squares, bool mark, LayerHits& hit,
            SquareSet* spirals) {
  for (int s : squares) {
    if (grid.Damaged(s))
      continue;
    grid.Damage(s, mark);
    // The kind stays on the emptied square until pieces fall.
    const bool spiralHere = grid.piece(s) == Piece::kSpiral;
    for (int n : CrossNeighbours(grid, s)) {
      if (HitBlock(grid, n, mark, hit))
        continue;
      if (!spiralHere && grid.at(n) >= 0 && grid.at(n) < kDoomed &&
          grid.piece(n) == Piece::kSpiral && !grid.Damaged(n) &&
          (spirals == nullptr || spirals->count(n) == 0)) {
        // The spiral goes with its square's damage, which reaches the blocks beside it.
        grid.Damage(n, mark);
        BreakBlocksBeside(grid, n, mark, hit);
        if (spirals != nullptr)
          spirals->insert(n);
        else
          grid.set(n, kEmpty);
      }
    }
  }
}

// A wired piece asked `asked` times at once: the first request cuts a wire instead (none
// once its square was damaged in a search), and the wire leaves over a while, so the
// others cut none. Returns true when a further request found no wire left and took the
// piece.
bool CutWires(ColourGrid& grid, int square, int asked, LayerHits& hit, SquareSet& spirals) {
  if (grid.Damaged(square))
    return false;
  Damage(grid, {square}, grid.searched(), hit, &spirals);
  return asked > 1 && grid.wires(square) == 0;
}

}  // namespace

namespace {

// Moments of a destruction are counted in frames, as the clients run them: 60 a second.
// How long a plain piece's or a spiral's effect plays: longer for the special colour.
constexpr int kEffectLength = 21;
constexpr int kSpecialEffectLength = 30;

// Frames a piece at rest takes to fall `squares` squares, landing in the last. It moves
// twice its speed factor in world units a second, 1.2 to a square; the factor starts at 4
// and grows by 5 a second for 0.4 s, then by 10/3 a second up to 8. Each square's step
// ends at nine tenths of its way, the next going on from there.
int FallFrames(int squares) {
  static const std::vector<int> frames = [] {
    constexpr double kFrame = 1.0 / 60;
    constexpr double kSquare = 1.2;
    const auto speed = [](double since) {
      if (since < 0.4)
        return 2 * (4 + 5 * since);
      return 2 * (since < 1.0 ? 6 + (since - 0.4) * 10 / 3 : 8.0);
    };
    std::vector<int> table{0};
    int count = 0;
    double since = 0;
    double at = 0;
    for (int square = 1; square <= 256; ++square) {
      const double from = at;
      const double way = square * kSquare - from;
      double step = 0;
      double share = 0;
      while ((share = speed(since) * step / way) < 0.9) {
        ++count;
        since += kFrame;
        step += kFrame;
      }
      at = from + share * way;
      // The frame the fall starts in moves nothing.
      table.push_back(count + 1);
    }
    return table;
  }();
  return frames.at(static_cast<std::size_t>(std::clamp(squares, 0, 256)));
}

// A new piece enters a chain once the one before it has left the entry square.
constexpr int kEntrySpacing = 7;

// A piece at rest sees the square below it emptied in the frame after the piece there
// left when it is looked at before that one (pieces are looked at in square order), so
// up a chain flowing down or right each piece starts a frame after the one below it. A
// teleport's link joins squares in any order: there the square numbers decide.
int StartDelay(int square, int below) {
  return square < below ? 1 : 0;
}

// The frame the counted falls into the squares `emptied` at `time` end, or -1 when no
// piece that stays falls into them. Every piece above a gap falls as far as the gaps
// below it, starting once the piece below it has; new pieces follow into a chain an
// entry square feeds. Pieces being destroyed fall too but go uncounted; a wired piece
// never falls, and what lies above it rests on it. An entry square emptied as an effect
// ends (`byEffect`) makes its first new piece in that frame.
int FallsEnd(const ColourGrid& grid, const SquareSet& emptied, int time, bool byEffect = false) {
  int end = -1;
  for (const std::vector<int>& chain : *grid.SharedChains()) {
    int gaps = 0;
    int start = time;
    bool moved = false;
    int below = -1;
    for (auto it = chain.rbegin(); it != chain.rend(); below = *it, ++it) {
      const int s = *it;
      if (grid.wires(s) > 0) {
        gaps = 0;
        moved = false;
        start = time;
        continue;
      }
      if (emptied.count(s) != 0) {
        ++gaps;
      } else if (gaps > 0 && grid.at(s) >= 0) {
        if (moved)
          start += StartDelay(s, below);
        moved = true;
        if (grid.at(s) < kDoomed)
          end = std::max(end, start + FallFrames(gaps));
      }
      if (!grid.IsEntry(s))
        continue;
      if (gaps > 0) {
        // The first new piece enters as the entry square's piece leaves it, or in the next
        // frame when that square itself was emptied at once (in the frame its effect ended
        // when one did); each enters from a square before it and falls one further.
        const int enters = emptied.count(s) != 0 ? time + (byEffect ? 0 : 1) : start;
        for (int piece = 0; piece < gaps; ++piece)
          end = std::max(end, enters + piece * kEntrySpacing + FallFrames(gaps - piece));
      }
      // No piece falls past an entry square: the part above it rests on it.
      gaps = 0;
      moved = false;
      start = time;
    }
  }
  return end;
}

SquareSet Emptied(const ColourGrid& grid, const SquareSet& squares) {
  SquareSet emptied;
  for (int s : squares) {
    if (grid.at(s) == kEmpty)
      emptied.insert(s);
  }
  return emptied;
}

// Line effects play first from a move's third match on (or for a colour matched twice in
// this destruction), and a longer show before them from its fourth.
constexpr int kLineEffectLength = 18;
constexpr int kSequenceShowLength = 24;

int EffectLength(int colour, int specialColour, const MoveMatches& matches) {
  int length = colour == specialColour ? kSpecialEffectLength : kEffectLength;
  const bool twice = colour >= 0 && colour < kColourCount &&
                     matches.ofColour[static_cast<std::size_t>(colour)] > 1;
  if (matches.total >= 4)
    length += kSequenceShowLength + kLineEffectLength;
  else if (matches.total == 3 || twice)
    length += kLineEffectLength;
  return length;
}

// Pieces being destroyed while they fall carry, on top of their colour, the time their
// effect ends: times[i] is marked by kDoomed * (i + 1).
class Timeline {
 public:
  explicit Timeline(ColourGrid& grid) : grid_(grid) {}

  void Doom(int square, int time) {
    auto it = std::find(times_.begin(), times_.end(), time);
    if (it == times_.end())
      it = times_.insert(times_.end(), time);
    const int index = static_cast<int>(it - times_.begin());
    grid_.set(square, grid_.at(square) + kDoomed * (index + 1));
  }

  // The earliest time a doomed piece's effect ends, or -1 when none is left.
  int Next() const {
    int next = -1;
    for (int s = 0; s < grid_.size(); ++s) {
      if (grid_.at(s) >= kDoomed) {
        const int time = times_[static_cast<std::size_t>(grid_.at(s) / kDoomed - 1)];
        next = next < 0 ? time : std::min(next, time);
      }
    }
    return next;
  }

  // The squares of the pieces whose effect ends at `time`, with their colours back.
  SquareSet EndingAt(int time) {
    SquareSet ending;
    for (int s = 0; s < grid_.size(); ++s) {
      if (grid_.at(s) >= kDoomed &&
          times_[static_cast<std::size_t>(grid_.at(s) / kDoomed - 1)] == time) {
        grid_.set(s, grid_.at(s) % kDoomed);
        ending.insert(s);
      }
    }
    return ending;
  }

 private:
  ColourGrid& grid_;
  std::vector<int> times_;
};

}  // namespace

namespace {

// DestroyWithEffects with its moments counted from `start` in `hit`, which keeps the
// blocks' layers hit from one destruction to the next. Returns when the board's search
// for matches starts.
int DestroyTimed(ColourGrid& grid, const SquareSet& squares, const SquareSet& askedTwice,
                 int specialColour, const MoveMatches& matches, LayerHits& hit, int start) {
  SquareSet atOnce;
  SquareSet spirals;
  hit.time = start;
  Timeline timeline(grid);
  for (const auto& [s, asked] : Requests(grid, squares, askedTwice)) {
    if (grid.at(s) < 0 || grid.at(s) >= kDoomed)
      continue;
    if (grid.wires(s) > 0 && !CutWires(grid, s, asked, hit, spirals))
      continue;
    // An ingredient that can still fall is left alone and its square takes no damage.
    if (GoesAtOnce(grid, s))
      atOnce.insert(s);
    else if (Goes(grid, s))
      timeline.Doom(s, EffectLength(grid.at(s), specialColour, matches));
  }
  DestroyPieces(grid, atOnce);
  // While the others play their effect, the pieces above emptied squares fall into them,
  // destroyed ones too: their square's damage comes from where they are when it ends.
  // Once those falls have ended the board searches for matches while effects still play,
  // so in the match's first swap too the damage after that counts.
  SquareSet emptied = Emptied(grid, atOnce);
  int searchAt = FallsEnd(grid, emptied, 0);
  Damage(grid, atOnce, grid.searched(), hit, &spirals);
  for (int n : spirals) {
    // A spiral a wire's damage reached may also have been asked itself.
    if (grid.at(n) < kDoomed)
      timeline.Doom(n, EffectLength(grid.at(n), specialColour, matches));
  }
  int last = 0;
  for (int time = timeline.Next(); time >= 0; time = timeline.Next()) {
    if (!emptied.empty())
      FallAndRefill(grid);
    const SquareSet ending = timeline.EndingAt(time);
    DestroyPieces(grid, ending);
    hit.time = start + time;
    last = time;
    // An effect ending in the frame the falls end comes first: the search is not on yet.
    const bool mark = grid.searched() || (searchAt >= 0 && time > searchAt);
    spirals.clear();
    Damage(grid, ending, mark, hit, &spirals);
    // A spiral asked as an effect ends starts its own in the next frame.
    for (int n : spirals)
      timeline.Doom(n, time + 1 + EffectLength(grid.at(n), specialColour, matches));
    emptied = Emptied(grid, ending);
    // Falls that start before the others have ended keep the search waiting.
    if (searchAt < 0 || time <= searchAt)
      searchAt = std::max(searchAt, FallsEnd(grid, emptied, time, true));
  }
  // Without a counted fall the search starts once every effect has ended.
  return start + (searchAt >= 0 ? searchAt : last);
}

}  // namespace

void DestroyWithEffects(ColourGrid& grid, const SquareSet& squares, const SquareSet& askedTwice,
                        int specialColour, const MoveMatches& matches) {
  LayerHits hit;
  DestroyTimed(grid, squares, askedTwice, specialColour, matches, hit, 0);
}

MoveMatches CountMatches(const ColourGrid& grid, const SquareSet& runs) {
  MoveMatches matches;
  SquareSet seen;
  for (int start : runs) {
    if (!seen.insert(start).second)
      continue;
    const int colour = grid.at(start);
    std::vector<int> open{start};
    while (!open.empty()) {
      const int s = open.back();
      open.pop_back();
      for (int n : CrossNeighbours(grid, s)) {
        if (runs.count(n) != 0 && grid.at(n) == colour && seen.insert(n).second)
          open.push_back(n);
      }
    }
    ++matches.total;
    if (colour >= 0 && colour < kColourCount)
      ++matches.ofColour[static_cast<std::size_t>(colour)];
  }
  return matches;
}

void DamageAround(ColourGrid& grid, const SquareSet& squares) {
  LayerHits hit;
  Damage(grid, squares, grid.searched(), hit, nullptr);
}

SquareSet CollectableIngredients(const ColourGrid& grid) {
  SquareSet collected;
  for (int s = 0; s < grid.size(); ++s) {
    if (grid.at(s) >= 0 && grid.piece(s) == Piece::kIngredient && Goes(grid, s))
      collected.insert(s);
  }
  return collected;
}

namespace {

// An ingredient the first pass of a search collects goes this many frames after the search
// started.
constexpr int kCollectDelay = 5;

// Ingredients still marked from a run they closed that have come down to their chain's end.
SquareSet MarkedAtChainsEnd(const ColourGrid& grid) {
  SquareSet marked;
  for (int s = 0; s < grid.size(); ++s) {
    if (grid.at(s) >= 0 && grid.Marked(s) && Goes(grid, s))
      marked.insert(s);
  }
  return marked;
}

// The first pass of a search, starting at `searchAt`: the pieces still marked go first and
// what they free falls; then the ingredients come down to their chain's end are collected.
// The scan that pass makes is looked at again in the next. `hit` holds the layers broken
// before, so that a block whose layer is still leaving keeps its next one.
void CollectFirst(ColourGrid& grid, LayerHits& hit, int searchAt) {
  hit.byTheSearch = true;
  const SquareSet marked = MarkedAtChainsEnd(grid);
  if (!marked.empty()) {
    DestroyTimed(grid, marked, {}, -1, {}, hit, searchAt);
    FallAndRefill(grid);
  }
  const SquareSet collected = CollectableIngredients(grid);
  if (!collected.empty()) {
    DestroyTimed(grid, collected, {}, -1, {}, hit, searchAt + kCollectDelay);
    FallAndRefill(grid);
  }
  hit.byTheSearch = false;
}

// ResolveCascade for a search that starts at `searchAt` after the destructions that hit
// the blocks in `hit`.
int Cascade(ColourGrid& grid, const ScoreRules& rules, int& steps, int* matchesSoFar,
            LayerHits& hit, int searchAt) {
  int points = 0;
  int ownCount = 0;
  int& found = matchesSoFar != nullptr ? *matchesSoFar : ownCount;
  CollectFirst(grid, hit, searchAt);
  for (;;) {
    const SquareSet collected = CollectableIngredients(grid);
    // An ingredient on its way off the board breaks the runs through it.
    ColourGrid scanned = grid;
    for (int s : collected)
      scanned.set(s, kEmpty);
    const SquareSet runs = FindBoardRuns(scanned);
    if (runs.empty() && collected.empty())
      return points;
    if (!runs.empty()) {
      points += Points(grid, runs, rules.normalScore, rules.specialScore, rules.specialColour);
      ++steps;
    }
    for (int s : runs) {
      // An ingredient closing the run stays until it can go, and keeps the run's mark.
      if (grid.piece(s) == Piece::kIngredient && !Goes(grid, s))
        grid.SetMarked(s, true);
    }
    MoveMatches matches = CountMatches(grid, runs);
    found += matches.total;
    matches.total = found;
    SquareSet destroyed = runs;
    destroyed.insert(collected.begin(), collected.end());
    DestroyWithEffects(grid, destroyed, {}, rules.specialColour, matches);
    FallAndRefill(grid);
  }
}

}  // namespace

int ResolveCascade(ColourGrid& grid, const ScoreRules& rules, int& steps, int* matchesSoFar) {
  LayerHits hit;
  return Cascade(grid, rules, steps, matchesSoFar, hit, 0);
}

namespace {

bool Either(Piece a, Piece b, Piece kind) {
  return a == kind || b == kind;
}

bool Both(Piece a, Piece b, Piece one, Piece other) {
  return (a == one && b == other) || (a == other && b == one);
}

// A colour bomb's swap takes the bomb and every piece of the partner's colour that can
// match (every such piece when both are bombs); other bombs and ingredients stay.
SquareSet BombTargets(const ColourGrid& swapped, int a, int b) {
  const bool twoBombs =
      swapped.piece(a) == Piece::kColourBomb && swapped.piece(b) == Piece::kColourBomb;
  // The partner's colour is the colour of the swapped piece that is no bomb.
  const int colour = swapped.piece(a) == Piece::kColourBomb ? swapped.at(b) : swapped.at(a);
  SquareSet targets;
  for (int s = 0; s < swapped.size(); ++s) {
    if (!swapped.Matchable(s))
      continue;
    if (swapped.piece(s) == Piece::kColourBomb) {
      if (s == a || s == b)
        targets.insert(s);
    } else if (swapped.piece(s) != Piece::kIngredient && (twoBombs || swapped.at(s) == colour)) {
      targets.insert(s);
    }
  }
  return targets;
}

// The decision on `swapped`, whose pieces at a and b have changed places; `pa` and `pb`
// are the kinds that stood at a and b before.
SwapDecision DecideSwapped(const ColourGrid& swapped, int a, int b, Piece pa, Piece pb) {
  SwapDecision decision;
  SquareSet matched = TrimmedGroupAround(swapped, a);
  const SquareSet partner = TrimmedGroupAround(swapped, b);
  matched.insert(partner.begin(), partner.end());
  const bool match = !matched.empty();
  const bool bomb = Either(pa, pb, Piece::kColourBomb);
  // Two special pieces (no ingredient among them) swap without a match, and do nothing.
  const bool bonus =
      bomb || (pa != Piece::kPlain && pb != Piece::kPlain && !Either(pa, pb, Piece::kIngredient));
  if (!match && !bonus)
    return decision;
  if (Both(pa, pb, Piece::kColourBomb, Piece::kIngredient) ||
      Both(pa, pb, Piece::kColourBomb, Piece::kSpiral))
    return decision;
  if (!match && pa == Piece::kTimeBomb && pb == Piece::kTimeBomb)
    return decision;
  decision.valid = true;
  decision.destroyed = matched;
  decision.matched = matched;
  decision.scores = match;
  if (bomb) {
    const SquareSet targets = BombTargets(swapped, a, b);
    decision.bombColour = pa == Piece::kColourBomb ? swapped.at(a) : swapped.at(b);
    for (int s : targets) {
      if (!decision.destroyed.insert(s).second)
        decision.twice.insert(s);
    }
    for (int s : targets)
      decision.scores = decision.scores || swapped.piece(s) != Piece::kColourBomb;
  }
  return decision;
}

}  // namespace

SwapDecision DecideSwapInPlace(ColourGrid& grid, int a, int b) {
  // Only two pieces that can match and leave their squares are swapped; a hole, an empty
  // square or a wired piece takes no part.
  if (!grid.Matchable(a) || !grid.Matchable(b) || grid.wires(a) > 0 || grid.wires(b) > 0)
    return {};
  const Piece pa = grid.piece(a);
  const Piece pb = grid.piece(b);
  // Pieces change places for the look and back again after it; the grid's shape stays.
  grid.SwapPieces(a, b);
  SwapDecision decision = DecideSwapped(grid, a, b, pa, pb);
  grid.SwapPieces(a, b);
  return decision;
}

SwapDecision DecideSwap(const ColourGrid& grid, int a, int b) {
  ColourGrid work = grid;
  return DecideSwapInPlace(work, a, b);
}

SquareSet SwapMatches(const ColourGrid& grid, int a, int b) {
  return DecideSwap(grid, a, b).destroyed;
}

SquareSet SwapMatchesInPlace(ColourGrid& grid, int a, int b) {
  return DecideSwapInPlace(grid, a, b).destroyed;
}

MoveOutcome ResolveMove(ColourGrid& grid, int a, int b, const ScoreRules& rules,
                        ColourSource* colours) {
  if (!grid.Adjacent(a, b))
    throw std::invalid_argument("squares are not neighbours");
  MoveOutcome outcome;
  const SwapDecision swap = DecideSwapInPlace(grid, a, b);
  if (swap.valid) {
    outcome.matched = true;
    grid.SwapPieces(a, b);
    if (swap.scores)
      outcome.points =
          Points(grid, swap.destroyed, rules.normalScore, rules.specialScore, rules.specialColour);
    // A swap that destroys nothing starts no cascade: the board is at rest as it is.
    int matchesFound = 0;
    if (!swap.destroyed.empty()) {
      MoveMatches matches = CountMatches(grid, swap.matched);
      if (swap.bombColour >= 0) {
        // What a colour bomb takes counts as a match of the colour it takes.
        ++matches.total;
        if (swap.bombColour < kColourCount)
          ++matches.ofColour[static_cast<std::size_t>(swap.bombColour)];
      }
      matchesFound = matches.total;
      LayerHits hit;
      const int searchAt =
          DestroyTimed(grid, swap.destroyed, swap.twice, rules.specialColour, matches, hit, 0);
      grid.SetSearched();
      FallAndRefill(grid);
      outcome.points += Cascade(grid, rules, outcome.cascadeSteps, &matchesFound, hit, searchAt);
    }
    ++outcome.cascadeSteps;
    for (int step = 0; colours != nullptr && grid.HasPlaceholders(); ++step) {
      if (step == kMaxRefillSteps)
        throw std::runtime_error("cascade does not come to rest");
      for (int s = 0; s < grid.size(); ++s) {
        if (grid.at(s) == kPlaceholder)
          grid.set(s, colours->Next());
      }
      outcome.refillSteps.push_back(grid.StateString());
      outcome.points += ResolveCascade(grid, rules, outcome.cascadeSteps, &matchesFound);
    }
  }
  outcome.finalBoard = grid.StateString();
  return outcome;
}

}  // namespace duomatch::previous_server
