#pragma once
// Told by a piece when its fall starts and when it stops; the board is the listener of
// every piece it creates and keeps the count of falling pieces.

namespace duomatch {

class BoardPiece;

class OnFallListener {
 public:
  virtual ~OnFallListener() = default;
  virtual void OnFallStarted(BoardPiece* item) = 0;
  virtual void OnFallStopped(BoardPiece* item) = 0;
};

}  // namespace duomatch
