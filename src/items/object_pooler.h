#pragma once
// The pool: owns every piece and effect object of the match. Creates the copies of its
// templates once, hands an inactive copy out by key (the template's name) and takes it
// back. Copies are never destroyed by the pool, so a handed-out object keeps its
// identity across uses. Hand-out order is the creation order: deterministic.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "board/board_piece.h"
#include "board/piece_source.h"
#include "engine/component.h"
#include "engine/game_object.h"
#include "engine/object.h"
#include "engine/object_template.h"
#include "engine/service.h"

namespace duomatch {

// Marks a pooled copy with its pool key.
class PoolBehaviour : public engine::Component {
 public:
  explicit PoolBehaviour(std::string key) : name(std::move(key)) {}
  std::string name;
};

// One template of the pool and how many copies to make of it.
struct ObjectPoolItem {
  ObjectTemplate objectToPool;
  // Groups entries in the settings; keys come from the template's name.
  std::string poolName;
  std::int32_t amountToPool = 0;
  // One more copy is made each time the key has no free copy.
  bool shouldExpand = false;
  bool inEditor = false;
};

// Installed as the board's PieceSource while it lives.
class ObjectPooler final : public engine::Component, public PieceSource {
 public:
  static constexpr std::string_view DefaultRootObjectPoolName = "Pooled Objects";

  // The templates come with the component: the copies are made in Awake.
  explicit ObjectPooler(std::vector<ObjectPoolItem> items);

  // The pool of the running scene; nullptr when there is none.
  static ObjectPooler* Instance() { return instance_.get(); }

  std::string rootPoolName{DefaultRootObjectPoolName};
  // One pooled copy. The key and piece are cached from the copy's PoolBehaviour and piece
  // so that a hand-out does not search components; the piece is valid while `object` is.
  struct PooledObject {
    engine::ObjectRef<engine::GameObject> object;
    std::string key;
    BoardPiece* item = nullptr;
  };
  // Pooled copies in creation order; weak, so a copy destroyed by someone else is
  // dropped instead of handed out.
  std::vector<PooledObject> pooledObjects;
  std::vector<ObjectPoolItem> itemsToPool;

  // The first free copy keyed `tag` (grown by one when none is free and the template
  // allows it), set active or inactive as `active` says; nullptr when there is none.
  // `canBeActive` also accepts active copies. `activatedBy` is not used.
  engine::GameObject* GetPooledObject(std::string_view tag, const engine::Object* activatedBy,
                                      bool active, bool canBeActive) override;
  // Deactivates `obj`; a piece's animated first child goes back to scale one.
  void PutBack(engine::GameObject& obj) override;

  // The object holding the copies; nullptr before Awake.
  engine::GameObject* root() const { return root_.get(); }

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  engine::GameObject* CreateCopy(const ObjectPoolItem& item);
  static bool IsFree(const PooledObject& entry, std::string_view tag, bool canBeActive);

  // Where the search for a free copy of a key may start: every copy of that key before
  // it was in use (active) when last looked at. Valid while no object has been set
  // inactive or freed and the list has its size of then; the board takes its pieces one
  // after another, and each search from the start cost the pieces already taken.
  struct SearchStart {
    std::string key;
    std::size_t index = 0;
  };
  std::size_t SearchStartFor(std::string_view tag);
  void ForgetSearchStarts();
  void SetSearchStart(std::string_view tag, std::size_t index);
  std::vector<SearchStart> searchStarts_;
  std::uint64_t deactivationsSeen_ = 0;
  std::uint64_t freedSeen_ = 0;
  std::size_t sizeSeen_ = 0;

  static inline engine::Service<ObjectPooler> instance_{"object pool"};
  engine::ObjectRef<engine::GameObject> root_;
};

}  // namespace duomatch
