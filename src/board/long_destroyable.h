#pragma once
// A component whose destruction runs in two parts; the board lists those still running
// (FieldBoard::GetDestroyingItems) so that a cascade waits for them.

#include <atomic>
#include <cstdint>
#include <functional>

namespace duomatch {

class ILongDestroyable {
 public:
  virtual ~ILongDestroyable() { alive_.fetch_sub(1, std::memory_order_relaxed); }
  virtual void SecondPartDestroyAnimation(std::function<void()> callback) = 0;
  virtual bool CanBeStarted() const = 0;
  virtual bool IsAnimationFinished() const = 0;
  virtual std::int32_t GetPriority() const = 0;

  // Whether one exists anywhere in the process. The board asks every frame of a cascade
  // and, while none exists, is spared the walk over the scene that would find none.
  static bool AnyAlive() { return alive_.load(std::memory_order_relaxed) != 0; }

 protected:
  ILongDestroyable() { alive_.fetch_add(1, std::memory_order_relaxed); }
  ILongDestroyable(const ILongDestroyable&) { alive_.fetch_add(1, std::memory_order_relaxed); }
  ILongDestroyable& operator=(const ILongDestroyable&) = default;

 private:
  static std::atomic<std::int64_t> alive_;
};

}  // namespace duomatch
