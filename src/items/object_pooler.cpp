#include "items/object_pooler.h"

#include <algorithm>

#include "engine/log.h"
#include "engine/scene.h"
#include "engine/transform.h"

namespace duomatch {

ObjectPooler::ObjectPooler(std::vector<ObjectPoolItem> items) : itemsToPool(std::move(items)) {}

void ObjectPooler::Awake() {
  instance_.Register(this);
  PieceSource::Install(this);
  root_ = &scene().CreateObject(rootPoolName);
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
  engine::GameObject& copy = item.objectToPool.build(scene());
  // A builder that returns its root active would wake the copy early; the pool's copies
  // are inactive until handed out whatever the builder did.
  copy.SetActive(false);
  copy.SetParent(root_.get(), false);
  copy.AddComponent<PoolBehaviour>(item.objectToPool.name);
  BoardPiece* piece = copy.GetComponent<BoardPiece>();
  if (piece != nullptr)
    piece->fromPool = true;
  pooledObjects.push_back({copy, item.objectToPool.name, piece});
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
  return entry.item == nullptr || entry.item->canBePooled;
}

engine::GameObject* ObjectPooler::GetPooledObject(std::string_view tag,
                                                  const engine::Object* /*activatedBy*/,
                                                  bool active, bool canBeActive) {
  // Freed copies can only have appeared if some object was freed since the last look.
  if (engine::Object::FreedCount() != freedSeen_) {
    std::erase_if(pooledObjects, [](const PooledObject& entry) { return entry.object == nullptr; });
    freedSeen_ = engine::Object::FreedCount();
  }
  if (engine::GameObject::DeactivationCount() != deactivationsSeen_ ||
      pooledObjects.size() != sizeSeen_) {
    ForgetSearchStarts();
    deactivationsSeen_ = engine::GameObject::DeactivationCount();
  }

  // The first free copy in creation order. Copies passed over because they are in use
  // move the start of the next search past them.
  engine::GameObject* found = nullptr;
  bool passing = !canBeActive;
  std::size_t i = canBeActive ? 0 : SearchStartFor(tag);
  for (; i < pooledObjects.size(); ++i) {
    const PooledObject& entry = pooledObjects[i];
    if (entry.key != tag)
      continue;
    if (IsFree(entry, tag, canBeActive)) {
      found = entry.object.get();
      break;
    }
    const engine::GameObject* obj = entry.object.get();
    passing = passing && obj != nullptr && !obj->IsDestroyed() && obj->activeSelf();
    if (passing)
      SetSearchStart(tag, i + 1);
  }
  if (found == nullptr) {
    const auto grows = [tag](const ObjectPoolItem& item) {
      return item.objectToPool && item.objectToPool.name == tag && item.shouldExpand;
    };
    const auto it = std::find_if(itemsToPool.begin(), itemsToPool.end(), grows);
    if (it != itemsToPool.end())
      found = CreateCopy(*it);
  }
  if (found != nullptr)
    found->SetActive(active);
  // Setting the copy active or inactive may free or deactivate objects; the counts of
  // now are those the search starts were found under only if nothing happened.
  if (engine::GameObject::DeactivationCount() != deactivationsSeen_)
    ForgetSearchStarts();
  deactivationsSeen_ = engine::GameObject::DeactivationCount();
  sizeSeen_ = pooledObjects.size();
  return found;
}

void ObjectPooler::ForgetSearchStarts() {
  // The keys stay, so that setting a start again copies no name; a start of 0 is none.
  for (SearchStart& start : searchStarts_)
    start.index = 0;
}

std::size_t ObjectPooler::SearchStartFor(std::string_view tag) {
  for (const SearchStart& start : searchStarts_) {
    if (start.key == tag)
      return start.index;
  }
  return 0;
}

void ObjectPooler::SetSearchStart(std::string_view tag, std::size_t index) {
  for (SearchStart& start : searchStarts_) {
    if (start.key == tag) {
      start.index = index;
      return;
    }
  }
  searchStarts_.push_back({std::string(tag), index});
}

void ObjectPooler::PutBack(engine::GameObject& obj) {
  obj.SetActive(false);
  if (obj.GetComponent<BoardPiece>() != nullptr && obj.transform().childCount() > 0) {
    obj.transform().GetChild(0)->localScale = engine::Vec3::One();
  }
}

}  // namespace duomatch
