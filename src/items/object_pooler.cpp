#include "items/object_pooler.h"

#include <algorithm>

#include "engine/log.h"
#include "engine/scene.h"
#include "engine/transform.h"
#include "items/item.h"

namespace duomatch {

ObjectPooler::ObjectPooler(std::vector<ObjectPoolItem> items) : itemsToPool(std::move(items)) {}

void ObjectPooler::Awake() {
  instance_ = this;
  root_ = &scene().CreateObject(rootPoolName);
  for (const ObjectPoolItem& item : itemsToPool) {
    if (!item.objectToPool)
      continue;
    for (std::int32_t i = 0; i < item.amountToPool; ++i)
      CreateCopy(item);
  }
}

void ObjectPooler::OnDestroy() {
  if (instance_ == this)
    instance_ = nullptr;
}

engine::GameObject* ObjectPooler::CreateCopy(const ObjectPoolItem& item) {
  engine::GameObject& copy = item.objectToPool.build(scene());
  // A builder that returns its root active would wake the copy early; the pool's copies
  // are inactive until handed out whatever the builder did.
  copy.SetActive(false);
  copy.SetParent(root_.get(), false);
  copy.AddComponent<PoolBehaviour>(item.objectToPool.name);
  Item* piece = copy.GetComponent<Item>();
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
  // One pass finds the first free copy and whether any copy has been freed by someone
  // else; the board asks for each of its pieces, so a pass costs the square of the board.
  engine::GameObject* found = nullptr;
  bool anyFreed = false;
  for (const PooledObject& entry : pooledObjects) {
    if (entry.object == nullptr) {
      anyFreed = true;
    } else if (found == nullptr && entry.key == tag && IsFree(entry, tag, canBeActive)) {
      found = entry.object.get();
    }
  }
  if (anyFreed)
    std::erase_if(pooledObjects, [](const PooledObject& entry) { return entry.object == nullptr; });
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
  return found;
}

void ObjectPooler::PutBack(engine::GameObject& obj) {
  obj.SetActive(false);
  if (obj.GetComponent<Item>() != nullptr && obj.transform().childCount() > 0) {
    obj.transform().GetChild(0)->localScale = engine::Vec3::One();
  }
}

}  // namespace duomatch
