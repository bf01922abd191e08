// The match scene's HUD as a player sees it, on phones, a 4:3 tablet and a landscape
// screen: the board lies whole between the panels, the texts of a seat panel and of the
// clock stand apart, resting skip dots are hidden, and the turn caption and the bottom
// nudge keep clear of the board and stay on screen.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "board/field_board.h"
#include "board/square.h"
#include "clock/turn_timer.h"
#include "engine/camera.h"
#include "engine/canvas.h"
#include "engine/screen.h"
#include "engine/sprite_renderer.h"
#include "engine/ui.h"
#include "match/candy_board.h"
#include "ui/exit_manager.h"
#include "ui/hud_fixture.h"
#include "ui/nudge_controller.h"
#include "ui/player_view.h"
#include "ui/rect_lerper.h"
#include "ui/skips_view.h"

namespace duomatch {
namespace {

using engine::Rect;
using testing::HudTest;

// The HUD canvas is an overlay, so its world units are screen pixels (y up).
Rect ScreenRect(const engine::Component& part) {
  const auto* rect = part.gameObject().GetComponent<engine::RectTransform>();
  const auto corners = rect->GetWorldCorners();
  return {corners[0].x, corners[0].y, corners[2].x - corners[0].x, corners[2].y - corners[0].y};
}

bool Overlap(const Rect& a, const Rect& b) {
  const float w = std::min(a.xMax(), b.xMax()) - std::max(a.xMin(), b.xMin());
  const float h = std::min(a.yMax(), b.yMax()) - std::max(a.yMin(), b.yMin());
  return w > 0.5f && h > 0.5f;
}

class HudLayoutTest : public HudTest {
 protected:
  // The board's squares on screen, y up, grown by the outline's bar that is drawn over
  // the outer squares' edges.
  Rect BoardOnScreen() const {
    const engine::Camera& camera = *controller().mainCamera.load();
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    for (const Square* square : controller().field->squaresArray) {
      if (square == nullptr || square->spriteRenderer == nullptr)
        continue;
      const Rect world = square->spriteRenderer->worldBounds();
      const engine::Vec3 lo =
          camera.WorldToScreenPoint({world.xMin() - kOutlineBar, world.yMin() - kOutlineBar, 0});
      const engine::Vec3 hi =
          camera.WorldToScreenPoint({world.xMax() + kOutlineBar, world.yMax() + kOutlineBar, 0});
      x0 = std::min(x0, lo.x), y0 = std::min(y0, lo.y);
      x1 = std::max(x1, hi.x), y1 = std::max(y1, hi.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
  }

  // Half the outline bar's width beyond a square's edge, world units.
  static constexpr float kOutlineBar = 0.1f;

  void ExpectApart(const std::vector<std::pair<const char*, Rect>>& parts,
                   const std::string& where) {
    for (std::size_t i = 0; i < parts.size(); ++i) {
      for (std::size_t j = i + 1; j < parts.size(); ++j) {
        EXPECT_FALSE(Overlap(parts[i].second, parts[j].second))
            << where << ": " << parts[i].first << " overlaps " << parts[j].first;
      }
    }
  }
};

bool Inside(const Rect& inner, const Rect& outer) {
  constexpr float kSlack = 0.5f;
  return inner.xMin() >= outer.xMin() - kSlack && inner.xMax() <= outer.xMax() + kSlack &&
         inner.yMin() >= outer.yMin() - kSlack && inner.yMax() <= outer.yMax() + kSlack;
}

TEST_F(HudLayoutTest, PanelTextsClockAndNudgesStandApartOnEveryScreen) {
  for (auto [width, height] :
       {std::pair{1080, 1920}, std::pair{720, 1280}, std::pair{1200, 1600}, std::pair{800, 1280},
        std::pair{1080, 2400}, std::pair{1920, 1080}}) {
    const std::string size = std::to_string(width) + " x " + std::to_string(height);
    Rebuild(width, height);
    ASSERT_TRUE(StartTable()) << size;
    Seconds(2);
    const TurnTimer& clock = *objects_.turnTimer;
    std::vector<std::pair<const char*, Rect>> top = {{"clock text", ScreenRect(*clock.txt)},
                                                     {"clock bar", ScreenRect(*clock.filler)}};
    for (const PlayerView* view : {objects_.myPlayer, objects_.opponent}) {
      const bool mine = view == objects_.myPlayer;
      top.emplace_back(mine ? "own name" : "opponent's name", ScreenRect(*view->name_text));
      top.emplace_back(mine ? "own score" : "opponent's score", ScreenRect(*view->score_text));
      top.emplace_back(mine ? "own mover" : "opponent's mover", ScreenRect(*view->mover_text));
      for (const auto& dot : view->_skips->skipImages)
        EXPECT_FALSE(dot->gameObject().activeInHierarchy()) << size << ": a resting skip dot";
    }
    ExpectApart(top, size);

    // Shown dots stand below their panel, clear of its texts.
    objects_.opponent->ShowSkips();
    Seconds(0.5);
    const auto& dots = objects_.opponent->_skips->skipImages;
    ASSERT_TRUE(dots.front()->gameObject().activeInHierarchy()) << size;
    for (const auto& dot : dots) {
      EXPECT_FALSE(Overlap(ScreenRect(*dot), ScreenRect(*objects_.opponent->score_text))) << size;
      EXPECT_FALSE(Overlap(ScreenRect(*dot), ScreenRect(*objects_.opponent->mover_text))) << size;
    }

    // The board, outline included, lies whole between the panels.
    const Rect board = BoardOnScreen();
    const Rect topPanel = ScreenRect(*hud_.topPanel);
    const Rect bottomPanel = ScreenRect(*hud_.bottomPanel);
    const Rect between{0, bottomPanel.yMax(), static_cast<float>(width),
                       topPanel.yMin() - bottomPanel.yMax()};
    EXPECT_TRUE(Inside(board, between))
        << size << ": the board (" << board.xMin() << ".." << board.xMax() << ", " << board.yMin()
        << ".." << board.yMax() << ") leaves the area between the panels (" << between.yMin()
        << ".." << between.yMax() << ")";
    EXPECT_TRUE(controller().field->checkIsInView()) << size;

    NudgeController& nudges = *hud_.nudgeController;
    nudges.ShowTurnNudge(true, true);
    nudges.ShowBottomNudge(NudgeType::TextOnly);
    Seconds(1);
    const Rect caption = ScreenRect(*nudges.turnNudge);
    const Rect screen{0, 0, static_cast<float>(width), static_cast<float>(height)};
    EXPECT_FALSE(Overlap(caption, board)) << size << ": caption";
    EXPECT_FALSE(Overlap(caption, topPanel)) << size << ": caption under the top panel";
    EXPECT_FALSE(Overlap(caption, ScreenRect(*clock.txt))) << size << ": caption on the clock";
    EXPECT_TRUE(Inside(caption, between)) << size << ": caption off the free area";
    EXPECT_FALSE(Overlap(ScreenRect(*nudges.bottomNudge), board)) << size << ": bottom nudge";
    EXPECT_TRUE(Inside(ScreenRect(*nudges.bottomNudge), screen))
        << size << ": bottom nudge cut off";
    // The tutorial hint slides in on the same panel, and the exit dialog fits too.
    EXPECT_TRUE(Inside(ScreenRect(*nudges.tutorialText), screen)) << size << ": tutorial";
    hud_.exitManager->OnBackPressed();
    Seconds(1);
    EXPECT_TRUE(Inside(ScreenRect(*hud_.exitManager), screen)) << size << ": exit dialog";
    hud_.exitManager->OnCloseClick();
    Seconds(1);
  }
}

}  // namespace
}  // namespace duomatch
