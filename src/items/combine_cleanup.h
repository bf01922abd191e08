#pragma once
// The start-up match clean-up of a new board: matched pieces are recoloured until a scan
// finds nothing, then the board is shown and the match moves on (status WaitForPopup).
// The board starts it once, at the end of its creation, through its host.

#include <functional>
#include <span>
#include <vector>

#include "board/game_state.h"
#include "engine/task.h"
#include "items/combine.h"

namespace duomatch {

class CombineManager;
class FieldBoard;
class Item;

// Gives every piece of the records a new random colour through its colour component;
// pre-placed pieces keep theirs.
void ChangeFoundCombines(const std::vector<CombinePtr>& combines);
void ChangeFoundCombines(std::span<Combine* const> combines);
void ChangeFoundCombines(const std::vector<std::vector<Item*>>& combines);

// Frame task of the board. Scans and recolours once per frame until nothing matches,
// shows every piece not being destroyed, waits until no piece falls, then calls
// setGameStatus(WaitForPopup). A pass whose matches hold only pre-placed pieces cannot
// change anything, so the clean-up stops there and leaves them for the first cascade.
// `board` and `manager` must outlive the task (the board owns it).
engine::Task DeleteMatches(FieldBoard* board, CombineManager* manager,
                           std::function<void(GameState)> setGameStatus);

// Starts DeleteMatches as a task of `board` and returns its handle.
engine::TaskHandle StartDeleteMatches(FieldBoard& board, CombineManager& manager,
                                      std::function<void(GameState)> setGameStatus);

}  // namespace duomatch
