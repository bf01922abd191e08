#pragma once
// A board built from a level outside any match, with the start-up host of
// `duomatch level --settle` installed: what the board harnesses act on.

#include <memory>

#include "board/field_board.h"
#include "board/level_data.h"
#include "duomatch/level_settle.h"
#include "engine/scene.h"
#include "scene/match_templates.h"
#include "scene/scene_settings.h"

namespace duomatch::fuzz {

class StandaloneBoard {
 public:
  // Throws what CreateField throws for a level no board can come from.
  explicit StandaloneBoard(const levelData& level) {
    BuildPool(scene_, settings_);
    board_ = BuildBoardTemplate(scene_, settings_).GetComponent<FieldBoard>();
    board_->fieldData = std::make_shared<FieldData>(level.GetField());
    board_->CreateField();
  }
  FieldBoard& board() { return *board_; }
  engine::Scene& scene() { return scene_; }

 private:
  engine::Scene scene_;
  const SceneSettings settings_;
  FieldBoard* board_ = nullptr;
};

}  // namespace duomatch::fuzz
