/*
 * Builds copies of templates up front and finds the first free one of a key without looking again
 * at copies known to be in use. Awake makes the copies under one root; GetPooledObject drops freed
 * entries, brings the per-key index lists up to date and then searches from the list's start mark.
 * The marker on each copy reports back: its disabling moves that mark back, its destruction asks
 * for a clean-up at the next request.
 */
#include "items/object_pooler.h"

#include <algorithm>
#include <cstdlib>

#include "engine/log.h"
#include "engine/scene.h"
#include "engine/transform.h"

namespace duomatch {

PoolBehaviour::~PoolBehaviour() {
  // Only a flag is set here; the entry itself is erased at the next GetPooledObject. A marker not
  // yet listed has no pool and reports nothing.
  if (ObjectPooler* pool = pool_.get())
    pool->copyFreed_ = true;
}

void PoolBehaviour::OnDisable() {
  if (ObjectPooler* pool = pool_.get())
    pool->NoteNotLive(keyIndex_, position_);
}

ObjectPooler::ObjectPooler(std::vector<ObjectPoolItem> items) : itemsToPool(std::move(items)) {}

void ObjectPooler::Awake() {
  instance_.Register(this);
  PieceSource::Install(this);
  root_ = &scene().CreateObject(rootPoolName);
  std::size_t copies = 0;
  for (const ObjectPoolItem& item : itemsToPool) {
    // A negative amount counts as zero, since the cast to an unsigned size would turn it into a
    // huge reservation.
    if (item.objectToPool)
      copies += static_cast<std::size_t>(std::max(item.amountToPool, 0));
  }
  pooledObjects.reserve(copies);
  for (const ObjectPoolItem& item : itemsToPool) {
    if (!item.objectToPool)
      continue;
    for (std::int32_t i = 0; i < item.amountToPool; ++i)
      CreateCopy(item);
  }
}

void ObjectPooler::OnDestroy() {
  instance_.Unregister(this);
  PieceSource::Uninstall(this);
}

engine::GameObject* ObjectPooler::CreateCopy(const ObjectPoolItem& item) {
  // Must come before the push: sizeSeen_ is set to the new size below, which would hide an earlier
  // outside change from SyncLists.
  SyncLists();
  engine::GameObject& copy = item.objectToPool.build(scene());
  // A builder that returns its root active would wake the copy early; the pool's copies
  // are inactive until handed out whatever the builder did.
  copy.SetActive(false);
  copy.SetParent(root_.get(), false);
  PoolBehaviour& marker = copy.AddComponent<PoolBehaviour>(item.objectToPool.name);
  BoardPiece* piece = copy.GetComponent<BoardPiece>();
  if (piece != nullptr)
    piece->fromPool = true;
  pooledObjects.push_back({copy, item.objectToPool.name, piece, &marker});
  AddToList(static_cast<std::uint32_t>(pooledObjects.size() - 1));
  sizeSeen_ = pooledObjects.size();
  return &copy;
}

bool ObjectPooler::IsFree(const PooledObject& entry, std::string_view tag, bool canBeActive) {
  const engine::GameObject* obj = entry.object.get();
  if (obj == nullptr || obj->IsDestroyed())
    return false;
  if (obj->activeSelf() && !canBeActive)
    return false;
  if (entry.key != tag)
    return false;
  // An inactive piece can still be held back by canBePooled; an object without a BoardPiece is
  // free once inactive.
  return entry.item == nullptr || entry.item->canBePooled;
}

ObjectPooler::KeyList* ObjectPooler::ListFor(std::string_view tag) {
  const auto it = listIndex_.find(tag);
  return it != listIndex_.end() ? &lists_[it->second] : nullptr;
}

ObjectPooler::KeyList& ObjectPooler::AddList(std::string_view tag) {
  listIndex_.emplace(std::string(tag), static_cast<std::uint32_t>(lists_.size()));
  return lists_.emplace_back(KeyList{std::string(tag), {}, 0});
}

void ObjectPooler::AddToList(std::uint32_t index) {
  PooledObject& entry = pooledObjects[index];
  KeyList* list = ListFor(entry.key);
  if (list == nullptr)
    list = &AddList(entry.key);
  // The index is kept rather than the pointer, as AddList may move the lists when lists_ grows.
  const auto keyIndex = static_cast<std::uint32_t>(list - lists_.data());
  if (entry.object != nullptr && entry.marker != nullptr) {
    entry.marker->pool_ = this;
    entry.marker->keyIndex_ = keyIndex;
    entry.marker->position_ = static_cast<std::uint32_t>(list->entries.size());
  }
  list->entries.push_back(index);
}

void ObjectPooler::SyncLists() {
  if (pooledObjects.size() == sizeSeen_)
    return;
  // The lists are emptied but not removed, so the indexes held in listIndex_ stay right.
  for (KeyList& list : lists_) {
    list.entries.clear();
    list.start = 0;
  }
  for (std::size_t i = 0; i < pooledObjects.size(); ++i)
    AddToList(static_cast<std::uint32_t>(i));
  sizeSeen_ = pooledObjects.size();
}

void ObjectPooler::DropFreedCopies() {
  // A copy is freed with its marker, which tells the pool; objects are freed at the end
  // of a frame, so this runs at most once a frame, and only after a copy went.
  if (!copyFreed_)
    return;
  copyFreed_ = false;
  // Erasing shifts the later indexes and changes the size, which makes the SyncLists call that
  // follows rebuild every list.
  std::erase_if(pooledObjects, [](const PooledObject& entry) { return entry.object == nullptr; });
}

void ObjectPooler::NoteNotLive(std::uint32_t keyIndex, std::uint32_t position) {
  // The mark only moves down here: with start 5, a report from position 2 makes it 2, and one from
  // position 7 leaves it at 5.
  if (keyIndex < lists_.size())
    lists_[keyIndex].start = std::min<std::size_t>(lists_[keyIndex].start, position);
}

engine::GameObject* ObjectPooler::FirstFreeFromScratch(std::string_view tag,
                                                       bool canBeActive) const {
  for (const PooledObject& entry : pooledObjects) {
    if (IsFree(entry, tag, canBeActive))
      return entry.object.get();
  }
  return nullptr;
}

engine::GameObject* ObjectPooler::GetPooledObject(std::string_view tag,
                                                  const engine::Object* /*activatedBy*/,
                                                  bool active, bool canBeActive) {
  DropFreedCopies();
  SyncLists();

  // The first free copy in creation order. Copies passed over because they are in use
  // and live move the start of the next search past them: a copy stops being free only
  // by being handed out or set active, and becomes free again only after its
  // PoolBehaviour said it is no longer live.
  engine::GameObject* found = nullptr;
  if (KeyList* list = ListFor(tag)) {
    // When active copies are accepted, a copy before the mark may qualify, so the search begins at
    // 0 and leaves the mark alone.
    bool passing = !canBeActive;
    std::size_t i = canBeActive ? 0 : list->start;
    for (; i < list->entries.size(); ++i) {
      const PooledObject& entry = pooledObjects[list->entries[i]];
      if (IsFree(entry, tag, canBeActive)) {
        found = entry.object.get();
        break;
      }
      const engine::GameObject* obj = entry.object.get();
      // One copy that fails ends the passing for good. With copies 0 and 1 live, 2 inactive but
      // held back by canBePooled and 3 free, the mark stops at 2 and 3 is returned; copy 2 is
      // looked at again next time, as nothing reports a change of canBePooled.
      passing = passing && obj != nullptr && !obj->IsDestroyed() && obj->activeSelf();
      passing = passing && entry.marker != nullptr && entry.marker->isActiveAndEnabled();
      if (passing)
        list->start = i + 1;
    }
  }
#ifndef NDEBUG
  // Debug builds compare each result with a plain scan, so a mark that went too far stops the
  // program at once.
  if (found != FirstFreeFromScratch(tag, canBeActive)) {
    engine::PlatformLog(engine::LogLevel::Error, "object pool: the search from the start of '" +
                                                     std::string(tag) +
                                                     "' missed the first free copy");
    std::abort();
  }
#endif
  if (found == nullptr) {
    const auto grows = [tag](const ObjectPoolItem& item) {
      return item.objectToPool && item.objectToPool.name == tag && item.shouldExpand;
    };
    // Templates may share a name; the first one that may expand supplies the new copy.
    const auto it = std::find_if(itemsToPool.begin(), itemsToPool.end(), grows);
    if (it != itemsToPool.end())
      found = CreateCopy(*it);
  }
  if (found != nullptr)
    found->SetActive(active);
  return found;
}

void ObjectPooler::PutBack(engine::GameObject& obj) {
  // Disabling the copy is what returns it: its marker's OnDisable lowers the mark, so no list is
  // touched here.
  obj.SetActive(false);
  if (obj.GetComponent<BoardPiece>() != nullptr && obj.transform().childCount() > 0) {
    obj.transform().GetChild(0)->localScale = engine::Vec3::One();
  }
}

}  // namespace duomatch
