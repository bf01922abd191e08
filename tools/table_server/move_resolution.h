#pragma once
// A move resolved as both clients will resolve it: the swap's trimmed matches, the local
// cascade with placeholder pieces until rest, then one refill step after another with the
// server's colours, each resolved in turn.

#include <array>
#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "table_server/colour_grid.h"

namespace duomatch::server {

struct ScoreRules {
  int normalScore = 1;
  int specialScore = 1;
  int specialColour = 0;
};

struct MoveOutcome {
  bool matched = false;  // an unmatched swap is undone and changes nothing
  int points = 0;
  int cascadeSteps = 0;                  // board scans that destroyed something
  std::vector<std::string> refillSteps;  // the bsArray: the board after each painting
  std::string finalBoard;                // the bfs
};

// Draws colours reproducibly from a seed on every platform.
class ColourSource {
 public:
  explicit ColourSource(std::uint64_t seed) : engine_(seed) {}
  int Next() { return static_cast<int>(engine_() % kColourCount); }
  std::uint64_t Below(std::uint64_t bound) { return engine_() % bound; }

 private:
  std::mt19937_64 engine_;
};

// Lets pieces fall along their chains and fills the emptied squares at the head of every
// chain an entry square feeds with placeholders.
void FallAndRefill(ColourGrid& grid);

// Empties `squares`, except that a wire keeps its piece.
void DestroyPieces(ColourGrid& grid, const SquareSet& squares);

// The squares whose pieces go when `squares` are destroyed: striped pieces and packages
// that go take their row, column or 3 x 3 along, and what they take may take more.
SquareSet TakenAlong(const ColourGrid& grid, const SquareSet& squares);

// How many times each piece is asked to go when `squares` are destroyed (`askedTwice`
// are listed twice): once per listing and once per striped piece or package whose reach
// takes it.
std::map<int, int> Requests(const ColourGrid& grid, const SquareSet& squares,
                            const SquareSet& askedTwice);

// The matches a move has found so far: a plain piece's effect plays longer once the move
// has found three or more, and longer still from four, or when its colour has more than
// one match in the destruction under way.
struct MoveMatches {
  int total = 0;
  std::array<int, kColourCount> ofColour{};
};

// The matches among `runs`: groups of pieces of one colour joined in a row or a column.
MoveMatches CountMatches(const ColourGrid& grid, const SquareSet& runs);

// Destroys what `squares` and the special pieces among them take: an ingredient that can
// still fall stays, a wire keeps its piece and loses a wire (a piece asked again once its
// wires are gone goes); then the damage of every square emptied. Special pieces but
// spirals go at once, the others when their effect ends, later for `specialColour`; the
// pieces above squares emptied before fall meanwhile, destroyed ones too, so the damage
// of theirs strikes where they are then.
void DestroyWithEffects(ColourGrid& grid, const SquareSet& squares,
                        const SquareSet& askedTwice = {}, int specialColour = -1,
                        const MoveMatches& matches = {});

// Ingredients that have come down to their chain's end: they leave the board.
SquareSet CollectableIngredients(const ColourGrid& grid);

// Destroying the pieces on `squares` damages their squares; each square damaged for the
// first time breaks a layer of every breakable block beside it (not across a hole or a
// border of opposite flows). Before the board's first search nothing is marked damaged.
// A spiral beside a square so damaged goes too (unless the destroyed piece was one), and
// its square passes the damage on to blocks beside it.
void DamageAround(ColourGrid& grid, const SquareSet& squares);

// Destroys the runs of the settled board until none is left; returns the points.
// `matchesSoFar`, when given, holds the matches the move found before and gains these.
int ResolveCascade(ColourGrid& grid, const ScoreRules& rules, int& steps,
                   int* matchesSoFar = nullptr);

// What the swap of squares a and b does, as both clients decide it.
struct SwapDecision {
  bool valid = false;   // an invalid swap is undone
  SquareSet destroyed;  // the matches around both pieces and what a colour bomb takes
  SquareSet matched;    // the matches alone
  int bombColour = -1;  // the colour a colour bomb takes, if one was swapped
  SquareSet twice;      // pieces in a match that the colour bomb takes too
  bool scores = false;  // a match was announced, so the destroyed pieces earn points
};
SwapDecision DecideSwap(const ColourGrid& grid, int a, int b);
// The same, looking on `grid` itself, which it leaves as it was: no copy per swap tried.
SwapDecision DecideSwapInPlace(ColourGrid& grid, int a, int b);

// What the swap of squares a and b destroys at once (empty: nothing, or undone).
SquareSet SwapMatches(const ColourGrid& grid, int a, int b);
// The same, looking on `grid` itself, which it leaves as it was: no copy per swap tried.
SquareSet SwapMatchesInPlace(ColourGrid& grid, int a, int b);

// Plays the swap of two adjacent squares on `grid`; with `colours` absent no refill step
// is painted (the local part of a move, as a greedy bot can foresee it).
MoveOutcome ResolveMove(ColourGrid& grid, int a, int b, const ScoreRules& rules,
                        ColourSource* colours);

// The points of the swap of a and b that `swap` decided on `grid`, played up to the first
// refill, as ResolveMove without colours plays it (0 for an invalid swap, which leaves the
// grid as it was); the grid is left as the move leaves it. No board text is made.
int PlayDecidedSwap(ColourGrid& grid, int a, int b, const SwapDecision& swap,
                    const ScoreRules& rules);

}  // namespace duomatch::server
