#pragma once
// duomatch: the public interface for host integrators.
//
// The host implements HostActivity (the module calls its methods by name with typed
// positional arguments and never waits for a reply) and calls the four operations of
// GameplayVexelListener, which the module hands over in the "setVexelCallback" call.
// The listener may be called from the host's own thread; everything else, Frame and
// SetPaused included, belongs to one main thread. No exception leaves any of these.
//
// Lifetime: the listener stays valid for the life of the process. Once a Module's
// destruction has begun, calls on it are ignored (also after the Module is gone, until a
// new Module hands the listener over again); the destructor first waits until the calls
// already inside the module have returned, so the host need not stop its thread before.
// Create and destroy the Module on the main thread, outside Frame, HostActivity::Call
// and any listener call.
//
// One Module per process at a time: the module's state is process-wide. Creating a
// second one while the first exists throws std::logic_error from the constructor; once
// the first is destroyed a new one may be created.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <variant>

namespace duomatch {

class GameplayVexelListener {
 public:
  virtual ~GameplayVexelListener() = default;
  virtual void setGamePlayParams(std::string uid, std::int32_t skew, std::int32_t turnTime,
                                 std::string lang, bool isMusicOn, bool isSoundOn, bool isDebug,
                                 std::int32_t gameStuckCheckTime) = 0;
  virtual void UpdateSkew(std::string uid, std::int32_t skew) = 0;
  virtual void javaToVexelGamePlaySocketEvent(std::int32_t eventCode, std::string eventJson) = 0;
  virtual void ConnectionRetry(bool connecting) = 0;
};

// One positional argument of a host call: int, long, boolean, string or the listener.
using HostArg = std::variant<std::int32_t, std::int64_t, bool, std::string, GameplayVexelListener*>;

class HostActivity {
 public:
  virtual ~HostActivity() = default;
  // Called on the main thread. The arguments are transient: copy what you keep.
  virtual void Call(std::string_view method, std::span<const HostArg> args) = 0;
};

struct ModuleOptions {
  // The host activity; nullptr runs the module without a host (no bridge).
  HostActivity* host = nullptr;
  // File of the preference store; empty keeps preferences in memory only.
  std::string prefsPath;
  // Seed of the module's random source.
  std::uint64_t seed = 1;
  // Screen size in pixels.
  int screenWidth = 1080;
  int screenHeight = 1920;
};

// One match scene. Create it, then call Frame once per display refresh.
class Module {
 public:
  explicit Module(const ModuleOptions& options);
  ~Module();
  Module(const Module&) = delete;
  Module& operator=(const Module&) = delete;

  // Runs one frame of `seconds` of game time.
  void Frame(double seconds);
  // The app went to the background (true) or came back (false). The host may go on
  // calling Frame while paused or stop calling it; the match is the same either way.
  // Paused frames keep pieces and the clock moving, but no event is taken from the
  // queue: events that arrive while paused wait there until the resume, and each turn
  // start among them drops what waits before it (unless a table info is waiting), so
  // only what is still current is played after the resume.
  void SetPaused(bool paused);

  struct Impl;
  Impl& impl() { return *impl_; }

 private:
  void Build(const ModuleOptions& options);
  void TearDown();

  std::unique_ptr<Impl> impl_;
};

}  // namespace duomatch
