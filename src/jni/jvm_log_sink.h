#pragma once
// The module's log inside a JVM: lines go to the org.duomatch.LogListener the app set,
// on the thread that logs (attached if it is a native one), and otherwise to the
// platform log (logcat on Android, standard error elsewhere). A listener that throws
// loses nothing: the line goes to the platform log.

#include <jni.h>

#include <memory>
#include <mutex>
#include <string_view>

#include "engine/log.h"
#include "jni/jni_env.h"

namespace duomatch::jni {

class JvmLogSink final : public engine::LogSink {
 public:
  JvmLogSink();
  // Looks up LogListener.log; called once from JNI_OnLoad.
  bool Init(JNIEnv* env);
  // nullptr goes back to the platform log.
  void SetListener(JNIEnv* env, jobject listener);
  void Write(engine::LogLevel level, std::string_view line) override;

 private:
  std::unique_ptr<engine::LogSink> platform_;
  jmethodID log_ = nullptr;
  std::mutex mutex_;
  std::shared_ptr<GlobalRef> listener_;
};

}  // namespace duomatch::jni
