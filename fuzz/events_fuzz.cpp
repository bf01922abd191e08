// Event sequences through a started module. Each input is a table info that is valid,
// then a sequence of host operations chosen by the bytes: parameters, skew, retry, events
// of any code with texts built from the bytes, frames, pause, touches and clock jumps.
// Afterwards the module must still take an event, its queue must drain and its board
// come to rest within a bound of game time; a hang aborts with the input.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "board/field_board.h"
#include "byte_reader.h"
#include "duomatch/duomatch.h"
#include "engine/clock.h"
#include "engine/input.h"
#include "engine/log.h"
#include "host/game_event_handler.h"
#include "host/vexel_thread.h"
#include "items/item.h"
#include "match/candy_board.h"
#include "module/module_impl.h"

namespace {

using duomatch::fuzz::ByteReader;
using nlohmann::json;

constexpr double kFrame = 1.0 / 60.0;
// Far beyond what any sequence needs to come to rest: a sequence still busy after this
// is a hang.
constexpr int kRestFrames = 120 * 60;
// Together with the cap of 120 frames per operation this bounds the sequence to 64 * 120 = 7680
// frames, apart from the waits for rest.
constexpr int kMaxOperations = 64;

class NullSink final : public duomatch::engine::LogSink {
 public:
  void Write(duomatch::engine::LogLevel, std::string_view) override {}
};

// Stands in for the host activity. The module hands over its listener through Call, and every
// event and parameter of the run then goes in through that pointer.
class Host final : public duomatch::HostActivity {
 public:
  void Call(std::string_view method, std::span<const duomatch::HostArg> args) override {
    ++calls;
    if (method == "setVexelCallback" && !args.empty()) {
      // get_if gives null when the argument holds another type, and the listener then stays as it
      // was.
      if (auto* const* l = std::get_if<duomatch::GameplayVexelListener*>(&args[0]))
        listener = *l;
    }
  }
  duomatch::GameplayVexelListener* listener = nullptr;
  long calls = 0;
};

// Parsed once and shared by all inputs, so callers must copy it before changing it; a change made
// through the reference would leak into later inputs and make findings hard to replay.
json& TableInfo() {
  static json table = [] {
    std::ifstream file(DUOMATCH_EXAMPLES_DIR "/levels/table_info_5x5.json");
    json t = json::parse(std::string(std::istreambuf_iterator<char>(file), {}));
    // Seat 0 is "me", the user id that Start and CheckAlive pass as the local player.
    t["data"]["pi"] = json::array({{{"si", 0}, {"ui", {{"_id", "me"}, {"un", "Me"}}}},
                                   {{"si", 1}, {"ui", {{"_id", "them"}, {"un", "Them"}}}}});
    t["data"]["ms"] = 2;
    return t;
  }();
  return table;
}

// One module with its own clock and host, built anew for each input. The members are declared so
// that the clock and the host are constructed before the module that uses them.
class Run {
 public:
  explicit Run(ByteReader& bytes) : bytes_(bytes), clock_(1767225600000) {
    // The clock goes in before the module exists, so that even its construction reads virtual time
    // and a replay does not depend on the real date.
    duomatch::engine::SetClockSource(&clock_);
    duomatch::ModuleOptions options;
    options.host = &host_;
    options.seed = bytes.Byte();
    module_.emplace(options);
    Frames(1);
  }
  ~Run() {
    // The module goes first, while the clock source it may still read is in place; clock_ itself
    // is destroyed only after this body.
    module_.reset();
    duomatch::engine::SetClockSource(nullptr);
  }

  void Start() {
    Params("me", 0, 15, "en", std::getenv("DUOMATCH_FUZZ_LOG") != nullptr);
    Event(1006, TableInfo().dump(-1, ' ', false, json::error_handler_t::replace));
    // The sequence starts on a built board with the first table info done.
    if (!ComesToRest())
      Fail("the first table info did not come to rest");
  }

  // Each operation draws at least one byte, so a short input ends by running out and a long one at
  // the cap.
  void Operations() {
    for (int i = 0; i < kMaxOperations && !bytes_.empty(); ++i)
      Operation();
  }

  // The module takes one more turn start, and everything comes to rest.
  void CheckAlive() {
    Params("me", 0, 15, "en", false);
    if (!ComesToRest())
      Fail("the queue or the board did not come to rest after the sequence");
    Event(1012, json{{"data", {{"nt", 0}}}}.dump(-1, ' ', false, json::error_handler_t::replace));
    // Counted before any frame runs, so nothing has had a chance to take the event off the queue;
    // zero means it was dropped on the way in.
    if (duomatch::VexelThread::PendingCount() == 0)
      Fail("a turn start was not queued");
    if (!ComesToRest())
      Fail("the queue or the board did not come to rest after the last turn start");
  }

 private:
  // Names what is still busy, so that a hang report says where to look.
  [[noreturn]] void Fail(const char* what) {
    duomatch::CandyBoard* board = impl().objects.candyBoard;
    duomatch::GameEventHandler* handler = impl().objects.gameEventHandler;
    const std::optional<std::int32_t> running = handler->RunningEventCode();
    int moving = 0;
    if (board->field != nullptr) {
      for (const duomatch::BoardPiece* item : board->field->GetItems())
        moving += item->falling || item->destroying ? 1 : 0;
    }
    std::fprintf(stderr,
                 "events_fuzz: %s: actions %zu, queued tasks %d, running %d, FindMatchesStarted "
                 "%d, moving pieces %d, destroying %d, status %s, levelLoaded %d\n",
                 what, duomatch::VexelThread::PendingCount(), handler->GetFrameTaskCount(),
                 running ? *running : 0, board->FindMatchesStarted ? 1 : 0, moving,
                 board->field != nullptr && board->field->DestroyingItemsExist() ? 1 : 0,
                 std::string(duomatch::GameStateName(board->gameStatus())).c_str(),
                 board->levelLoaded ? 1 : 0);
    // Aborting is what makes the fuzzer report the input and keep it.
    std::abort();
  }

  duomatch::Module::Impl& impl() { return module_->impl(); }

  void Frames(int n) {
    for (int i = 0; i < n; ++i) {
      // The clock moves by the same step as the frame, so time read from the clock and time summed
      // from frames agree except where an operation jumps the clock.
      clock_.Advance(kFrame);
      module_->Frame(kFrame);
    }
  }

  // At rest means no queued action, no frame task, no running event, no match search and no piece
  // falling or being destroyed. A module without a board or handler has nothing to wait for and
  // counts as at rest.
  bool AtRest() {
    duomatch::CandyBoard* board = impl().objects.candyBoard;
    duomatch::GameEventHandler* handler = impl().objects.gameEventHandler;
    if (board == nullptr || handler == nullptr)
      return true;
    if (duomatch::VexelThread::PendingCount() != 0 || handler->GetFrameTaskCount() != 0 ||
        handler->RunningEventCode().has_value() || board->FindMatchesStarted) {
      return false;
    }
    if (duomatch::FieldBoard* field = board->field) {
      for (const duomatch::BoardPiece* item : field->GetItems()) {
        if (item->falling || item->destroying)
          return false;
      }
      if (field->DestroyingItemsExist())
        return false;
    }
    return true;
  }

  // Tests before each frame, so a board already at rest costs none. The limit is 7200 frames, or
  // 120 seconds of game time, and the last frame gets its own test after the loop.
  bool ComesToRest() {
    for (int frame = 0; frame < kRestFrames; ++frame) {
      if (AtRest())
        return true;
      Frames(1);
    }
    return AtRest();
  }

  void Params(const std::string& uid, std::int32_t skew, std::int32_t turnTime,
              const std::string& lang, bool debug) {
    if (host_.listener != nullptr)
      host_.listener->setGamePlayParams(uid, skew, turnTime, lang, true, true, debug, 30);
  }
  void Event(std::int32_t code, const std::string& text) {
    if (std::getenv("DUOMATCH_FUZZ_LOG") != nullptr)
      std::fprintf(stderr, "events_fuzz: event %d %.200s\n", code, text.c_str());
    if (host_.listener != nullptr)
      host_.listener->javaToVexelGamePlaySocketEvent(code, text);
  }

  std::string Uid() {
    switch (bytes_.Below(4)) {
      case 0:
        return "me";
      case 1:
        return "them";
      case 2:
        return "";
      default:
        return bytes_.Text(16);
    }
  }

  // A board string: the board's own, a copy with some digits changed, or bytes.
  std::string BoardString() {
    std::string board;
    if (duomatch::FieldBoard* field = impl().objects.candyBoard->field)
      board = field->getCurrentBoardState();
    switch (bytes_.Below(4)) {
      case 0:
        return board;
      // Changes up to three places, each to a digit from 0 to 5; the same place may be drawn
      // twice. The length stays the same, so the string still fits the board's shape.
      case 1:
        for (int i = bytes_.Below(4); i > 0 && !board.empty(); --i)
          board[bytes_.Below(static_cast<std::uint32_t>(board.size()))] =
              static_cast<char>('0' + bytes_.Below(6));
        return board;
      case 2:
        return "";
      default:
        return bytes_.Text(64);
    }
  }

  json Seats() {
    json seats = json::array();
    for (int i = bytes_.Below(4); i > 0; --i) {
      // Braced lists are evaluated left to right, so the draws happen in the order written. Seat 2
      // is not in the table info, and the same seat may appear twice.
      seats.push_back({{"si", static_cast<int>(bytes_.Below(3))},
                       {"id", Uid()},
                       {"score", bytes_.Below(4) == 0 ? bytes_.Int32() : bytes_.Below(200)},
                       {"tc", bytes_.Below(30)},
                       {"TCount", bytes_.Below(4)}});
    }
    return seats;
  }

  // Mostly 0 to 25: on a 5 x 5 board the last square is 24, so 25 lies just past the end. One draw
  // in eight gives any 32-bit value, negative ones included.
  std::int32_t Square() {
    return bytes_.Below(8) == 0 ? bytes_.Int32() : static_cast<std::int32_t>(bytes_.Below(26));
  }

  std::string EventText(std::int32_t code) {
    if (bytes_.Below(8) == 0)
      return bytes_.Text(256);  // anything at all
    switch (code) {
      case 1006: {
        // A copy, so the shared table keeps its own values.
        json table = TableInfo();
        table["data"]["bfs"] = BoardString();
        table["data"]["Timer"] = bytes_.Below(20);
        // The clock's nanoseconds are cut to milliseconds, and the event is dated up to 29999 ms
        // before now, as if it had been long on the way.
        if (bytes_.Bool())
          table["data"]["gtiSentTime"] = (clock_.UtcNanos() / 1000000) - bytes_.Below(30000);
        if (bytes_.Below(4) == 0)
          table["data"]["boardInfo"] = bytes_.Text(128);
        // Text drawn from the bytes may not be valid UTF-8, on which dump() throws by default; the
        // replace handler writes a substitute character instead.
        return table.dump(-1, ' ', false, json::error_handler_t::replace);
      }
      case 1012: {
        json data = {
            {"nt", static_cast<int>(bytes_.Below(3))}, {"bfs", BoardString()}, {"tbdata", Seats()}};
        if (bytes_.Bool())
          data["pt"] = static_cast<int>(bytes_.Below(3));
        if (bytes_.Bool())
          data["turnStartTime"] = (clock_.UtcNanos() / 1000000) - bytes_.Below(30000);
        return json{{"data", data}}.dump(-1, ' ', false, json::error_handler_t::replace);
      }
      case 5024: {
        json steps = json::array();
        for (int i = bytes_.Below(5); i > 0; --i)
          steps.push_back(BoardString());
        return json{{"data",
                     {{"si", static_cast<int>(bytes_.Below(3))},
                      {"dragSq", Square()},
                      {"swappedSq", Square()},
                      {"tbdata", Seats()},
                      {"bfs", BoardString()},
                      {"bsArray", steps}}}}
            .dump(-1, ' ', false, json::error_handler_t::replace);
      }
      case 1014:
        return json{
            {"data", {{"si", static_cast<int>(bytes_.Below(3))}, {"TCount", bytes_.Below(5)}}}}
            .dump(-1, ' ', false, json::error_handler_t::replace);
      case 1009:
        return json{{"data",
                     {{"si", static_cast<int>(bytes_.Below(3))},
                      {"uid", Uid()},
                      {"tbStatus", bytes_.Bool() ? "left" : ""}}}}
            .dump(-1, ' ', false, json::error_handler_t::replace);
      default:
        return "{}";
    }
  }

  // The case counts set the weights: of twelve values, four send an event, two run frames and each
  // other operation has one.
  void Operation() {
    static constexpr std::int32_t kCodes[] = {1006, 1012, 1014, 5024, 1009, 1013, 1015};
    const std::uint32_t op = bytes_.Below(12);
    if (std::getenv("DUOMATCH_FUZZ_LOG") != nullptr)
      std::fprintf(stderr, "events_fuzz: operation %u\n", op);
    switch (op) {
      case 0: {
        const std::string uid = Uid();
        const std::int32_t skew = bytes_.Bool() ? bytes_.Int32() : 0;
        const std::int32_t turnTime = bytes_.Bool() ? bytes_.Int32() : 15;
        const std::string lang = bytes_.Bool() ? "hi" : "en";
        if (host_.listener != nullptr) {
          host_.listener->setGamePlayParams(uid, skew, turnTime, lang, bytes_.Bool(), bytes_.Bool(),
                                            bytes_.Bool(), bytes_.Int32());
        }
        break;
      }
      case 1:
        if (host_.listener != nullptr)
          host_.listener->UpdateSkew(Uid(), bytes_.Int32());
        break;
      case 2:
        if (host_.listener != nullptr)
          host_.listener->ConnectionRetry(bytes_.Bool());
        break;
      case 3:
      case 4:
      case 5:
      case 6: {
        // One event in sixteen has an arbitrary code; 1013, 1015 and unlisted codes mostly come
        // with an empty object.
        const std::int32_t code =
            bytes_.Below(16) == 0 ? bytes_.Int32() : kCodes[bytes_.Below(std::size(kCodes))];
        Event(code, EventText(code));
        break;
      }
      case 7:
      case 8:
        Frames(1 + static_cast<int>(bytes_.Below(120)));
        break;
      case 9:
        module_->SetPaused(bytes_.Bool());
        break;
      case 10: {
        duomatch::engine::InputState& input = impl().scene->input();
        const duomatch::engine::Vec2 at{static_cast<float>(bytes_.Below(1080)),
                                        static_cast<float>(bytes_.Below(1920))};
        // Moves and releases may come without a press before them. The frame after the switch lets
        // the module see each touch before the next operation.
        switch (bytes_.Below(3)) {
          case 0:
            input.PressPointer(at);
            break;
          case 1:
            input.MovePointer(at);
            break;
          default:
            input.ReleasePointer(at);
            break;
        }
        Frames(1);
        break;
      }
      default:
        // The remainder keeps its sign, so the clock jumps by -99999 to 99999 ms: a draw of
        // -250001 moves it back by 50001 ms.
        clock_.SetUtcMillis((clock_.UtcNanos() / 1000000) + (bytes_.Int32() % 100000));
        break;
    }
  }

  ByteReader& bytes_;
  duomatch::engine::VirtualClock clock_;
  Host host_;
  std::optional<duomatch::Module> module_;
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // DUOMATCH_FUZZ_LOG=1 shows the module's log, to follow a finding.
  static NullSink sink;
  // The sink is static because the logger keeps using it after this function returns.
  if (std::getenv("DUOMATCH_FUZZ_LOG") == nullptr)
    duomatch::engine::SetLogSink(&sink);
  // Loads the table before the first input, so an unreadable file stops the program at startup and
  // not in the middle of a run.
  TableInfo();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  ByteReader bytes(data, size);
  // Declared after the reader it refers to, so it is destroyed first; its destructor also takes
  // the module through a shutdown on every input.
  Run run(bytes);
  run.Start();
  run.Operations();
  run.CheckAlive();
  return 0;
}
