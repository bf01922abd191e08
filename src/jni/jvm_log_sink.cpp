/*
 * Sends each log line either to the Java listener or to the platform sink created with the object.
 * Init resolves the method ID that the Java path calls, SetListener swaps a shared global
 * reference under the mutex, and Write copies that reference under the same mutex. The call into
 * Java comes after the lock is dropped, so a listener may itself log or change the listener
 * without a deadlock.
 */
#include "jni/jvm_log_sink.h"

#include <utility>

#include "jni/logcat_sink.h"

namespace duomatch::jni {

namespace {

std::unique_ptr<engine::LogSink> PlatformSink() {
#if defined(__ANDROID__)
  return std::make_unique<LogcatSink>();
#else
  return std::make_unique<engine::StderrLogSink>();
#endif
}

jint JavaLevel(engine::LogLevel level) {
  switch (level) {
    case engine::LogLevel::Debug:
      return 0;
    case engine::LogLevel::Warning:
      return 1;
    case engine::LogLevel::Error:
      return 2;
  }
  // A value outside the three enumerators counts as debug.
  return 0;
}

}  // namespace

JvmLogSink::JvmLogSink() : platform_(PlatformSink()) {}

bool JvmLogSink::Init(JNIEnv* env) {
  jclass cls = env->FindClass("org/duomatch/LogListener");
  if (cls == nullptr)
    return false;
  log_ = env->GetMethodID(cls, "log", "(ILjava/lang/String;)V");
  env->DeleteLocalRef(cls);
  return log_ != nullptr;
}

void JvmLogSink::SetListener(JNIEnv* env, jobject listener) {
  auto next = listener != nullptr ? std::make_shared<GlobalRef>(env, listener) : nullptr;
  std::shared_ptr<GlobalRef> previous;
  {
    const std::lock_guard lock(mutex_);
    previous = std::exchange(listener_, std::move(next));
  }
  // `previous` is released here, outside the lock, or by a Write still using it.
}

void JvmLogSink::Write(engine::LogLevel level, std::string_view line) {
  std::shared_ptr<GlobalRef> listener;
  {
    const std::lock_guard lock(mutex_);
    // The copy keeps the global reference alive through the Java call, even if SetListener
    // replaces it meanwhile.
    listener = listener_;
  }
  JNIEnv* env = listener ? CurrentEnv() : nullptr;
  // With an exception in flight on this thread the JVM takes no calls.
  if (env == nullptr || env->ExceptionCheck()) {
    platform_->Write(level, line);
    return;
  }
  jstring text = ToJava(env, line);
  env->CallVoidMethod(listener->get(), log_, JavaLevel(level), text);
  // An attached native thread has no returning Java frame to free local references, so each line
  // frees its own.
  if (text != nullptr)
    env->DeleteLocalRef(text);
  if (env->ExceptionCheck()) {
    env->ExceptionClear();
    platform_->Write(level, line);
  }
}

}  // namespace duomatch::jni
