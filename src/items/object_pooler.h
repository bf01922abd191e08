#pragma once
// The pool: owns every piece and effect object of the match. Creates the copies of its
// templates once, hands an inactive copy out by key (the template's name) and takes it
// back. Copies are never destroyed by the pool, so a handed-out object keeps its
// identity across uses. Hand-out order is the creation order: deterministic.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "board/board_piece.h"
#include "board/piece_source.h"
#include "engine/component.h"
#include "engine/game_object.h"
#include "engine/object.h"
#include "engine/object_template.h"
#include "engine/service.h"

namespace duomatch {

class ObjectPooler;

// Marks a pooled copy with its pool key, and tells the pool when the copy stops being
// live (it may be free again).
class PoolBehaviour : public engine::Component {
 public:
  explicit PoolBehaviour(std::string key) : name(std::move(key)) {}
  ~PoolBehaviour() override;
  std::string name;

 protected:
  void OnDisable() override;

 private:
  friend class ObjectPooler;
  engine::ObjectRef<ObjectPooler> pool_;
  // Where the copy stands in the pool's list of its key.
  std::uint32_t keyIndex_ = 0;
  std::uint32_t position_ = 0;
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
  // One pooled copy. The key, piece and marker are cached from the copy's components so
  // that a hand-out does not search them; both pointers are valid while `object` is.
  struct PooledObject {
    engine::ObjectRef<engine::GameObject> object;
    std::string key;
    BoardPiece* item = nullptr;
    PoolBehaviour* marker = nullptr;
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
  friend class PoolBehaviour;
  engine::GameObject* CreateCopy(const ObjectPoolItem& item);
  static bool IsFree(const PooledObject& entry, std::string_view tag, bool canBeActive);
  engine::GameObject* FirstFreeFromScratch(std::string_view tag, bool canBeActive) const;

  // The copies of one key, as indexes into pooledObjects in creation order. Every copy
  // before `start` was in use and live when last looked at, and has not stopped being
  // live since (its PoolBehaviour lowers `start` when it does), so a search begins there.
  struct KeyList {
    std::string key;
    std::vector<std::uint32_t> entries;
    std::size_t start = 0;
  };
  struct KeyHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view key) const {
      return std::hash<std::string_view>{}(key);
    }
  };
  KeyList* ListFor(std::string_view tag);
  KeyList& AddList(std::string_view tag);
  void AddToList(std::uint32_t index);
  // Rebuilds the key lists when pooledObjects was changed from outside.
  void SyncLists();
  void DropFreedCopies();
  void NoteNotLive(std::uint32_t keyIndex, std::uint32_t position);

  std::vector<KeyList> lists_;
  std::unordered_map<std::string, std::uint32_t, KeyHash, std::equal_to<>> listIndex_;
  std::size_t sizeSeen_ = 0;
  // A copy's marker was freed (with its copy, as a rule) since the last look.
  bool copyFreed_ = false;

  static inline engine::Service<ObjectPooler> instance_{"object pool"};
  engine::ObjectRef<engine::GameObject> root_;
};

}  // namespace duomatch
