#pragma once
// The module's host activity on the JVM: each call by name becomes a call of the Java
// method of that name on the activity object. Every host method is looked up once, by
// name and signature, when the activity is bound; a method the activity lacks is one
// warning and its calls are skipped. A Java exception thrown by a host method is taken
// off the thread and becomes one error line; nothing is left pending.

#include <jni.h>

#include <atomic>
#include <mutex>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include "duomatch/duomatch.h"
#include "jni/jni_env.h"

namespace duomatch::jni {

// A host method the module calls: its name and JNI signature (every one returns void).
struct HostMethodSignature {
  std::string_view name;
  std::string_view signature;
};

class JniHostActivity final : public HostActivity {
 public:
  // `activity`: any Java object with the host methods. `listener`: the
  // org.duomatch.NativeListener handed to the activity in "setVexelCallback", bound
  // there to the module's listener.
  JniHostActivity(JNIEnv* env, jobject activity, jobject listener);

  // Any thread; the module makes its calls on the main thread.
  void Call(std::string_view method, std::span<const HostArg> args) override;

 private:
  // One argument kind per HostArg alternative, numbered as the variant's index.
  enum class ArgKind { Int, Long, Bool, Text, Listener };
  static_assert(std::is_same_v<std::variant_alternative_t<3, HostArg>, std::string> &&
                std::is_same_v<std::variant_alternative_t<4, HostArg>, GameplayVexelListener*>);
  struct Method {
    std::string_view name;
    std::vector<ArgKind> kinds;
    jmethodID id = nullptr;
  };

  static std::vector<ArgKind> ArgKindsOf(std::string_view signature);
  const Method* Find(std::string_view name) const;
  bool ArgumentsMatch(const Method& method, std::span<const HostArg> args) const;
  void WarnOnce(const std::string& key, const std::string& message);

  GlobalRef activity_;
  GlobalRef activityClass_;
  GlobalRef listener_;
  jmethodID bindListener_ = nullptr;
  std::vector<Method> methods_;
  std::mutex warnedMutex_;
  std::set<std::string> warned_;
};

}  // namespace duomatch::jni
