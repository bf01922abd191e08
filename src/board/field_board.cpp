/*
 * Builds a level's grid of squares and handles its geometry and fade. CreateField drives the build
 * in a fixed order: it checks the data, makes the squares, adds layers and borders, then works out
 * entry squares, fall links and chains before pieces are put in and the host's StartDeleteMatches
 * is called. Later steps read what earlier ones stored on the squares, which are shared through
 * squaresArray at index col + maxCols * row. Links are checked for rings before the steps that
 * walk them. Once built, the board is placed by its pivot, and Update eases its colour toward a
 * target.
 */
#include "board/field_board.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <stdexcept>
#include <string>
#include <unordered_map>

#include "board/board_host.h"
#include "board/board_piece.h"
#include "engine/camera.h"
#include "engine/game_object.h"
#include "engine/scene.h"
#include "engine/sprite_renderer.h"
#include "engine/transform.h"

namespace duomatch {
namespace {

// A plain square: a picture the size of one grid step, pieces pass freely.
ObjectTemplate PlainSquareTemplate() {
  return ObjectTemplate{"Square", [](engine::Scene& scene) -> engine::GameObject& {
                          engine::GameObject& object = scene.CreateObject("Square");
                          // Stays inactive until CreateSquare has set its place, type and parent.
                          object.SetActive(false);
                          auto& picture = object.AddComponent<engine::SpriteRenderer>();
                          picture.sprite = "Square";
                          auto& square = object.AddComponent<Square>();
                          square.spriteRenderer = &picture;
                          return object;
                        }};
}

// The portal drawn below a teleport's square: over the squares (made before it), under
// the pieces.
ObjectTemplate TeleportEffectTemplate() {
  return ObjectTemplate{"TeleportEffect", [](engine::Scene& scene) -> engine::GameObject& {
                          engine::GameObject& object = scene.CreateObject("TeleportEffect");
                          object.SetActive(false);
                          auto& picture = object.AddComponent<engine::SpriteRenderer>();
                          picture.sprite = "teleport";
                          picture.size = {1.1f, 0.45f};
                          return object;
                        }};
}

// NONE and EmptySquare are the types CreateSquare assigns itself, so a description holding just
// these needs no SetType call.
bool TypeAddsLayers(SquareTypes type) {
  return type != SquareTypes::NONE && type != SquareTypes::EmptySquare;
}

SquareTypes LastStackType(const SquareBlocks& d) {
  return d.blocks.empty() ? SquareTypes::NONE : d.blocks.back().squareType;
}

// The description makes the square a hole.
bool IsHoleDescription(const SquareBlocks& d) {
  // LastStackType also gives NONE for an empty stack, so the emptiness test keeps a square without
  // any blocks from turning into a hole.
  return d.block == SquareTypes::NONE ||
         (!d.blocks.empty() && LastStackType(d) == SquareTypes::NONE);
}

// Colours are equal when the four channels, taken as one vector, lie within a tiny distance.
bool ApproximatelyEqual(engine::Color a, engine::Color b) {
  const float dr = a.r - b.r;
  const float dg = a.g - b.g;
  const float db = a.b - b.b;
  const float da = a.a - b.a;
  // Compares the squared distance, which spares a square root. A gap of 0.000005 in one channel
  // gives 2.5e-11 and counts as equal; 0.00002 gives 4e-10 and does not.
  return dr * dr + dg * dg + db * db + da * da < 9.99999944e-11f;
}

std::string Describe(const Square& s, std::int32_t cols) {
  return "square (" + std::to_string(s.col) + ", " + std::to_string(s.row) + "), number " +
         std::to_string(s.col + cols * s.row);
}

}  // namespace

FieldBoard::FieldBoard() : squareTemplate(PlainSquareTemplate()) {
  teleportEffect = TeleportEffectTemplate();
}

void FieldBoard::OnEnable() {
  GameField = &transform();
}

// ---- Creation ----

void FieldBoard::ValidateFieldData(const FieldData& field) {
  const std::int32_t rows = field.maxRows;
  const std::int32_t cols = field.maxCols;
  if (rows < 1 || rows > kMaxGridSide || cols < 1 || cols > kMaxGridSide) {
    throw std::invalid_argument("level grid of " + std::to_string(rows) + " rows and " +
                                std::to_string(cols) + " columns: both must be 1 to " +
                                std::to_string(kMaxGridSide));
  }
  const auto count = static_cast<std::size_t>(rows) * static_cast<std::size_t>(cols);
  // Surplus descriptions are accepted and ignored; the loop below looks at the first rows * cols
  // entries only.
  if (field.levelSquares.size() < count) {
    throw std::invalid_argument("level gives " + std::to_string(field.levelSquares.size()) +
                                " square descriptions for a grid of " + std::to_string(count));
  }
  for (std::size_t n = 0; n < count; ++n) {
    const std::optional<SquareBlocks>& d = field.levelSquares[n];
    if (!d) {
      throw std::invalid_argument("level square " + std::to_string(n) + " has no description");
    }
  }
}

void FieldBoard::CreateField() {
  if (!fieldData) {
    throw std::invalid_argument("the board has no field data");
  }
  ValidateFieldData(*fieldData);
  // Covers a board whose field is created before OnEnable has run.
  if (GameField == nullptr) {
    GameField = &transform();
  }
  const auto count = static_cast<std::size_t>(maxRows()) * static_cast<std::size_t>(maxCols());
  if (squaresArray.size() != count) {
    squaresArray.assign(count, nullptr);
  }

  CreateSquares();
  // Runs once the whole grid exists, so every entry is set here. The description is found by the
  // square's own col and row, the same number it was stored under.
  for (Square* square : squaresArray) {
    const SquareBlocks& d =
        *fieldData->levelSquares[static_cast<std::size_t>(square->col + maxCols() * square->row)];
    if (TypeAddsLayers(LastStackType(d)) || TypeAddsLayers(d.block)) {
      square->SetType(d);
    }
  }
  // A separate pass, so that all squares have their final types and layers before borders,
  // teleports and outlines are worked out.
  for (Square* square : squaresArray) {
    square->SetBorderDirection();
    square->SetTeleports();
    if (!square->IsNone()) {
      square->SetOutline();
    }
  }
  // Must precede SetEnterSquares, whose walks up the previous links count on there being no ring.
  CheckLinksForCycles(FallLink::Previous);
  SetEnterSquares();
  enterPoints = static_cast<std::int32_t>(std::count_if(
      squaresArray.begin(), squaresArray.end(), [](const Square* s) { return s->isEnterPoint; }));
  for (Square* square : squaresArray) {
    square->SetDirection();
  }
  CheckLinksForCycles(FallLink::Next);
  // Order matters: LinkEnterSquares sorts each chain by orderInSequence, so the orders must be set
  // first.
  SetOrderInSequence();
  LinkEnterSquares();
  // SetPosY does nothing without a pivot, so the pivot is made first; the pair then puts the
  // middle of the grid at height 0.
  SetPivot();
  SetPosY(0);
  GenerateNewItems(false);
  host().StartDeleteMatches(*this);
}

void FieldBoard::SetEnterSquares() {
  // A square's entry square is the one before it when that is an open entry square, else
  // the entry square of the one before it (itself at a chain's head), so each square's
  // walk up stops at the first square already known. The fall links have no ring here.
  std::vector<Square*> known(squaresArray.size(), nullptr);
  std::vector<Square*> path;
  const auto indexOf = [this](const Square* s) {
    return static_cast<std::size_t>(s->col) +
           static_cast<std::size_t>(maxCols()) * static_cast<std::size_t>(s->row);
  };
  // The index is tested before it is used, and the pointer comparison rejects a square whose col
  // and row happen to give the number of another one.
  const auto inGrid = [&](const Square* s) {
    const std::size_t i = indexOf(s);
    return s->col >= 0 && s->row >= 0 && i < squaresArray.size() && squaresArray[i] == s;
  };
  for (Square* square : squaresArray) {
    path.clear();
    Square* found = nullptr;
    // With links running C to B to A and A an open entry square, A finds itself, B finds A as its
    // previous square, and C stops at B, whose answer is already known.
    for (Square* at = square; found == nullptr;) {
      // The length limit also ends a walk that would otherwise circle, since a path without
      // repeats cannot be longer than the grid.
      if (!inGrid(at) || path.size() > squaresArray.size()) {
        found = GetEnterPoint(square);  // off the grid's links: the plain walk
        break;
      }
      if (Square* k = known[indexOf(at)]) {
        found = k;
        break;
      }
      path.push_back(at);
      Square* previous = at->GetPreviousSquare(false);
      if (previous == nullptr) {
        found = at;
      } else if (previous->isEnterPoint && !previous->IsNone()) {
        found = previous;
      } else {
        at = previous;
      }
    }
    // All squares walked over share the result, so storing it for each lets later walks stop at
    // any of them.
    for (const Square* s : path) {
      if (inGrid(s))
        known[indexOf(s)] = found;
    }
    square->enterSquare = found;
#ifndef NDEBUG
    // Debug builds compare the shortcut with the plain walk and stop at the first difference, so a
    // change to GetEnterPoint must be matched here.
    if (found != GetEnterPoint(square)) {
      std::fprintf(stderr, "square %d,%d: entry square differs from the walk up its chain\n",
                   square->col, square->row);
      std::abort();
    }
#endif
  }
}

void FieldBoard::CreateSquares() {
  // Every other square takes the alternate picture; with an even number of columns the
  // pattern shifts by one on each row, so it still alternates down the columns.
  bool chess = false;
  for (std::int32_t row = 0; row < maxRows(); ++row) {
    // With 4 columns, row 0 runs true, false, true, false and row 1 starts at false. With 3
    // columns the odd count already carries the shift over: row 0 ends on false and row 1 starts
    // at true.
    if (maxCols() % 2 == 0) {
      chess = !chess;
    }
    for (std::int32_t col = 0; col < maxCols(); ++col) {
      CreateSquare(col, row, chess);
      chess = !chess;
    }
  }
}

// Can be called on its own, so it repeats the range and description checks. It needs fieldData,
// GameField and a squaresArray of full size to be in place.
void FieldBoard::CreateSquare(std::int32_t col, std::int32_t row, bool chessColor) {
  if (col < 0 || col >= maxCols() || row < 0 || row >= maxRows()) {
    throw std::out_of_range("square (" + std::to_string(col) + ", " + std::to_string(row) +
                            ") is outside the grid");
  }
  const auto index = static_cast<std::size_t>(col + maxCols() * row);
  const std::optional<SquareBlocks>& description = fieldData->levelSquares.at(index);
  if (!description) {
    throw std::invalid_argument("level square " + std::to_string(index) + " has no description");
  }
  if (!squareTemplate) {
    throw std::logic_error("the board has no square template");
  }
  engine::GameObject& object = squareTemplate.build(scene());
  Square* square = object.GetComponent<Square>();
  if (square == nullptr) {
    // Removes the object just built, so a failed template leaves no stray object in the scene.
    scene().Destroy(object);
    throw std::logic_error("the square template \"" + squareTemplate.name + "\" has no Square");
  }
  // Rows count downwards while y grows upwards, hence the minus: column 2, row 3 lies 2 widths
  // right of and 3 heights below the first square.
  const engine::Vec2 local =
      firstSquarePosition +
      engine::Vec2{static_cast<float>(col) * squareWidth, -static_cast<float>(row) * squareHeight};
  object.SetParent(&GameField->gameObject(), false);
  object.transform().localPosition = local;
  if (chessColor && square->spriteRenderer != nullptr) {
    square->spriteRenderer->sprite = squareSprite1;
  }
  squaresArray[index] = square;
  Square::NoteOccupancyChange();
  square->SetField(this, this);
  square->row = row;
  square->col = col;
  square->type = SquareTypes::EmptySquare;
  square->direction = {description->direction.x, description->direction.y};
  square->isEnterPoint = description->enterSquare && square->teleportOrigin == nullptr;
  square->teleportDestinationCoord = description->teleportCoordinatesLinked;
  // A hole keeps its object and its place in squaresArray, so square numbers stay unbroken; just
  // its picture is switched off.
  if (IsHoleDescription(*description)) {
    if (square->spriteRenderer != nullptr) {
      square->spriteRenderer->SetEnabled(false);
    }
    square->type = SquareTypes::NONE;
  }
  // Noted again because the type may have become NONE since the first call, and
  // EverySquareHoldsAPiece trusts its kept answer while the count of changes stands still.
  Square::NoteOccupancyChange();
  object.SetActive(true);
}

// A level can link squares in a ring (opposite flows that do not face each other on the
// restricted side, or teleports). A walk that meets such a ring would run for ever, so
// the level is refused; a ring that every walk leaves before closing it is harmless
// (a hole above an entry square that flows up into it, for one).
void FieldBoard::CheckLinksForCycles(FallLink link, const std::vector<Square*>& starts) const {
  // kOnPath marks squares of the current walk, kDone those of finished walks. Meeting kDone ends a
  // walk early, as the rest is known to end; meeting kOnPath means the walk has closed a ring. For
  // A to B to C to B, the second visit to B throws. No square is followed twice, so the cost grows
  // with the grid and not with the chain lengths.
  enum : unsigned char { kUnseen, kOnPath, kDone };
  const auto follow = [link](const Square* s) -> const Square* {
    switch (link) {
      case FallLink::Previous:
        return s->isEnterPoint && !s->IsNone() ? nullptr : s->GetPreviousSquare(false);
      case FallLink::Head: {
        const Square* p = s->GetPreviousSquare(false);
        return p != nullptr && !p->IsNone() ? p : nullptr;
      }
      case FallLink::Next: {
        const Square* n = s->nextSquare;
        return !s->IsNone() && n != nullptr && !n->IsNone() ? n : nullptr;
      }
    }
    return nullptr;
  };
  // Used as an index without a check, so every square a link leads to must belong to this grid.
  const auto number = [this](const Square* s) {
    return static_cast<std::size_t>(s->col + maxCols() * s->row);
  };
  const char* name = link == FallLink::Next ? "next" : "previous";
  std::vector<unsigned char> state(squaresArray.size(), kUnseen);
  std::vector<const Square*> path;
  for (const Square* start : starts.empty() ? squaresArray : starts) {
    path.clear();
    for (const Square* s = start; s != nullptr; s = follow(s)) {
      unsigned char& mark = state[number(s)];
      if (mark == kDone) {
        break;
      }
      if (mark == kOnPath) {
        throw std::invalid_argument(std::string(name) +
                                    "-square links of the level form a cycle through " +
                                    Describe(*s, maxCols()));
      }
      mark = kOnPath;
      path.push_back(s);
    }
    // Marked only after the walk has ended; doing it earlier would hide a ring in the same walk.
    for (const Square* s : path) {
      state[number(s)] = kDone;
    }
  }
}

void FieldBoard::LinkEnterSquares() {
  // Squares of one chain share it: its order and its state are worked out once per chain
  // instead of once per square.
  struct ChainFacts {
    std::vector<Square*> byOrder;  // stable by orderInSequence
    bool linked;
  };
  std::vector<ChainFacts> chains;
  std::unordered_map<const SquareChain*, std::size_t> chainIndex;
  const auto factsOf = [&chains, &chainIndex](const SquareChain& chain) -> const ChainFacts& {
    // Chains are told apart by address, so squares must share one chain object to share its facts.
    // The stored number is the place the new entry takes in chains below.
    const auto [at, added] = chainIndex.try_emplace(&chain, chains.size());
    if (!added)
      return chains[at->second];
    // A copy is sorted, so the shared chain keeps its own order.
    std::vector<Square*> byOrder(chain.begin(), chain.end());
    std::stable_sort(byOrder.begin(), byOrder.end(), [](const Square* a, const Square* b) {
      return a->orderInSequence < b->orderInSequence;
    });
    // One hole or undestroyable square anywhere in the chain, or the lack of an entry square,
    // makes linked false for all of its squares.
    const bool open = std::none_of(chain.begin(), chain.end(), [](const Square* s) {
      return s->IsNone() || s->IsUndestroyable();
    });
    const bool fed =
        std::any_of(chain.begin(), chain.end(), [](const Square* s) { return s->isEnterPoint; });
    return chains.emplace_back(ChainFacts{std::move(byOrder), open && fed});
  };
  for (Square* square : squaresArray) {
    if (!square->sequence || square->sequence->empty()) {
      square->sequenceBeforeThisSquare.clear();
      square->linkedEnterSquare = false;
      continue;
    }
    // This reference holds only until the next factsOf call, because adding a chain may move the
    // stored entries.
    const ChainFacts& facts = factsOf(*square->sequence);
    // The squares after this one's order, nearest first: the tail of the ordered chain.
    const auto upstream = std::upper_bound(
        facts.byOrder.begin(), facts.byOrder.end(), square->orderInSequence,
        [](std::int32_t order, const Square* s) { return order < s->orderInSequence; });
    // For orders 0, 1, 2, 3 the square of order 1 gets those of 2 and 3. Squares of equal order
    // are left out, the square itself among them.
    square->sequenceBeforeThisSquare.assign(upstream, facts.byOrder.end());
    square->linkedEnterSquare = facts.linked;
#ifndef NDEBUG
    if (square->sequenceBeforeThisSquare != square->GetSeqBeforeFromThis()) {
      std::fprintf(stderr, "square %d,%d: upstream squares differ from a look at its chain\n",
                   square->col, square->row);
      std::abort();
    }
#endif
  }
}

// ---- Lookups ----

std::vector<Square*> FieldBoard::GetSquares(bool /*withUndestroyble*/) const {
  // The flag has no effect: the copied list holds every entry, holes included.
  return squaresArray;
}

// ---- Geometry ----

engine::Vec2 FieldBoard::GetCenter() const {
  if (squaresArray.empty()) {
    return {};
  }
  constexpr float kInf = std::numeric_limits<float>::infinity();
  engine::Vec2 lo{kInf, kInf};
  engine::Vec2 hi{-kInf, -kInf};
  for (const Square* s : squaresArray) {
    if (s == nullptr) {
      continue;
    }
    const engine::Vec3 p = s->transform().position();
    lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
    hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
  }
  // Still the starting infinities, so the array held no squares at all.
  if (lo.x > hi.x) {
    return {};
  }
  // Middle of the box around the square positions: x from -2 to 4 gives -2 + 6 * 0.5 = 1.
  return {lo.x + (hi.x - lo.x) * 0.5f, lo.y + (hi.y - lo.y) * 0.5f};
}

void FieldBoard::SetPivot() {
  engine::GameObject& object = scene().CreateObject("Pivot", &gameObject());
  object.transform().SetPosition(GetCenter());
  pivot = object;
}

engine::Vec2 FieldBoard::GetPosition() const {
  return pivot ? pivot->transform().position().xy() : engine::Vec2{};
}

// Moves the board by the pivot's distance from the wanted height, not to that height. With the
// pivot at 1.5 and y 0, the board goes down by 1.5 wherever its own origin lies.
void FieldBoard::SetPosY(float y) {
  if (!pivot) {
    return;
  }
  engine::Vec3 p = transform().position();
  p.y += y - GetPosition().y;
  transform().SetPosition(p);
}

void FieldBoard::SetPosition(engine::Vec2 position) {
  if (!pivot) {
    return;
  }
  const engine::Vec2 delta = position - GetPosition();
  transform().SetPosition(transform().position() + engine::Vec3(delta));
}

engine::Rect FieldBoard::GetFieldRect() const {
  const Square* first = GetSquare(0, 0);
  const Square* last = GetSquare(maxCols() - 1, maxRows() - 1);
  if (first == nullptr || last == nullptr) {
    return {};
  }
  const engine::Vec3 a = first->transform().position();
  const engine::Vec3 b = last->transform().position();
  // The corner is the top left square's position, so y is the upper edge, and the height is
  // positive because row 0 is on top. Sizes run between square positions: 7 columns span 6 steps.
  return {a.x, a.y, b.x - a.x, a.y - b.y};
}

std::vector<Square*> FieldBoard::GetFieldSeqment(RectInt rect) const {
  // Both ends are included, so x 1 with width 2 covers columns 1, 2 and 3. A negative width or
  // height reaches the other way, and 64 bits keep the sum from overflowing.
  const std::int64_t x0 = std::min<std::int64_t>(rect.x, std::int64_t{rect.x} + rect.width);
  const std::int64_t x1 = std::max<std::int64_t>(rect.x, std::int64_t{rect.x} + rect.width);
  const std::int64_t y0 = std::min<std::int64_t>(rect.y, std::int64_t{rect.y} + rect.height);
  const std::int64_t y1 = std::max<std::int64_t>(rect.y, std::int64_t{rect.y} + rect.height);
  std::vector<Square*> out;
  for (std::int64_t row = y0; row <= y1; ++row) {
    for (std::int64_t col = x0; col <= x1; ++col) {
      const bool inside = row >= 0 && row < maxRows() && col >= 0 && col < maxCols();
      // Cells off the grid are kept as null, so the list has a fixed row by row layout; callers
      // must check each entry.
      out.push_back(inside
                        ? GetSquare(static_cast<std::int32_t>(col), static_cast<std::int32_t>(row))
                        : nullptr);
    }
  }
  return out;
}

// ---- Fade ----

void FieldBoard::SetAlpha(float alpha, bool instantChange) {
  // Without instantChange nothing is drawn here; Update carries the change out over the next
  // frames.
  targetColor.a = alpha;
  if (instantChange) {
    // An instant change always lands on transparent: the given alpha is not kept.
    targetColor.a = 0;
    currentColor.a = 0;
    ChangeAlpha(currentColor);
  }
}

namespace {

// The square's outline, border lines and teleport portal (its children that are not
// layers) fade with it, so that a hidden board leaves no frame behind.
void TintDecorations(const Square& square, engine::Color color) {
  for (engine::GameObject* child : square.gameObject().children()) {
    // A child with a Square is a layer, which this tint leaves alone.
    if (child->GetComponent<Square>() != nullptr)
      continue;
    if (auto* picture = child->GetComponent<engine::SpriteRenderer>())
      picture->color = color;
  }
}

}  // namespace

// Writes the whole colour, not just its alpha, so any tint set on these pictures elsewhere is
// replaced.
void FieldBoard::ChangeAlpha(engine::Color color) {
  for (Square* square : squaresArray) {
    if (square == nullptr) {
      continue;
    }
    if (engine::SpriteRenderer* picture = square->GetSpriteRenderer()) {
      picture->color = color;
    }
    TintDecorations(*square, color);
    if (BoardPiece* piece = square->item()) {
      if (engine::SpriteRenderer* picture = piece->GetSpriteRenderer()) {
        picture->color = color;
      }
      piece->ChangeSpecialHolderColor(color);
    }
  }
}

void FieldBoard::Update() {
  if (!ApproximatelyEqual(currentColor, targetColor)) {
    // Each frame covers a tenth of what is left, so alpha going from 1 to 0 passes 0.9, 0.81 and
    // 0.729. The speed therefore depends on the frame rate, and the tolerance above ends the
    // repainting.
    currentColor = engine::Lerp(currentColor, targetColor, 0.1f);
    ChangeAlpha(currentColor);
  }
}

bool FieldBoard::checkIsInView() const {
  const engine::Camera* camera = engine::Camera::Main();
  if (camera == nullptr) {
    return false;
  }
  const engine::Vec3 v = camera->WorldToViewportPoint(transform().position());
  // The view spans 0 to 1 on both axes with the edges excluded. A board that is partly visible
  // still gives false when its origin is outside.
  return v.x > 0 && v.x < 1 && v.y > 0 && v.y < 1 && v.z > 0;
}

void FieldBoard::CreateTestItems() {
  // A block of two by two squares; those missing on a smaller grid or without a piece are skipped.
  for (const auto& [col, row] : {std::pair{3, 3}, {3, 4}, {4, 3}, {4, 4}}) {
    if (Square* s = GetSquare(col, row)) {
      if (BoardPiece* piece = s->item()) {
        piece->SetColor(0);
      }
    }
  }
}

}  // namespace duomatch
