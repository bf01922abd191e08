/*
 * Runs a two-seat match as a state machine that returns the events to send instead of sending
 * them. Start opens seat 0's turn; after that OnMove and OnTimeout update the acting seat's record
 * and pass control to NextTurn, which either opens another turn or ends the match through Declare.
 * Events copy the seat records and turn fields as they are built, so state has to be updated
 * before the event that reports it. Time comes from the caller as nowMs.
 */
#include "table_server/table_server.h"

#include <algorithm>
#include <utility>

#include "table_server/level_generator.h"

namespace duomatch::server {

using nlohmann::ordered_json;

namespace {
// The level's colours and the refill colours come from separate streams of one seed.
constexpr std::uint64_t kRefillStream = 0x9e3779b97f4a7c15ULL;
constexpr double kNudgeSeconds = 5;

Outgoing ToAll(int code, ordered_json data) {
  return Outgoing{Outgoing::kEverySeat, code, ordered_json{{"data", std::move(data)}}};
}
}  // namespace

// The initialisers rely on the order in which the header declares the members: the board reads
// config_, and levelJson_ reads the board. A configured level replaces rows, cols and the seeded
// deal, but the seed still feeds the refill colours. levelJson_ is taken once, so it keeps
// describing the level as dealt.
TableServer::TableServer(TableConfig config)
    : config_(std::move(config)),
      board_(config_.level ? *config_.level
                           : GenerateColours(config_.rows, config_.cols, config_.seed)),
      levelJson_(LevelJson(board_)),
      colours_(config_.seed ^ kRefillStream) {}

ordered_json TableServer::PlayerData() const {
  ordered_json list = ordered_json::array();
  for (int si = 0; si < kSeatCount; ++si) {
    list.push_back({{"id", config_.uids[si]},
                    {"si", si},
                    {"TCount", seats_[si].missed},
                    {"score", seats_[si].score},
                    {"tc", seats_[si].moves}});
  }
  return list;
}

ordered_json TableServer::TableInfo(std::int64_t nowMs) const {
  ordered_json players = ordered_json::array();
  for (int si = 0; si < kSeatCount; ++si) {
    players.push_back({{"si", si},
                       {"ui", {{"_id", config_.uids[si]}, {"un", config_.names[si]}, {"si", si}}},
                       {"TCount", seats_[si].missed},
                       {"tc", seats_[si].moves},
                       {"score", seats_[si].score}});
  }
  // Unlike the objects given to ToAll, this one already carries its own "data" wrapper, which
  // Rejoin reaches into to add fields.
  return {{"data",
           {{"_id", config_.tableId},
            {"ms", kSeatCount},
            {"pi", players},
            {"tos", turnSeat_},
            {"tst", started_ ? "RoundStarted" : ""},
            {"stt", config_.turnSeconds},
            {"bv", config_.entryFee},
            {"pv", config_.prizePool},
            {"tmvc", config_.movesPerSeat},
            {"boardInfo", levelJson_},
            {"bfs", board_.StateString()},
            {"nlsc", config_.rules.normalScore},
            {"spsc", config_.rules.specialScore},
            {"scc", config_.rules.specialColour},
            {"gtiSentTime", nowMs},
            {"payoutDistribution", {{"1", config_.firstPrize}, {"2", config_.secondPrize}}}}}};
}

std::vector<Outgoing> TableServer::Start(std::int64_t nowMs) {
  std::vector<Outgoing> out;
  for (int si = 0; si < kSeatCount; ++si)
    out.push_back(Outgoing{si, 1015, ordered_json::object()});
  for (int si = 0; si < kSeatCount; ++si)
    out.push_back(Outgoing{si, 1006, TableInfo(nowMs)});
  // Set after the table info is built, so the opening info has an empty "tst", while one built
  // later by Rejoin says "RoundStarted".
  started_ = true;
  turnSeat_ = 0;
  turnNumber_ = 1;
  turnStartMs_ = nowMs;
  // No turn came before this one, hence -1 for the previous seat.
  out.push_back(ToAll(1012, {{"pt", -1},
                             {"nt", turnSeat_},
                             {"tbid", config_.tableId},
                             {"si", 0},
                             {"ngt", kNudgeSeconds},
                             {"tbdata", PlayerData()},
                             {"turnStartTime", nowMs},
                             {"bfs", board_.StateString()}}));
  return out;
}

Answer<std::vector<Outgoing>> TableServer::OnMove(int seat, int dragSq, int swappedSq,
                                                  std::int64_t nowMs) {
  const std::string move = "move " + std::to_string(dragSq) + "-" + std::to_string(swappedSq);
  if (!started_ || over_)
    return Refusal{move + ": no turn is running"};
  // This also guards the index into seats_ below, because turnSeat_ is always 0 or 1.
  if (seat != turnSeat_)
    return Refusal{move + ": seat " + std::to_string(seat) + " moved in seat " +
                   std::to_string(turnSeat_) + "'s turn"};
  if (!board_.Adjacent(dragSq, swappedSq))
    return Refusal{move + ": " + WhyNotNeighbours(dragSq, swappedSq)};
  // The same colour source is lent to every move of the match, rather than a new one being seeded
  // each time.
  lastOutcome_ = ResolveMove(board_, dragSq, swappedSq, config_.rules, &colours_);
  SeatRecord& record = seats_[seat];
  // Score and move count change before the event is built, so its player data already includes
  // this move.
  record.score += lastOutcome_.points;
  ++record.moves;
  std::vector<Outgoing> out;
  out.push_back(ToAll(5024, {{"si", seat},
                             {"dragSq", dragSq},
                             {"swappedSq", swappedSq},
                             {"tbdata", PlayerData()},
                             {"bfs", lastOutcome_.finalBoard},
                             {"bsArray", lastOutcome_.refillSteps}}));
  // Comes last: it counts the move just recorded, and its turn start or result must follow the
  // move event.
  NextTurn(seat, nowMs, out);
  return out;
}

Answer<std::vector<Outgoing>> TableServer::OnTimeout(std::int64_t nowMs) {
  if (!started_ || over_)
    return Refusal{"time-out: no turn is running"};
  const int seat = turnSeat_;
  // A missed turn uses up the seat's allowance just as a move does, through TurnsUsed. The
  // deadline is not checked here; the caller decides when time is up.
  ++seats_[seat].missed;
  std::vector<Outgoing> out;
  out.push_back(ToAll(1014, {{"si", seat}, {"TCount", seats_[seat].missed}}));
  NextTurn(seat, nowMs, out);
  return out;
}

Outgoing TableServer::Rejoin(int seat, std::int64_t nowMs) const {
  ordered_json info = TableInfo(nowMs);
  info["data"]["rjt"] = true;
  // A deadline already passed gives 0 rather than a negative time. Part seconds are then dropped:
  // 12500 ms left is sent as 12.
  const std::int64_t leftMs = std::max<std::int64_t>(0, turnDeadlineMs() - nowMs);
  info["data"]["Timer"] = static_cast<int>(leftMs / 1000);
  return Outgoing{seat, 1006, std::move(info)};
}

Answer<std::vector<Outgoing>> TableServer::OnLeave(int seat) {
  if (seat < 0 || seat >= kSeatCount)
    return Refusal{"leave: seat " + std::to_string(seat) + " is not at the table"};
  if (!started_ || over_)
    return Refusal{"leave of seat " + std::to_string(seat) + ": the match is not running"};
  std::vector<Outgoing> out;
  // With two seats, 1 - seat is the other one. The leaver does not get this event, though the
  // result from Declare is addressed to both seats.
  out.push_back(Outgoing{1 - seat, 1009,
                         ordered_json{{"data",
                                       {{"si", seat},
                                        {"uid", config_.uids[seat]},
                                        {"isLeft", true},
                                        {"tbStatus", "Finished"}}}}});
  Declare(out);
  return out;
}

std::string TableServer::WhyNotNeighbours(int a, int b) const {
  const ColourGrid& grid = board_;
  // Bounds come first so that Separated is asked only about squares on the grid; if both are off
  // it, the first is named.
  for (const int square : {a, b}) {
    if (square < 0 || square >= grid.size())
      return "square " + std::to_string(square) + " is off the " + std::to_string(grid.cols()) +
             " x " + std::to_string(grid.rows()) + " grid";
  }
  if (grid.Separated(a, b))
    return "squares " + std::to_string(a) + " and " + std::to_string(b) +
           " are parted by a border of opposite flows";
  return "squares " + std::to_string(a) + " and " + std::to_string(b) + " are not neighbours";
}

void TableServer::NextTurn(int endedSeat, std::int64_t nowMs, std::vector<Outgoing>& out) {
  const int other = 1 - endedSeat;
  const bool otherHasMoves = seats_[other].TurnsUsed() < config_.movesPerSeat;
  const bool selfHasMoves = seats_[endedSeat].TurnsUsed() < config_.movesPerSeat;
  if (!otherHasMoves && !selfHasMoves) {
    Declare(out);
    return;
  }
  // The other seat goes next while it has turns left; otherwise the same seat would continue. With
  // 10 moves each, seat 0's tenth turn leaves seat 1 at nine, so seat 1 plays once more, and the
  // next call finds both used up and declares.
  turnSeat_ = otherHasMoves ? other : endedSeat;
  ++turnNumber_;
  // Restarts the clock from which turnDeadlineMs is worked out. The turn fields are set before the
  // event, which reads the new seat and its uid from them.
  turnStartMs_ = nowMs;
  out.push_back(ToAll(1012, {{"pt", endedSeat},
                             {"nt", turnSeat_},
                             {"tbid", config_.tableId},
                             {"uid", config_.uids[turnSeat_]},
                             {"si", endedSeat},
                             {"ngt", kNudgeSeconds},
                             {"tbdata", PlayerData()},
                             {"turnStartTime", nowMs},
                             {"bfs", board_.StateString()}}));
}

std::optional<int> TableServer::winner() const {
  // Scores are compared as they stand, so a call during the match gives the current leader.
  if (seats_[0].score == seats_[1].score)
    return std::nullopt;
  return seats_[0].score > seats_[1].score ? 0 : 1;
}

void TableServer::Declare(std::vector<Outgoing>& out) {
  // From here on OnMove, OnTimeout and OnLeave refuse, so the result is declared only once. A draw
  // is sent as winner -1, since 0 is a real seat.
  over_ = true;
  const std::optional<int> best = winner();
  out.push_back(ToAll(1020, {{"winner", best ? *best : -1}, {"tbdata", PlayerData()}}));
}

}  // namespace duomatch::server
