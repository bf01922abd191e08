#pragma once
// A piece on the board. Pooled: created once by ObjectPooler, handed out and taken back,
// it keeps its identity (instanceID) across uses. Squares and the board refer to pieces
// by raw pointer because pooled pieces are never destroyed during a match.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "board/board_piece.h"
#include "board/game_state.h"
#include "board/level_data.h"
#include "board/waypoint.h"
#include "engine/animation_curve.h"
#include "engine/component.h"
#include "engine/game_object.h"
#include "engine/math.h"
#include "engine/object.h"
#include "engine/object_template.h"
#include "engine/task.h"
#include "items/color_component.h"

namespace duomatch {

namespace engine {
class Animator;
class Collider2D;
class SpriteRenderer;
class Transform;
}  // namespace engine

class FieldBoard;
class Item;
class OnFallListener;
class Square;
struct ProtectionClock;

// What a piece reads of the running match; the match controller provides it. Without
// one (outside a match) the steps that need a match are skipped.
class ItemMatchView {
 public:
  virtual ~ItemMatchView() = default;
  virtual GameState gameStatus() const { return GameState::PrepareGame; }
  // A cascade is running (the controller's FindMatchesStarted).
  virtual bool FindMatchesStarted() const { return false; }
  // The board the controller plays on.
  virtual const FieldBoard* field() const { return nullptr; }
  virtual LIMIT limitType() const { return LIMIT::MOVES; }
  // Speed factor of a fall over the seconds since it began. The controller's default is
  // flat 0 (pieces would not move); the scene gives the real curve.
  virtual const engine::AnimationCurve& fallingCurve() const;
  // Seconds a piece rests after a fall before it checks below again.
  virtual float waitAfterFall() const { return 0.02f; }
};

// The piece-interface queries every piece template answers (ItemSimple); the board asks
// IsStaticOnStart and SetOrder.
class IItemInterface : public BoardPieceInterface {
 public:
  virtual bool IsExplodable() const = 0;
  virtual void SetExplodable(bool value) = 0;
  virtual bool IsCombinable() const = 0;
  // The nearest Item on this object or above it; nullptr when there is none.
  virtual Item* GetParentItem() const = 0;
  virtual engine::GameObject& GetGameobject() const = 0;
  // The last step of destruction.
  virtual void Destroy(Item* item1, Item* item2) = 0;
  virtual void Check(Item* item1, Item* item2) = 0;
};

// The base of pieces: the quit flag and the last stage of destruction.
class ItemMonoBehaviour : public BoardPiece {
 public:
  bool quit = false;
  // The last stage of destruction: lets go of the board and returns to the pool (a
  // frame task of the piece; nothing when the object carries no Item or is inactive).
  virtual void DestroyBehaviour();
};

// The most plus-five bonus pieces allowed on the board.
struct SpawnAmountObj {
  std::int32_t SpawnAmount = 0;
};

class Item : public ItemMonoBehaviour, public IColorChangable {
 public:
  // Template values (Combinable is the board's).
  bool CombinableWithBonus = true;
  std::int32_t scoreForItem = 10;
  SpawnAmountObj SpawnAmount;
  // Cache behind sprRenderer(); the renderers are components of this piece.
  std::vector<engine::SpriteRenderer*> SpriteRenderers;

  bool dragThis = false;
  engine::Vec3 mousePos;
  engine::Vec3 deltaPos;
  engine::Vec3 switchDirection;
  Square* neighborSquare = nullptr;
  // The swap partner; during destruction, the piece that caused it.
  Item* switchItem = nullptr;
  // The piece ray grid's last record of this piece, so that a piece that stays in its
  // cell is not recorded again and one that leaves it drops the old record.
  std::uint64_t fallGridGeneration = 0;
  std::size_t fallGridNode = 0;

  // Inspection copy of the kind; a difference converts the piece.
  ItemsTypes debugType = ItemsTypes::NONE;
  // The animated part: the first child, or the piece itself when it has none.
  engine::Transform* itemAnimTransform = nullptr;
  std::int32_t COLORView = 0;
  std::int32_t COLOR = 0;
  bool animationFinished = false;
  float xScale = 1.0f;
  float yScale = 1.0f;

  // Carried for the templates and the level description; not read by the rules.
  bool tutorialUsableItem = false;
  bool globalExplEffect = false;
  Item* marmaladeTarget = nullptr;
  // The timeline player; no piece template carries one.
  engine::Component* director = nullptr;

  bool destroyNext = false;
  bool dontDestroyOnThisMove = false;
  bool dontDestroyForThisCombine = false;
  // The plus-five marker template and its copy on this piece (destroyed with the piece's
  // destruction, hence the weak reference).
  ObjectTemplate plusTime;
  engine::ObjectRef<engine::GameObject> plusTimeObj;
  // 0 when no fall task runs, 1 while one runs.
  std::int32_t fallingID = 0;
  // Rest pose of the animated part, recorded at first creation.
  engine::Vec3 defaultTransformPosition;
  engine::Vec3 defaultTransformScale = engine::Vec3::One();
  engine::Vec3 defaultTransformRotation;
  IColorComponent* colorableComponent = nullptr;
  // The piece whose effect destroyed this one.
  Item* explodedItem = nullptr;
  bool destroycoroutineStarted = false;

  // The match the pieces read; set by the match controller, nullptr outside a match.
  static void SetMatchView(const ItemMatchView* view) { matchView_ = view; }
  static const ItemMatchView* matchView() { return matchView_; }

  // The colour component's colour; a piece without one reports its object hash, which
  // never equals a real colour.
  std::int32_t color() const final;
  // Paints through the colour component; nothing without one.
  void SetColor(std::int32_t value) final;
  // A server colour painted onto the piece: SetColor, then the piece may match.
  void Paint(std::int32_t value);
  // Entering before the server's colour is known: the placeholder colour, and the piece
  // can neither match nor be picked up until it is painted.
  void MakePlaceholder();
  ItemsTypes NextType() const { return nextType; }
  void SetNextType(ItemsTypes value) { nextType = value; }
  // Moves every sprite renderer to the "Item mask" drawing layer (true) or back to the
  // default one (false), which hides a piece still outside the board while it falls in.
  void SetJustCreatedItem(bool value) final;
  // The top piece interface's IsExplodable(); false without one.
  bool Explodable() const final;
  void SetExplodable(bool value);

  IItemInterface* GetTopItemInterface() const final;
  std::vector<IItemInterface*> GetItemInterfaces() const;

  // Prepares the piece for play; runs each time the piece is taken from the pool.
  void InitItem() override;
  // A random colour through the colour component.
  void GenColor() final;
  void OnColorChanged(std::int32_t color) override { COLOR = color; }

  // The sprite renderers under the piece (hidden ones too), cached after the first call.
  // Transient: do not keep the reference.
  const std::vector<engine::SpriteRenderer*>& sprRenderer();
  engine::SpriteRenderer* GetSpriteRenderer() final;
  std::vector<engine::SpriteRenderer*> GetSpriteRenderers();
  // The picture of the piece's own renderer, else of the first one under it, else "".
  std::string GetSprite();
  // Tints the colour component's colour-0 overlay (the board fade).
  void ChangeSpecialHolderColor(engine::Color color) final;

  FieldBoard* GetField() const { return field; }
  // The piece on the square's left / top neighbour (restrictions considered); nullptr
  // without a square or neighbour.
  Item* GetLeftItem() const;
  Item* GetTopItem() const;
  // The square's IsBottom(); false without a square.
  bool IsBottom() const;
  // The time-limit bonus marker; called when a square creates a piece.
  void CheckPlusFive() final;
  void SetAnimationDestroyingFinished() { animationFinished = true; }
  // The base check of a piece does nothing (special pieces answer through ItemSimple).
  void Check(Item* /*item1*/, Item* /*item2*/) {}

  // Steps of the per-frame update whose behaviour comes with destruction, swapping and
  // falling; Update() decides when each runs.
  // The kind check found currentType edited in play: convert to debugType.
  virtual void ConvertToDebugType();
  // Measures the drag offset and chooses a swap direction.
  virtual void UpdateDrag();
  // A resting piece asks its square to move it on.
  virtual void CheckSquareBelow();
  // The finger took the piece: its Update measures the drag (dragThis).
  void StartDrag() {
    dragThis = true;
    WakeUpdate();
  }
  // Sets the inspection copy of the kind; a difference converts the piece at its next
  // Update.
  void EditKind(ItemsTypes kind) {
    debugType = kind;
    WakeUpdate();
  }

  // Swapping (item_swap.cpp).
  // The pointer's world position through the main camera; throws without a live camera.
  engine::Vec3 GetMousePosition() const;
  // Takes `delta` as the drag offset; longer than the threshold, it chooses the direction
  // along its larger component and calls Switch.
  void SwitchDirection(engine::Vec3 delta);
  // Blocks dragging and starts the swap with the neighbour in switchDirection on the match
  // controller; without a partner that can leave its square the drag is reset.
  void Switch();
  // The opponent's swap replayed: `delta` along x (isHorizontalMovement) or y, then Switch.
  void AutomatedMoveSwitchDirection(bool isHorizontalMovement, std::int32_t delta);
  // Clears the drag and swap fields and unblocks dragging.
  void ResetDrag();
  // The swap task of this piece with switchItem (Switch starts it on the controller).
  engine::Task Switching();
  // This piece and switchItem make a pair that swaps without a match.
  bool IsSwitchBonus() const;
  // This piece and switchItem have the two kinds, in either order.
  bool ContainsBoth(ItemsTypes type1, ItemsTypes type2) const;
  // Draws the leading piece of a bonus pair above the other.
  void BonusesAnimation(Item& item1, Item& item2);
  // Only while Playing: every piece on the board waiting for a next kind converts.
  void CheckAndChangeTypes();

  // Destruction (item_destruction.cpp).
  // Requests the destruction; refused (flags cleared) for a piece waiting to fall or
  // protected, unless a cause is given. `showScore` is not used.
  void DestroyItem(bool showScore = false, bool particles = false, Item* explodedItem = nullptr,
                   bool explEffect = false);
  void StopDestroy();
  // Fires that trigger of the animation controller, when there is one.
  void PlayDestroyAnimation(std::string_view anim_name);
  // The soft removal, bound to the "disappear" animation (SetDissapeared).
  void SmoothDestroy();
  void SetDissapeared() { SmoothDestroy(); }
  // Converts the piece into nextType (a new piece on its square); nothing when nextType
  // is NONE. `callback` hears the new piece (nullptr on a closed hole).
  void ChangeType(std::function<void(Item*)> callback = {}, bool dontDestroyForThisCombine = false,
                  bool destroyBlock = false);
  void SetType(ItemsTypes newType, bool destroyBlock);
  // Deactivates the piece's object (true) or activates it (false).
  void Hide(bool hide);
  // Disables (true) or enables (false) every sprite renderer of the piece.
  void HideSprites(bool hide);

  // Falling (item_falling.cpp).
  // The piece takes `target` as its new square and falls there.
  void ReplaceCurrentSquareToFalling(Square& target);
  // The path to `targetSquare`; never empty.
  std::vector<Waypoint> GenerateWaypoints(Square& targetSquare);
  // Starts a fall along `waypoints` when the piece is not falling, needs to fall and runs
  // no fall task. Throws std::invalid_argument for an empty path.
  void StartFallingTo(std::vector<Waypoint> waypoints);
  void StartFalling();
  // Spacing: `hit`, met ahead on the way, is bound farther down the same flow.
  bool ShouldSkipItem(const Item& hit) const;
  // The fall's end as the board hears it; a piece that lost its square is removed.
  void StopFallFinished();
  // Hook at the very end of a fall; nothing in this game.
  virtual void OnStopFall() {}
  // Plays the teleport effect of `teleportSquare` for the piece.
  void TeleportationEffect(Square& teleportSquare);
  // The collider that spacing rays meet (the first under the piece), found once; nullptr
  // when the piece has none.
  const engine::Collider2D* SpacingCollider();

 protected:
  void Awake() override;
  void OnEnable() override;
  void Start() override;
  void Update() override;
  void CheckAsleep() override;
  void OnDisable() override;

 private:
  // Update would do nothing from now on until a notice: the colour copy is current, no
  // kind edit waits, no drag, and the piece rests in play on a square whose next square
  // is closed, which the two squares tell when it changes.
  bool RestsUntilNotice() const;
  // Update would act on the piece now (all but the colour copy).
  bool UpdateWouldAct() const;
  // First creation: the parts found once and the rest pose.
  void FirstCreation();
  void SetIdleAnimationFlags();
  // The protection tick: every kProtectionTick seconds from its preparation the piece
  // looks at dontDestroyForThisCombine and, when set, clears it kProtectionHold later.
  // The looks wait on the scene's protection clock; only the hold is a task of the piece.
  void StartProtectionTick();
  void ScheduleProtectionLook();
  engine::Task ProtectionHold();
  friend struct ProtectionClock;
  engine::Task ReInitAfterDelay();

  engine::Task DestroyRoutine(bool particles, engine::ObjectRef<Item> cause, bool explEffect);
  // A striped piece or a package, destroyed, asks the pieces its effect reaches.
  void TakeOthersAlong();
  // The effect sequence, whose length follows the scoring state of the turn.
  engine::Task PostDestroyAnimation();
  engine::Task DestroyBehaviourRoutine();
  engine::Task ChangeTypeRoutine(std::function<void(Item*)> callback,
                                 bool dontDestroyForThisCombine, bool destroyBlock);
  engine::Task SmoothDestroyRoutine();
  friend class ItemMonoBehaviour;

  engine::Task FallingCor(std::vector<Waypoint> waypoints, bool animate,
                          std::function<void()> callback);
  // One step of a fall: moves the piece unless it is held behind a falling piece.
  struct FallState;
  void FallStep(FallState& f);
  // The way ahead holds a falling piece bound farther down the same flow.
  bool HeldBehind(const FallState& f) const;
  // ShouldSkipItem with this piece at `me` and its square at `squareAt`, already known.
  bool SkipsFrom(const Item& hit, engine::Vec2 me, engine::Vec2 squareAt) const;
  void ClaimNextSquare(FallState& f);
  void TakeThroughTeleport(FallState& f);
  bool FallsHeld() const;
  // The "Sprite" child is away from its rest position: put away mid-animation.
  bool SpriteMoved() const;
  static std::int32_t CountPlusFiveOnBoard();

  static inline const ItemMatchView* matchView_ = nullptr;
  bool created_ = false;
  // The delayed second preparation is running; it schedules no third.
  bool reInitRunning_ = false;
  engine::TaskHandle protectionTick_;
  // Raised when the tick restarts or stops; a look of an older tick is dropped.
  std::uint32_t protectionTickGeneration_ = 0;
  engine::ObjectRef<engine::Collider2D> spacingCollider_;
  bool spacingColliderFound_ = false;
  // The storage of the last fall's path, kept for its capacity: the next path is written
  // into it instead of a new allocation for every fall.
  std::vector<Waypoint> spareFallPath_;
  // Tells the falls' index of pieces where this piece now is, after a move outside a fall.
  void RecordMove();
  std::vector<Waypoint> TakeSpareFallPath();
  void KeepSpareFallPath(std::vector<Waypoint>&& path);
};

// The piece class of the templates: two template flags and the piece-interface queries.
class ItemSimple : public Item, public IItemInterface {
 public:
  bool ActivateByExplosion = true;
  bool StaticOnStart = false;

  bool IsExplodable() const override { return ActivateByExplosion; }
  void SetExplodable(bool value) override { ActivateByExplosion = value; }
  bool IsStaticOnStart() const override;
  bool IsCombinable() const override { return Combinable; }
  Item* GetParentItem() const override;
  engine::GameObject& GetGameobject() const override { return gameObject(); }
  void Destroy(Item* item1, Item* item2) override;
  void Check(Item* item1, Item* item2) override;
  void SetOrder(std::int32_t order) override;
};

// The Item behind a board piece (every piece the board holds is one); nullptr for
// nullptr. Debug builds throw std::logic_error for a board piece of another class.
Item* AsItem(BoardPiece* piece);
const Item* AsItem(const BoardPiece* piece);
// AsItem of each piece of a list the board returned.
std::vector<Item*> AsItems(const std::vector<BoardPiece*>& pieces);

}  // namespace duomatch
