#pragma once
// A stand-in for an animation controller. There are no clips or
// state machines: it keeps the parameter values, the requested state and the playback
// flag, and records every request in order so that tests and the renderer can see what
// the game asked for.
//
// Triggers stay set until ResetTrigger or Rebind (nothing consumes them). Parameters of
// any name are accepted; reading a name never set gives false / 0. Values are kept while
// the component is disabled or its object inactive; Rebind() returns to the defaults.
// The record keeps the last kRecordLimit requests at least (older ones go in batches),
// so that a piece reused for a whole session neither grows without end nor allocates
// for every request. It is kept compact (a small number for each name) because every
// piece records on every hand-out and every cascade: requests() spells it out when asked.
// Main thread only.

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/component.h"

namespace duomatch::engine {

class Animator final : public Component {
 public:
  enum class RequestKind : std::uint8_t {
    SetTrigger,
    ResetTrigger,
    SetBool,
    SetFloat,
    SetInteger,
    Play,
    StopPlayback,
    Rebind,
  };
  // One request; `value` is the bool (0 or 1), float or integer given, else 0.
  struct Request {
    RequestKind kind;
    std::string name;
    float value = 0;
    bool operator==(const Request&) const = default;
  };

  Animator();

  // The state Rebind() returns to, and the state at start.
  std::string defaultState = "Idle";
  // The controller's name; empty means none is attached (detached for a moment, as a
  // piece's preparation does).
  std::string runtimeAnimatorController = "default";

  void SetTrigger(std::string_view name);
  void ResetTrigger(std::string_view name);
  bool IsTriggerSet(std::string_view name) const;
  void SetBool(std::string_view name, bool value);
  bool GetBool(std::string_view name) const;
  void SetFloat(std::string_view name, float value);
  float GetFloat(std::string_view name) const;
  void SetInteger(std::string_view name, int value);
  int GetInteger(std::string_view name) const;

  // Enters `state` and resumes playback.
  void Play(std::string_view state);
  const std::string& currentState() const;
  void StopPlayback();
  bool playbackStopped() const { return playbackStopped_; }
  // Back to the default state with every parameter and trigger cleared; playback on.
  void Rebind();

  static constexpr std::size_t kRecordLimit = 64;
  // The record, spelled out; valid until the next request or call.
  const std::vector<Request>& requests() const;
  // The names of the recorded requests of one kind, in order.
  std::vector<std::string> RequestNames(RequestKind kind) const;
  void ClearRequests();

 private:
  // One recorded request; `name` indexes names_.
  struct Entry {
    float value;
    std::uint16_t name;
    RequestKind kind;
  };
  void Record(RequestKind kind, std::string_view name, float value = 0);
  std::uint16_t NameNumber(std::string_view name);
  void DropOldestBatch();

  std::set<std::string, std::less<>> triggers_;
  std::map<std::string, bool, std::less<>> bools_;
  std::map<std::string, float, std::less<>> floats_;
  std::map<std::string, int, std::less<>> integers_;
  std::string state_;
  bool stateSet_ = false;
  bool playbackStopped_ = false;
  std::vector<Entry> record_;
  // The names the record refers to, each once, in order of first use.
  std::vector<std::string> names_;
  mutable std::vector<Request> spelledOut_;
};

}  // namespace duomatch::engine
