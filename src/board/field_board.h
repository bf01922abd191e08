#pragma once
// The board: the grid of squares built once from the played field of a level, its board
// strings, fall chains and queries. Square number n is at col + maxCols * row, row 0 on
// top. Main thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "board/board_grid.h"
#include "board/level_data.h"
#include "board/on_fall_listener.h"
#include "board/square.h"
#include "board/waypoint.h"
#include "engine/component.h"
#include "engine/event.h"
#include "engine/math.h"
#include "engine/object.h"
#include "engine/object_template.h"

namespace duomatch {

namespace engine {
class Transform;
}  // namespace engine

class BoardHost;
class ILongDestroyable;
class BoardPiece;

// An integer rectangle; x, y is the minimum corner, xMax = x + width, yMax = y + height.
struct RectInt {
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::int32_t width = 0;
  std::int32_t height = 0;
};

// The grid, its geometry and host are the BoardGrid part, which the squares read.
class FieldBoard : public BoardGrid, public OnFallListener {
 public:
  // Scene settings.
  ObjectTemplate squareTemplate;
  // The alternate ("chess") picture of every other square.
  std::string squareSprite1 = "Square_alt";
  // Carried by the board, not read by the game.
  ObjectTemplate outline1;
  ObjectTemplate outline2;
  ObjectTemplate outline3;
  // Position of square (0, 0) in board coordinates.
  engine::Vec2 firstSquarePosition;

  // Parent of all squares: the board's own transform, taken when the board is enabled.
  engine::Transform* GameField = nullptr;
  engine::ObjectRef<engine::GameObject> pivot;
  std::int32_t enterPoints = 0;
  bool IngredientsByEditor = false;
  // The board's tint follows its target, 10 % of the way each frame: the fade.
  engine::Color currentColor = engine::Color::White();
  engine::Color targetColor = engine::Color::White();
  // True whenever a fall starts, false when the last falling piece stops.
  static inline engine::Event<FieldBoard, bool> OnCandiesFallingStateChanged;
  // Pieces now falling, each once, in no particular order. Changed only by OnFallStarted and
  // OnFallStopped, which keep each piece's place in it on the piece.
  std::vector<BoardPiece*> fallingCandies;

  FieldBoard();

  // Throws std::invalid_argument or std::out_of_range naming the fault when `field`
  // cannot be built: grid size outside 1..kMaxGridSide, missing or too few square
  // descriptions, a teleport outside the grid. (Layer counts beyond a type's variants and
  // rings of fall links are found while building.)
  static void ValidateFieldData(const FieldData& field);

  // Builds and fills the grid from fieldData, once. Throws on a level that cannot be
  // built (ValidateFieldData, and a cycle of fall links); the board is then half built
  // and should be destroyed with its object.
  void CreateField();
  void CreateSquare(std::int32_t col, std::int32_t row, bool chessColor);

  std::vector<Square*> GetSquares(bool withUndestroyble = false) const;

  // Geometry.
  engine::Vec2 GetCenter() const;
  void SetPivot();
  engine::Vec2 GetPosition() const;
  void SetPosY(float y);
  void SetPosition(engine::Vec2 position);
  engine::Rect GetFieldRect() const;
  std::vector<Square*> GetFieldSeqment(RectInt rect) const;

  // Fade. With instantChange both alphas become 0 at once, whatever `alpha` says.
  void SetAlpha(float alpha, bool instantChange);
  void ChangeAlpha(engine::Color color);
  // The board's origin is inside the main camera's view and in front of it.
  bool checkIsInView() const;

  // Development aids the match flow does not call.
  void CreateTestItems();
  void CreateMarmalade();

  // Board strings. Colours in square-number order, in decimal, no separator.
  // Every square holding a piece; "empty" without a square array. Transient result of
  // a builder the board reuses.
  const std::string& GetBoardString();
  // Every playable square holding a piece.
  std::string getCurrentBoardState() const;
  // Repaints playable pieces whose colour differs from the server's; false when one
  // was repainted or `colors` is shorter than the grid. Throws std::invalid_argument on
  // a character that is not a digit.
  bool CheckIfBoardIsInSync(std::span<const char> colors);
  // Paints the placeholder pieces with the server's colours. Throws std::out_of_range
  // when `colors` is too short for a square to paint, std::invalid_argument on a
  // character that is not a digit.
  void ReplenishItems(std::span<const char> colors);
  // The pre-sync colours of the last sync check.
  const std::string& oldBoardState() const { return _oldBoardState; }
  // Fills every empty square that can hold a piece: the level's pieces (falling false)
  // or random ones.
  void GenerateNewItems(bool falling);
  static BoardPiece* GenSimpleItem(bool falling, Square& square);
  // Gives every plain piece on a playable square a new random colour.
  void RegenItems(bool falling);
  // Counts for the server's colours: not a hole, enterable, no wall upstream.
  static bool IsPlayable(const Square& square);

  // Fall chains (computed once by CreateField).
  const std::vector<SquareChainRef>& GetSquareSequence() const { return sequences_; }
  std::vector<SquareChainRef> ListofSequences(const std::vector<Square*>& enterSquares) const;
  SquareChain& GetSquareSequenceStep(SquareChain& sequence) const;
  void SetOrderInSequence();
  Square* GetEnterPoint(Square* square) const;
  std::vector<Square*> GetCurrentSequence(const Square* square) const;
  std::vector<Square*> GetBottomRow() const;
  std::vector<Square*> GetTopRow() const;
  // The path from startSquare along free squares towards destSquare; `list` holds the
  // squares already on the path (callers pass an empty one).
  std::vector<Waypoint> GetWaypoints(Square* startSquare, Square* destSquare,
                                     std::vector<Square*> list = {}) const;
  // The same path written into `path` (cleared first), whose capacity is reused.
  void GetWaypoints(Square* startSquare, Square* destSquare, std::vector<Waypoint>& path) const;
  void OnFallStarted(BoardPiece* item) override;
  void OnFallStopped(BoardPiece* item) override;

  // Selections, new lists owned by the caller.
  std::vector<BoardPiece*> GetItems(bool onlySimple = false,
                                    const std::vector<BoardPiece*>* exceptItems = nullptr,
                                    bool nonDestroying = false) const;
  // The squares that still wait for a refill: free, empty, no wall upstream, and fed by an
  // entry square upstream in their own chain (one found through a hole feeds nothing).
  std::vector<Square*> GetEmptySquares() const;
  std::vector<ILongDestroyable*> GetDestroyingItems() const;
  bool DestroyingItemsExist() const;
  // Whether every square of the grid that is not a hole holds a piece, so that no resting
  // piece on one of them can move on. Asked by every resting piece in every frame: the answer is
  // kept while no square's piece or hole changes and no object is freed (a freed piece leaves its
  // square empty); after a change it is found again at most once a frame, a stale "no"
  // being the answer that changes nothing.
  bool EverySquareHoldsAPiece() const {
    if (fullnessKnown_ && Square::OccupancyChanges() == fullnessOccupancy_ &&
        engine::Object::FreedCount() == fullnessFreed_) {
      return everySquareFull_;
    }
    return FindWhetherEverySquareHoldsAPiece();
  }
  std::vector<std::vector<BoardPiece*>> GetMatches(FindSeparating separating, std::int32_t matches);
  std::vector<BoardPiece*> GetRandomItems(std::int32_t count) const;
  std::vector<BoardPiece*> GetItemsByColor(std::int32_t color) const;
  std::vector<BoardPiece*> GetAllExtaItems() const;
  std::vector<BoardPiece*> GetJustCreatedItems() const;
  std::vector<BoardPiece*> GetItemsFromBottomOrder() const;
  std::vector<BoardPiece*> GetLonelyItemsOrCage() const;
  Square* GetTopSquareInCol(std::int32_t col) const;
  std::int32_t CountSquaresByType(std::string_view typeName) const;
  // Throws std::out_of_range when no row qualifies.
  std::vector<Square*> GetSimpleItemsInRow(std::int32_t count) const;
  std::vector<Square*> GetSquaresAroundSquare(const Square& square) const;
  std::vector<BoardPiece*> GetItemsAround8(const Square& square) const;
  std::vector<BoardPiece*> GetItemsAround9(const Square& square) const;
  void DestroyItemsAround(Square& square, BoardPiece* item1);
  // A field-by-field copy on a new object of the same scene, with copies of the squares.
  FieldBoard& DeepCopy() const;

 protected:
  void OnEnable() override;
  void Update() override;

 private:
  void CreateSquares();
  // Sets every square's enterSquare, as GetEnterPoint finds it.
  void SetEnterSquares();
  // A fall's path into `path`: the squares of `list`, then those walked from startSquare.
  void FillWaypoints(Square* startSquare, Square* destSquare, const std::vector<Square*>& list,
                     std::vector<Waypoint>& path) const;
  // The walks along fall links, each with the links it follows and where it ends:
  // Previous - an entry-square search: previous links through holes, ending at an entry
  //            square that is not a hole;
  // Head     - a chain-head search: previous links, ending before a hole;
  // Next     - a chain or path: next links, ending before a hole.
  enum class FallLink { Previous, Head, Next };
  // Throws std::invalid_argument naming a square on a ring that a `link` walk started
  // from one of `starts` (every square when empty) would go round for ever.
  void CheckLinksForCycles(FallLink link, const std::vector<Square*>& starts = {}) const;
  std::vector<SquareChainRef> BuildSquareSequence() const;
  void LinkEnterSquares();
  Square* NeighbourForSide(const Square& square, engine::Vec2 side) const;

  // Whether fallingCandies holds a piece of `item`'s instance id, and taking `item` off it;
  // from the place the piece keeps, with a search only for a piece listed by another board.
  bool CountedFalling(const BoardPiece& item) const;
  void UncountFalling(BoardPiece& item);

  std::vector<SquareChainRef> sequences_;
  std::string stringBuilder;
  std::string _oldBoardState;
  // DestroyingItemsExist's walk, kept for its capacity.
  mutable std::vector<ILongDestroyable*> destroyingScratch_;
  bool FindWhetherEverySquareHoldsAPiece() const;
  // EverySquareHoldsAPiece's answer and the counts and frame it was found at.
  mutable bool everySquareFull_ = false;
  mutable bool fullnessKnown_ = false;
  mutable std::uint64_t fullnessOccupancy_ = 0;
  mutable std::uint64_t fullnessFreed_ = 0;
  mutable std::uint64_t fullnessFrame_ = 0;
};

}  // namespace duomatch
