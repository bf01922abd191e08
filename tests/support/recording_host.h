#pragma once
// A host activity that records every call the module makes, from any thread.

#include <mutex>
#include <string>
#include <vector>

#include "duomatch/duomatch.h"

namespace duomatch::testing {

struct HostCall {
  std::string method;
  std::vector<HostArg> args;
};

class RecordingHost final : public HostActivity {
 public:
  void Call(std::string_view method, std::span<const HostArg> args) override;
  std::vector<HostCall> Calls() const;
  // The calls to `method`, in order.
  std::vector<HostCall> CallsTo(std::string_view method) const;
  std::vector<std::string> MethodNames() const;
  void Clear();

 private:
  mutable std::mutex mutex_;
  std::vector<HostCall> calls_;
};

}  // namespace duomatch::testing
