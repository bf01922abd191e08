#pragma once
// Told by a piece when its fall starts and when it stops; the board is the listener of
// every piece it creates and keeps the count of falling pieces.

namespace duomatch {

class Item;

class OnFallListener {
 public:
  virtual ~OnFallListener() = default;
  virtual void OnFallStarted(Item* item) = 0;
  virtual void OnFallStopped(Item* item) = 0;
};

}  // namespace duomatch
