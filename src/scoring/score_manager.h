#pragma once
// Scoring: learns announced matches, scores each batch of destroyed pieces for the seat
// whose turn runs, keeps the per-turn record the destruction effects consult, and tells
// event tasks whether the board is at rest. Main thread only.

#include <cstdint>
#include <vector>

#include "engine/component.h"
#include "engine/event.h"

namespace duomatch {

class Combine;
class Item;

class ScoreManager : public engine::Component {
 public:
  // Raised by the match finder for each match it announces; the match is transient.
  static inline engine::Event<const Combine&> OnCombineFound;
  // Raised with the pieces handed to destruction (duplicates allowed; transient list).
  static inline engine::Event<const std::vector<Item*>&> OnItemsDestroyed;
  // Raised by the destruction effect of each destroyed plain piece when it ends.
  static inline engine::Event<> OnPostItemsDestroyed;

  // The live scoring component, or nullptr when there is none.
  static inline ScoreManager* Singelton = nullptr;
};

}  // namespace duomatch
