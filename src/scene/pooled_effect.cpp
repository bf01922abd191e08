/*
 * Starts a timer on each enable that returns the object to the pool, or just deactivates it when
 * no pool exists.
 */
#include "scene/pooled_effect.h"

#include "engine/game_object.h"
#include "items/object_pooler.h"

namespace duomatch {

void PooledEffect::OnEnable() {
  StartCoroutine(ReturnToPool());
}

engine::Task PooledEffect::ReturnToPool() {
  co_await engine::WaitForSeconds(lifetime);
  if (ObjectPooler* pool = ObjectPooler::Instance()) {
    pool->PutBack(gameObject());
  } else {
    gameObject().SetActive(false);
  }
}

}  // namespace duomatch
