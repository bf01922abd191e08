#include "engine/animator.h"

#include <utility>

namespace duomatch::engine {

namespace {

// About as many names as a piece's requests use (states, triggers, idle flags).
constexpr std::size_t kUsualNames = 8;

template <class Map, class Value>
Value Lookup(const Map& map, std::string_view name, Value fallback) {
  const auto it = map.find(name);
  return it != map.end() ? it->second : fallback;
}

template <class Map, class Value>
void Store(Map& map, std::string_view name, Value value) {
  const auto it = map.find(name);
  if (it != map.end()) {
    it->second = value;
  } else {
    map.emplace(std::string(name), value);
  }
}

}  // namespace

// The record's whole room at once, as the animator is made (pieces are made with the
// pool, before the match): grown a step at a time it allocated again and again in the
// frames of a match.
Animator::Animator() {
  record_.reserve(2 * kRecordLimit);
  names_.reserve(kUsualNames);
}

void Animator::Record(RequestKind kind, std::string_view name, float value) {
  if (record_.size() == 2 * kRecordLimit)
    DropOldestBatch();
  record_.push_back({value, NameNumber(name), kind});
}

std::uint16_t Animator::NameNumber(std::string_view name) {
  // A piece uses a handful of names, the latest most often.
  for (std::size_t i = names_.size(); i-- > 0;) {
    if (names_[i] == name)
      return static_cast<std::uint16_t>(i);
  }
  names_.emplace_back(name);
  return static_cast<std::uint16_t>(names_.size() - 1);
}

void Animator::DropOldestBatch() {
  record_.erase(record_.begin(), record_.begin() + static_cast<std::ptrdiff_t>(kRecordLimit));
  // Names only the dropped requests used go too once there are many, so that a caller
  // using ever new names neither grows the table without end nor runs out of numbers.
  if (names_.size() <= 2 * kRecordLimit)
    return;
  std::vector<std::string> kept;
  std::vector<std::uint16_t> renumber(names_.size(), 0);
  std::vector<bool> used(names_.size(), false);
  for (const Entry& e : record_)
    used[e.name] = true;
  for (std::size_t i = 0; i < names_.size(); ++i) {
    if (used[i]) {
      renumber[i] = static_cast<std::uint16_t>(kept.size());
      kept.push_back(std::move(names_[i]));
    }
  }
  for (Entry& e : record_)
    e.name = renumber[e.name];
  names_ = std::move(kept);
}

const std::vector<Animator::Request>& Animator::requests() const {
  spelledOut_.clear();
  spelledOut_.reserve(record_.size());
  for (const Entry& e : record_)
    spelledOut_.push_back({e.kind, names_[e.name], e.value});
  return spelledOut_;
}

void Animator::ClearRequests() {
  record_.clear();
  names_.clear();
  spelledOut_.clear();
}

void Animator::SetTrigger(std::string_view name) {
  Record(RequestKind::SetTrigger, name);
  if (!triggers_.contains(name))
    triggers_.emplace(name);
}

void Animator::ResetTrigger(std::string_view name) {
  Record(RequestKind::ResetTrigger, name);
  if (const auto it = triggers_.find(name); it != triggers_.end())
    triggers_.erase(it);
}

bool Animator::IsTriggerSet(std::string_view name) const {
  return triggers_.contains(name);
}

void Animator::SetBool(std::string_view name, bool value) {
  Record(RequestKind::SetBool, name, value ? 1.0f : 0.0f);
  Store(bools_, name, value);
}

bool Animator::GetBool(std::string_view name) const {
  return Lookup(bools_, name, false);
}

void Animator::SetFloat(std::string_view name, float value) {
  Record(RequestKind::SetFloat, name, value);
  Store(floats_, name, value);
}

float Animator::GetFloat(std::string_view name) const {
  return Lookup(floats_, name, 0.0f);
}

void Animator::SetInteger(std::string_view name, int value) {
  Record(RequestKind::SetInteger, name, static_cast<float>(value));
  Store(integers_, name, value);
}

int Animator::GetInteger(std::string_view name) const {
  return Lookup(integers_, name, 0);
}

void Animator::Play(std::string_view state) {
  Record(RequestKind::Play, state);
  state_ = state;
  stateSet_ = true;
  playbackStopped_ = false;
}

const std::string& Animator::currentState() const {
  return stateSet_ ? state_ : defaultState;
}

void Animator::StopPlayback() {
  Record(RequestKind::StopPlayback, {});
  playbackStopped_ = true;
}

void Animator::Rebind() {
  Record(RequestKind::Rebind, {});
  triggers_.clear();
  bools_.clear();
  floats_.clear();
  integers_.clear();
  stateSet_ = false;
  state_.clear();
  playbackStopped_ = false;
}

std::vector<std::string> Animator::RequestNames(RequestKind kind) const {
  std::vector<std::string> names;
  for (const Entry& e : record_) {
    if (e.kind == kind)
      names.push_back(names_[e.name]);
  }
  return names;
}

}  // namespace duomatch::engine
