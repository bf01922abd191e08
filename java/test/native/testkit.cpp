// Test-only natives for the Java test host (org.duomatch.TestKit): a virtual clock, the
// reference table server and its bots, looks inside a native module (idle, status, board,
// touch), a native thread that logs, and benchmark loops. Never shipped: it reaches the
// module's inside through libduomatch_jni.so, which carries the whole core.

#include <jni.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "board/field_board.h"
#include "duomatch/state_report.h"
#include "engine/clock.h"
#include "engine/input.h"
#include "engine/log.h"
#include "engine/math.h"
#include "engine/resources.h"
#include "host/java_bridge.h"
#include "jni/jni_env.h"
#include "jni/jni_host_activity.h"
#include "jni/jni_module.h"
#include "match/candy_board.h"
#include "module/module_impl.h"
#include "table_server/bots.h"
#include "table_server/table_server.h"

namespace {

using namespace duomatch;

std::unique_ptr<engine::VirtualClock> virtualClock;

Module::Impl& Impl(jlong module) {
  return jni::FromHandle(module)->module->impl();
}

struct Table {
  explicit Table(const server::TableConfig& config)
      : server(config), seatBot(config.seed * 2 + 1), serverBot(config.seed * 2 + 2) {}
  server::TableServer server;
  server::ColourSource seatBot;
  server::ColourSource serverBot;
  std::string refusal;
};

Table& TableOf(jlong handle) {
  return *reinterpret_cast<Table*>(handle);
}

// Events as flat triples: seat, code, payload text.
jobjectArray Events(JNIEnv* env, const std::vector<server::Outgoing>& events) {
  jclass stringClass = env->FindClass("java/lang/String");
  jobjectArray out =
      env->NewObjectArray(static_cast<jsize>(events.size() * 3), stringClass, nullptr);
  jsize i = 0;
  for (const server::Outgoing& event : events) {
    for (const std::string& text :
         {std::to_string(event.seat), std::to_string(event.code), event.payload.dump()}) {
      jstring value = jni::ToJava(env, text);
      env->SetObjectArrayElement(out, i++, value);
      env->DeleteLocalRef(value);
    }
  }
  return out;
}

// The events the server answered with, or null after keeping its refusal for serverRefusal.
jobjectArray Accepted(JNIEnv* env, Table& table,
                      const server::Answer<std::vector<server::Outgoing>>& answer) {
  if (!answer) {
    table.refusal = answer.refusal().reason;
    return nullptr;
  }
  return Events(env, answer.value());
}

// Counts calls, for the C++ side of the benchmarks.
class CountingHost final : public HostActivity {
 public:
  void Call(std::string_view, std::span<const HostArg> args) override { count += args.size(); }
  std::size_t count = 0;
};

template <typename Loop>
jlong Nanos(Loop loop) {
  const auto start = std::chrono::steady_clock::now();
  loop();
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() -
                                                              start)
      .count();
}

// One module-to-host call through the bridge, `calls` times: 0 a move report (two ints),
// 1 a table info request (one text).
template <typename Host>
jlong BridgeCalls(Host& host, jint op, jint calls) {
  SetCurrentHostActivity(&host);
  JavaBridge bridge;
  const std::string tableId = "table-1";
  const jlong nanos = Nanos([&] {
    for (jint i = 0; i < calls; ++i) {
      if (op == 0) {
        bridge.sendUserMoveEvent(i, i + 1);
      } else {
        bridge.sendGTIEvent(tableId);
      }
    }
  });
  SetCurrentHostActivity(nullptr);
  return nanos;
}

}  // namespace

extern "C" {

JNIEXPORT void JNICALL Java_org_duomatch_TestKit_installClock(JNIEnv*, jclass, jlong utcMs) {
  virtualClock = std::make_unique<engine::VirtualClock>(utcMs);
  engine::SetClockSource(virtualClock.get());
}

JNIEXPORT void JNICALL Java_org_duomatch_TestKit_removeClock(JNIEnv*, jclass) {
  engine::SetClockSource(nullptr);
  virtualClock.reset();
}

JNIEXPORT void JNICALL Java_org_duomatch_TestKit_advanceClock(JNIEnv*, jclass, jdouble seconds) {
  virtualClock->Advance(seconds);
}

JNIEXPORT jlong JNICALL Java_org_duomatch_TestKit_nowMs(JNIEnv*, jclass) {
  return virtualClock->UtcNanos() / 1000000;
}

JNIEXPORT jdouble JNICALL Java_org_duomatch_TestKit_realSeconds(JNIEnv*, jclass) {
  return virtualClock->RealSeconds();
}

JNIEXPORT jstring JNICALL Java_org_duomatch_TestKit_assetsRoot(JNIEnv* env, jclass) {
  return jni::ToJava(env, engine::AssetsRoot());
}

JNIEXPORT jboolean JNICALL Java_org_duomatch_TestKit_isIdle(JNIEnv*, jclass, jlong module) {
  return tools::IsIdle(Impl(module)) ? JNI_TRUE : JNI_FALSE;
}

JNIEXPORT jboolean JNICALL Java_org_duomatch_TestKit_isPlaying(JNIEnv*, jclass, jlong module) {
  const CandyBoard* board = Impl(module).objects.candyBoard;
  return board != nullptr && board->gameStatus() == GameState::Playing ? JNI_TRUE : JNI_FALSE;
}

JNIEXPORT jstring JNICALL Java_org_duomatch_TestKit_boardState(JNIEnv* env, jclass, jlong module) {
  const CandyBoard* board = Impl(module).objects.candyBoard;
  return jni::ToJava(env, board != nullptr && board->field != nullptr
                              ? board->field->getCurrentBoardState()
                              : std::string());
}

// Stage 0 presses the piece on `square`, 1 to 4 move it a quarter of the way each, 5
// releases it: the scriptable host's drag, with the caller running a frame after each.
JNIEXPORT jboolean JNICALL Java_org_duomatch_TestKit_dragStep(JNIEnv*, jclass, jlong module,
                                                              jint square, jint dx, jint dy,
                                                              jint stage) {
  const std::optional<tools::DragPath> path = tools::PieceDragPath(
      Impl(module), square, engine::Vec2{static_cast<float>(dx), static_cast<float>(dy)});
  if (!path)
    return JNI_FALSE;
  engine::InputState& input = Impl(module).scene->input();
  constexpr int kSteps = 4;
  if (stage == 0) {
    input.PressPointer(path->from);
  } else if (stage <= kSteps) {
    input.MovePointer(engine::Lerp(path->from, path->to, static_cast<float>(stage) / kSteps));
  } else {
    input.ReleasePointer(path->to);
  }
  return JNI_TRUE;
}

JNIEXPORT jlong JNICALL Java_org_duomatch_TestKit_serverCreate(JNIEnv*, jclass, jlong seed,
                                                               jint moves, jint turnSeconds) {
  server::TableConfig config;
  config.seed = static_cast<std::uint64_t>(seed);
  config.movesPerSeat = moves;
  config.turnSeconds = turnSeconds;
  return reinterpret_cast<jlong>(new Table(config));
}

JNIEXPORT void JNICALL Java_org_duomatch_TestKit_serverDestroy(JNIEnv*, jclass, jlong table) {
  delete &TableOf(table);
}

JNIEXPORT jobjectArray JNICALL Java_org_duomatch_TestKit_serverStart(JNIEnv* env, jclass,
                                                                     jlong table, jlong nowMs) {
  return Events(env, TableOf(table).server.Start(nowMs));
}

// Null when the server refused the move (serverRefusal says why).
JNIEXPORT jobjectArray JNICALL Java_org_duomatch_TestKit_serverMove(JNIEnv* env, jclass,
                                                                    jlong table, jint seat, jint a,
                                                                    jint b, jlong nowMs) {
  return Accepted(env, TableOf(table), TableOf(table).server.OnMove(seat, a, b, nowMs));
}

JNIEXPORT jstring JNICALL Java_org_duomatch_TestKit_serverRefusal(JNIEnv* env, jclass,
                                                                  jlong table) {
  return jni::ToJava(env, TableOf(table).refusal);
}

// Null when the server refused the time-out (no turn running).
JNIEXPORT jobjectArray JNICALL Java_org_duomatch_TestKit_serverTimeout(JNIEnv* env, jclass,
                                                                       jlong table, jlong nowMs) {
  return Accepted(env, TableOf(table), TableOf(table).server.OnTimeout(nowMs));
}

// Over, turn seat, turn number, columns, seat 0 and seat 1 scores, turn deadline (ms).
JNIEXPORT jlongArray JNICALL Java_org_duomatch_TestKit_serverStatus(JNIEnv* env, jclass,
                                                                    jlong table) {
  const server::TableServer& s = TableOf(table).server;
  const jlong values[] = {s.over() ? 1 : 0, s.turnSeat(),    s.turnNumber(),    s.board().cols(),
                          s.seat(0).score,  s.seat(1).score, s.turnDeadlineMs()};
  jlongArray out = env->NewLongArray(std::size(values));
  env->SetLongArrayRegion(out, 0, std::size(values), values);
  return out;
}

// The seat bot's swap on the module's board (`who` 0), or the server bot's on the
// server's board (`who` 1), as {a, b}.
JNIEXPORT jintArray JNICALL Java_org_duomatch_TestKit_chooseSwap(JNIEnv* env, jclass, jlong table,
                                                                 jint who, jstring clientBoard) {
  Table& t = TableOf(table);
  const server::ColourGrid& truth = t.server.board();
  server::ColourGrid grid = truth;
  const std::string state = jni::ToUtf8(env, clientBoard);
  if (who == 0 && static_cast<int>(state.size()) == truth.size()) {
    grid = server::ColourGrid(truth.rows(), truth.cols());
    for (int s = 0; s < grid.size(); ++s)
      grid.set(s, state[static_cast<std::size_t>(s)] - '0');
  }
  const server::Swap swap = server::ChooseSwap(
      server::BotKind::kGreedy, grid, t.server.config().rules, who == 0 ? t.seatBot : t.serverBot);
  const jint values[] = {swap.a, swap.b};
  jintArray out = env->NewIntArray(2);
  env->SetIntArrayRegion(out, 0, 2, values);
  return out;
}

JNIEXPORT void JNICALL Java_org_duomatch_TestKit_logFromNativeThread(JNIEnv* env, jclass,
                                                                     jstring line) {
  std::thread([text = jni::ToUtf8(env, line)] {
    engine::PlatformLog(engine::LogLevel::Warning, text);
  }).join();
}

// Into the Java activity.
JNIEXPORT jlong JNICALL Java_org_duomatch_TestKit_benchJavaHostCalls(JNIEnv* env, jclass,
                                                                     jobject activity, jint op,
                                                                     jint calls) {
  jni::JniHostActivity host(env, activity, nullptr);
  return BridgeCalls(host, op, calls);
}

// The same calls into a C++ host.
JNIEXPORT jlong JNICALL Java_org_duomatch_TestKit_benchCppHostCalls(JNIEnv*, jclass, jint op,
                                                                    jint calls) {
  CountingHost host;
  const jlong nanos = BridgeCalls(host, op, calls);
  return host.count == static_cast<std::size_t>(calls) * (op == 0 ? 2 : 1) ? nanos : -1;
}

// A listener call made from C++ on the module's own listener: 0 ConnectionRetry(false),
// 1 UpdateSkew, 2 an event (dropped while no user id is set).
JNIEXPORT jlong JNICALL Java_org_duomatch_TestKit_benchCppListenerCalls(JNIEnv*, jclass,
                                                                        jlong module, jint op,
                                                                        jint calls) {
  CandyBoard* board = Impl(module).objects.candyBoard;
  auto* bridge = board != nullptr ? dynamic_cast<JavaBridge*>(board->javaBridge.get()) : nullptr;
  if (bridge == nullptr)
    return -1;
  GameplayVexelListener& listener = *bridge;
  return Nanos([&] {
    for (jint i = 0; i < calls; ++i) {
      if (op == 0) {
        listener.ConnectionRetry(false);
      } else if (op == 1) {
        listener.UpdateSkew("player-1", i);
      } else {
        listener.javaToVexelGamePlaySocketEvent(1012, "{}");
      }
    }
  });
}

}  // extern "C"
