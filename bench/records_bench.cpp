// Reading the event records (host/records.h).

#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>

#include "engine/custom_log.h"
#include "engine/log.h"
#include "host/records.h"

namespace duomatch {
namespace {

// Discards lines, so the benchmark measures building the payout log line, not stderr.
class NullLogSink final : public engine::LogSink {
 public:
  void Write(engine::LogLevel, std::string_view) override {}
};

// A 9 x 9 level as the server sends it inside boardInfo: one square description each,
// with the initial piece colour.
std::string LevelJson() {
  std::string squares;
  for (int i = 0; i < 81; ++i) {
    if (i > 0)
      squares += ',';
    // The colour works out to 3c % 4 for column c, so every row reads 0,3,2,1,0,3,2,1,0: square 1
    // gives 7 % 4 = 3 and square 9 gives (63 + 1) % 4 = 0.
    squares += R"({"block":1,"item":{"Color":)" + std::to_string((i * 7 + i / 9) % 4) + "}}";
  }
  return R"({"levelData":{"fields":[{"maxRows":9,"maxCols":9,"levelSquares":[)" + squares +
         R"(]}],"currentFieldIndex":0}})";
}

// A table info event of about 4 KB: two players, the level, an 81-digit board string and
// the payout split.
std::string TableInfoEvent() {
  std::string bfs;
  // The digits stay within '0' to '3'. Row 0 starts 0,1,2,3 and row 1 starts at (45 + 1) % 4 = 2,
  // so each row is shifted by two from the one above.
  for (int i = 0; i < 81; ++i)
    bfs += static_cast<char>('0' + (i * 5 + i / 9) % 4);
  const std::string player0 =
      R"({"si":0,"ui":{"_id":"65f0c1a2b3d4e5f607182930","un":"Asha K","pp":"https://cdn.example.com/avatars/65f0c1a2b3d4e5f607182930.png","si":0,"TCount":0},"s":1,"TCount":0,"kalvoUserId":1048576,"tc":3,"score":42})";
  const std::string player1 =
      R"({"si":1,"ui":{"_id":"65f0c1a2b3d4e5f607182931","un":"Ravi P","pp":"https://cdn.example.com/avatars/65f0c1a2b3d4e5f607182931.png","si":1,"TCount":1},"s":1,"TCount":1,"kalvoUserId":1048577,"tc":2,"score":37})";
  // boardInfo is a JSON string that holds JSON, not a nested object: dump() on the level text adds
  // the quotes and escapes the ones inside, which keeps the event one valid document.
  return R"({"flag":true,"data":{"_id":"tbl-65f0c1a2b3d4e5f6","ap":2,"ms":2,"pi":[)" + player0 +
         "," + player1 +
         R"(],"tos":1,"tst":"RoundStarted","stt":15,"bv":10,"pv":18,"tmvc":20,"rjt":false,"Timer":9,"boardInfo":)" +
         nlohmann::json(LevelJson()).dump() + R"(,"bfs":")" + bfs +
         R"(","nlsc":1,"spsc":2,"scc":3,"gtiSentTime":1767225600000,"payoutDistribution":{"1":18,"2":0}}})";
}

void BM_ReadGTI(benchmark::State& state) {
  const std::string text = TableInfoEvent();
  NullLogSink sink;
  // The sink is a local and its address goes to the logger, so it has to be taken out again before
  // this function returns.
  engine::SetLogSink(&sink);
  CustomLog::isLogginEnabled.store(state.range(0) != 0);
  for (auto _ : state) {
    auto gti = ReadGTI(text);
    benchmark::DoNotOptimize(gti);
  }
  // The flag is set back on whichever case ran, so the run with log 0 does not carry over into
  // later benchmarks.
  CustomLog::isLogginEnabled.store(true);
  engine::SetLogSink(nullptr);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
  state.counters["text_bytes"] = static_cast<double>(text.size());
}
BENCHMARK(BM_ReadGTI)->ArgName("log")->Arg(1)->Arg(0);

void BM_ReadMoveUserResp(benchmark::State& state) {
  std::string bsArray;
  for (int i = 0; i < 6; ++i)
    bsArray += std::string(i > 0 ? "," : "") + '"' + std::string(81, '4') + '"';
  // The board digits make up most of this text: one bfs and six steps of 81 each, 567 in all.
  const std::string text =
      R"({"data":{"si":1,"dragSq":30,"swappedSq":31,"tbdata":[{"id":"u0","si":0,"TCount":0,"score":42,"tc":3},{"id":"u1","si":1,"TCount":1,"score":40,"tc":3}],"bfs":")" +
      std::string(81, '2') + R"(","bsArray":[)" + bsArray + "]}}";
  for (auto _ : state) {
    auto move = ReadMoveUserResp(text);
    benchmark::DoNotOptimize(move);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ReadMoveUserResp);

}  // namespace
}  // namespace duomatch
