#pragma once
// The notifications of the match finder, the swap and the pieces' destruction, which the
// scoring follows. The items raise them; ScoreManager names them too. Main thread; every
// list is transient and must not be kept.

#include <cstdint>
#include <vector>

#include "engine/event.h"
#include "engine/service.h"
#include "items/combine.h"

namespace duomatch {

class Item;

class ItemEvents {
 public:
  // Raised by the match finder for each match it announces.
  static inline engine::Event<ItemEvents, const Combine&> OnCombineFound;
  // Raised with the pieces handed to destruction (duplicates allowed).
  static inline engine::Event<ItemEvents, const std::vector<Item*>&> OnItemsDestroyed;
  // Raised by the destruction effect of each destroyed plain piece when it ends.
  static inline engine::Event<ItemEvents> OnPostItemsDestroyed;
  // Raised for a piece whose destruction request ended without that effect: the piece
  // stayed (its wire held it, or the request was refused) or its kind plays no effect.
  static inline engine::Event<ItemEvents, const Item&> OnDestroyEndedWithoutEffect;
  // Raised when a swap in the local player's own turn goes back for want of a match.
  static inline engine::Event<ItemEvents> OnLocalSwapUndone;

  // The lists above are raised only through these, by the pieces, the swap, the match
  // finder and the turn loop that hands matched pieces to destruction.
  static void RaiseCombineFound(const Combine& combine) { OnCombineFound.Raise(combine); }
  static void RaiseItemsDestroyed(const std::vector<Item*>& items) {
    OnItemsDestroyed.Raise(items);
  }
  static void RaisePostItemsDestroyed() { OnPostItemsDestroyed.Raise(); }
  static void RaiseDestroyEndedWithoutEffect(const Item& item) {
    OnDestroyEndedWithoutEffect.Raise(item);
  }
  static void RaiseLocalSwapUndone() { OnLocalSwapUndone.Raise(); }
};

// What a piece's destruction effect reads of the turn's scoring. The scoring component
// registers itself; without one the turn counts as fresh (shortest effect, no lines).
class DestructionScoring {
 public:
  virtual ~DestructionScoring() = default;
  // Distinct matches of the turn so far.
  virtual std::int32_t GetSequenceCount() const = 0;
  virtual bool isPlus(const Item& item) const = 0;
  // `item` is the middle piece of a scored horizontal / vertical run.
  virtual bool GetHorizontalSeqID(const Item& item) const = 0;
  virtual bool GetVerticalSeqID(const Item& item) const = 0;
  virtual void ActivateSequence5Animation() = 0;

  static inline engine::Service<DestructionScoring> Current{"destruction scoring"};
};

}  // namespace duomatch
