/*
 * Drives a running match scene with server events and reads the outcome back from the board, the
 * log and the calls the host recorded. SetUp builds the scene and sends the parameters; StartTable
 * must then load a table before the helpers that dereference the board can be used. Each event
 * goes through Deliver, which ticks frames until the handler's queue is at rest.
 */
#include "support/event_fixture.h"

#include <stdexcept>

#include "board/field_board.h"
#include "board/square.h"
#include "clock/turn_timer.h"
#include "host/game_event_handler.h"
#include "items/item.h"
#include "match/candy_board.h"
#include "match/player.h"

namespace duomatch::testing {

nlohmann::json TableInfo() {
  return {{"data",
           {{"_id", "table-1"},
            {"ms", 2},
            {"stt", 15},
            {"tmvc", 10},
            {"pi",
             {{{"si", 0}, {"ui", {{"_id", "me"}, {"un", "Me"}, {"si", 0}}}},
              {{"si", 1}, {"ui", {{"_id", "them"}, {"un", "Them"}, {"si", 1}}}}}},
            {"boardInfo", PlainLevel(kQuietBoard)}}}};
}

nlohmann::json ServerScores(const std::vector<Seat>& seats) {
  nlohmann::json out = nlohmann::json::array();
  for (const Seat& seat : seats) {
    out.push_back({{"id", seat.uid},
                   {"si", seat.si},
                   {"score", seat.score},
                   {"tc", seat.tc},
                   {"TCount", seat.TCount}});
  }
  return out;
}

void EventTaskTest::SetUp() {
  MatchFixture::SetUp();
  // SendParams asserts that the host has already recorded a listener, so the scene gets a frame
  // first.
  Frames(1);
  SendParams("me", "en");
}

GameEventHandler& EventTaskTest::handler() const {
  return *objects_.gameEventHandler;
}

CandyBoard& EventTaskTest::controller() const {
  return *objects_.candyBoard;
}

FieldBoard* EventTaskTest::board() const {
  return objects_.candyBoard->field;
}

Player* EventTaskTest::player(std::int32_t seat) const {
  // The result points into the controller's own container and holds only while that entry stays
  // there.
  auto found = controller().players.find(seat);
  return found != controller().players.end() ? &found->second : nullptr;
}

bool EventTaskTest::QueueIdle() const {
  // An empty queue alone is not enough, since an event may still be running.
  return handler().frameTaskQueue.empty() && !handler().RunningEventCode().has_value();
}

bool EventTaskTest::Deliver(std::int32_t code, const nlohmann::json& event, int maxFrames) {
  return Deliver(code, event.dump(), maxFrames);
}

bool EventTaskTest::Deliver(std::int32_t code, const std::string& text, int maxFrames) {
  SendEvent(code, text);
  // Gives the event time to reach the queue; a queue still empty would read as idle at once.
  Frames(2);
  // The check comes before each frame, so an event finished within the two frames above costs
  // three frames in all.
  for (int frame = 0; frame < maxFrames; ++frame) {
    if (QueueIdle()) {
      // The coordinator tidies up after a failed task when it next runs.
      Frames(1);
      return true;
    }
    Frames(1);
  }
  return false;
}

void EventTaskTest::StartTable(nlohmann::json table) {
  // A failed ASSERT returns from this helper only; the calling test goes on.
  ASSERT_TRUE(Deliver(1006, table));
  ASSERT_NE(board(), nullptr);
  ASSERT_TRUE(controller().levelLoaded);
}

std::vector<Report> EventTaskTest::Reports(const std::string& name) const {
  std::vector<Report> out;
  for (const HostCall& call : host_.CallsTo("logAnalyticsEventToClevertap")) {
    // The size is checked first, so that calls of another shape are skipped before their arguments
    // are read.
    if (call.args.size() != 2 || std::get<std::string>(call.args[0]) != name)
      continue;
    // The second argument is JSON text; a missing key throws and so fails the test.
    const nlohmann::json payload = nlohmann::json::parse(std::get<std::string>(call.args[1]));
    out.push_back({name, payload.at("tableId"), payload.at("clientState"),
                   payload.at("serverState"), payload.at("metaData")});
  }
  return out;
}

std::vector<std::string> EventTaskTest::NonFatals() const {
  std::vector<std::string> out;
  for (const HostCall& call : host_.CallsTo("logNonFatalToFirebase"))
    out.push_back(std::get<std::string>(call.args.at(0)));
  return out;
}

Item& EventTaskTest::PieceAt(int col, int row) const {
  Square* square = board()->GetSquare(col, row);
  if (square == nullptr || square->item() == nullptr)
    throw std::out_of_range("no piece there");
  return *AsItem(square->item());
}

std::string EventTaskTest::Colours() const {
  std::string out;
  for (int row = 0; row < board()->maxRows(); ++row) {
    if (row > 0)
      out += '/';
    for (int col = 0; col < board()->maxCols(); ++col) {
      const Square* square = board()->GetSquare(col, row);
      const BoardPiece* piece = square != nullptr ? square->item() : nullptr;
      // Colour 2 becomes '2', so kQuietBoard reads "0123/1230/2301/3012"; a missing square gives
      // '.' just as an empty one does.
      out += piece == nullptr ? '.' : static_cast<char>('0' + piece->color());
    }
  }
  return out;
}

float EventTaskTest::ClockSeconds() const {
  return objects_.turnTimer->totalSec;
}

int EventTaskTest::DebugLines(const std::string& needle) {
  return log_.sink().Count(engine::LogLevel::Debug, needle);
}

}  // namespace duomatch::testing
