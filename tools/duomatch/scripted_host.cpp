/*
 * Turns the module's host calls into JSON lines on standard output, or keeps the parts that a
 * caller picks up later. ScriptedHost writes every call through a LineWriter, while SeatReports
 * writes nothing and stores the listener and a queue of moves. Both LineWriter and SeatReports
 * guard their state with a mutex, so calls may come from several threads.
 */
#include "scripted_host.h"

#include <iostream>

namespace duomatch::tools {

void LineWriter::Write(const nlohmann::ordered_json& line) {
  // Texts from the server may hold bytes that are not UTF-8; replace them, never throw.
  std::string text = line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
  text += '\n';
  std::lock_guard lock(mutex_);
  std::cout.write(text.data(), static_cast<std::streamsize>(text.size()));
  if (flushEachLine_)
    std::cout.flush();
}

void LineWriter::Flush() {
  std::lock_guard lock(mutex_);
  std::cout.flush();
}

// A listener is written as {"listener":true}, because its address means nothing to a reader and
// can change between runs; other arguments keep their own JSON value and position.
nlohmann::ordered_json HostArgsToJson(std::span<const HostArg> args) {
  nlohmann::ordered_json out = nlohmann::ordered_json::array();
  for (const HostArg& arg : args) {
    std::visit(
        [&out](const auto& value) {
          using T = std::decay_t<decltype(value)>;
          if constexpr (std::is_same_v<T, GameplayVexelListener*>) {
            out.push_back({{"listener", true}});
          } else {
            out.push_back(value);
          }
        },
        arg);
  }
  return out;
}

bool SeatReports::Note(std::string_view method, std::span<const HostArg> args) {
  std::lock_guard lock(mutex_);
  if (method == "setVexelCallback") {
    // The listener is found by type, not position; a call that carries none leaves the earlier one
    // in place.
    for (const HostArg& arg : args) {
      if (auto* listener = std::get_if<GameplayVexelListener*>(&arg))
        listener_ = *listener;
    }
    return true;
  }
  if (method == "sendUserMovedEventToServer") {
    const auto* drag = args.size() == 2 ? std::get_if<std::int32_t>(&args[0]) : nullptr;
    const auto* swapped = args.size() == 2 ? std::get_if<std::int32_t>(&args[1]) : nullptr;
    if (drag != nullptr && swapped != nullptr)
      moves_.push_back({*drag, *swapped});
    // True means the call was recognised, even when its arguments were not two 32-bit integers and
    // no move was queued.
    return true;
  }
  return false;
}

GameplayVexelListener* SeatReports::listener() const {
  std::lock_guard lock(mutex_);
  return listener_;
}

// Does not wait: an empty queue gives nullopt at once.
std::optional<SeatReports::Move> SeatReports::TakeMove() {
  std::lock_guard lock(mutex_);
  if (moves_.empty())
    return std::nullopt;
  const Move move = moves_.front();
  moves_.pop_front();
  return move;
}

void ScriptedHost::Call(std::string_view method, std::span<const HostArg> args) {
  if (method == "setVexelCallback") {
    for (const HostArg& arg : args) {
      // Stored before the line goes out, so whoever reacts to that line already finds the listener
      // set.
      if (auto* listener = std::get_if<GameplayVexelListener*>(&arg))
        listener_.store(*listener);
    }
  }
  out_.Write(nlohmann::ordered_json{{"call", std::string(method)}, {"args", HostArgsToJson(args)}});
}

}  // namespace duomatch::tools
