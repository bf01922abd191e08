#pragma once
// A pooled effect object: shows for its lifetime each time it is handed out, then goes
// back to the pool, so that effects played during a cascade are reused, not piled up.

#include "engine/component.h"
#include "engine/task.h"

namespace duomatch {

class PooledEffect : public engine::Component {
 public:
  explicit PooledEffect(float lifetimeSeconds) : lifetime(lifetimeSeconds) {}
  // Seconds from being handed out to going back.
  float lifetime;

 protected:
  void OnEnable() override;

 private:
  engine::Task ReturnToPool();
};

}  // namespace duomatch
