/*
 * Sets up boards for swap tests on top of the event fixture, adding a sound recorder and the
 * presentation objects. A board starts by sending table info and then a turn event, both through
 * Deliver. Run and RunUntil then play frames of a chosen length, and the read helpers report
 * squares and the moves sent to the host.
 */
#include "support/swap_fixture.h"

#include <stdexcept>

#include "board/field_board.h"
#include "board/square.h"
#include "engine/scene.h"
#include "engine/transform.h"
#include "scene/hud_objects.h"
#include "ui/nudge_controller.h"

namespace duomatch::testing {

namespace {

// The presentation (nudges, exit dialog) as the scene builds it, or built here while the
// scene does not.
void EnsurePresentation(engine::Scene& scene, const MatchSceneObjects& objects) {
  // An existing NudgeController means the scene has its presentation, and a second set must not be
  // built.
  if (scene.FindObjectOfType<NudgeController>() == nullptr)
    BuildHudObjects(scene, objects);
}

}  // namespace

void SwapFixture::SetUp() {
  engine::SetSoundPlayer(&sounds_);
  // Skips EventTaskTest::SetUp, which would run the first frame before the presentation exists.
  MatchFixture::SetUp();
  EnsurePresentation(*scene_, objects_);
  Frames(1);
  SendParams("me", "en");
}

void SwapFixture::NewScene() {
  BuildScene();
  EnsurePresentation(*scene_, objects_);
  // Drops the sounds recorded up to here, so a test counts only those of the new scene.
  sounds_.Clear();
  Frames(1);
  SendParams("me", "en");
}

void SwapFixture::FreshBoard(std::int32_t nt, const std::vector<std::string>& rows) {
  NewScene();
  StartBoard(rows, nt);
}

void SwapFixture::TearDown() {
  // Destroys the scene before its sound player is taken away.
  EventTaskTest::TearDown();
  engine::SetSoundPlayer(nullptr);
}

void SwapFixture::StartBoard(const std::vector<std::string>& rows, std::int32_t nt) {
  nlohmann::json table = TableInfo();
  table["data"]["boardInfo"] = PlainLevel(rows);
  StartTable(table);
  TurnTo(nt);
}

void SwapFixture::TurnTo(std::int32_t nt) {
  ASSERT_TRUE(Deliver(1012, nlohmann::json{{"data", {{"nt", nt}}}}));
}

void SwapFixture::Run(int count, double dt) {
  for (int i = 0; i < count; ++i) {
    clock_.clock().Advance(dt);
    scene_->Tick(dt);
  }
}

bool SwapFixture::RunUntil(const std::function<bool()>& done, double dt, int maxFrames) {
  for (int frame = 0; frame < maxFrames; ++frame) {
    if (done())
      return true;
    Run(1, dt);
  }
  // Looks once more after the last frame; with maxFrames 0 this is the only check.
  return done();
}

Square& SwapFixture::SquareAt(int col, int row) const {
  Square* square = board()->GetSquare(col, row);
  if (square == nullptr)
    throw std::out_of_range("no square there");
  return *square;
}

std::int32_t SwapFixture::Number(int col, int row) const {
  // Squares count row by row: (3, 1) on a board of 4 columns is 3 + 4 * 1 = 7.
  return col + board()->maxCols() * row;
}

std::vector<MoveReport> SwapFixture::MoveReports() const {
  std::vector<MoveReport> out;
  for (const HostCall& call : host_.CallsTo("sendUserMovedEventToServer")) {
    out.emplace_back(std::get<std::int32_t>(call.args.at(0)),
                     std::get<std::int32_t>(call.args.at(1)));
  }
  return out;
}

engine::Vec3 SwapFixture::RestOn(int col, int row) const {
  return SquareAt(col, row).transform().position() - engine::Vec3(0, 0, 0.2f);
}

}  // namespace duomatch::testing
