#pragma once
// A component whose destruction runs in two parts; the board lists those still running
// (FieldBoard::GetDestroyingItems) so that a cascade waits for them.

#include <cstdint>
#include <functional>

namespace duomatch {

class ILongDestroyable {
 public:
  virtual ~ILongDestroyable() = default;
  virtual void SecondPartDestroyAnimation(std::function<void()> callback) = 0;
  virtual bool CanBeStarted() const = 0;
  virtual bool IsAnimationFinished() const = 0;
  virtual std::int32_t GetPriority() const = 0;
};

}  // namespace duomatch
