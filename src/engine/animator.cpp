#include "engine/animator.h"

namespace duomatch::engine {

namespace {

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

void Animator::Record(RequestKind kind, std::string_view name, float value) {
  // The record's whole room at once: grown a step at a time it allocated again and again
  // in the frames of a match.
  if (requests_.capacity() < 2 * kRecordLimit)
    requests_.reserve(2 * kRecordLimit);
  if (requests_.size() == 2 * kRecordLimit) {
    requests_.erase(requests_.begin(),
                    requests_.begin() + static_cast<std::ptrdiff_t>(kRecordLimit));
  }
  requests_.push_back({kind, std::string(name), value});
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
  for (const Request& r : requests_) {
    if (r.kind == kind)
      names.push_back(r.name);
  }
  return names;
}

}  // namespace duomatch::engine
