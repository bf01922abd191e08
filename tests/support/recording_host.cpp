/*
 * Keeps a list of host calls behind one mutex, so that threads can record while a test reads.
 */
#include "support/recording_host.h"

namespace duomatch::testing {

void RecordingHost::Call(std::string_view method, std::span<const HostArg> args) {
  std::lock_guard lock(mutex_);
  // The span only views the caller's storage, so the arguments are copied to outlive the call.
  calls_.push_back({std::string(method), std::vector<HostArg>(args.begin(), args.end())});
}

std::vector<HostCall> RecordingHost::Calls() const {
  std::lock_guard lock(mutex_);
  // Returns a copy made under the lock; later calls do not change it.
  return calls_;
}

std::vector<HostCall> RecordingHost::CallsTo(std::string_view method) const {
  std::lock_guard lock(mutex_);
  std::vector<HostCall> out;
  for (const HostCall& call : calls_) {
    if (call.method == method)
      out.push_back(call);
  }
  return out;
}

std::vector<std::string> RecordingHost::MethodNames() const {
  std::lock_guard lock(mutex_);
  std::vector<std::string> out;
  for (const HostCall& call : calls_)
    out.push_back(call.method);
  return out;
}

void RecordingHost::Clear() {
  std::lock_guard lock(mutex_);
  calls_.clear();
}

}  // namespace duomatch::testing
