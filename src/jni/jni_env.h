#pragma once
// The process's JavaVM and what every native entry needs from it: the calling thread's
// JNIEnv (attaching a thread the JVM does not know), text both ways, global references
// and taking a pending Java exception off the thread.

#include <jni.h>

#include <string>
#include <string_view>

namespace duomatch::jni {

// Kept by JNI_OnLoad; the library is never used without it.
void SetJavaVm(JavaVM* vm);
JavaVM* GetJavaVm();

// The calling thread's JNIEnv. A native thread is attached once, as a daemon, and
// detached when it exits; threads the JVM started are left as they are. nullptr when
// there is no JVM or attaching failed.
JNIEnv* CurrentEnv();

// A null Java text reads as an empty text.
std::string ToUtf8(JNIEnv* env, jstring text);
// A new local reference; nullptr only when the JVM is out of memory (the error is then
// taken off the thread).
jstring ToJava(JNIEnv* env, std::string_view text);

// Takes the pending exception, if any, off the thread: true and its description
// (Throwable.toString) when there was one.
bool TakePendingException(JNIEnv* env, std::string& description);

// One global reference, deleted with the object (on whichever thread that happens).
class GlobalRef {
 public:
  GlobalRef() = default;
  GlobalRef(JNIEnv* env, jobject object);
  ~GlobalRef();
  GlobalRef(const GlobalRef&) = delete;
  GlobalRef& operator=(const GlobalRef&) = delete;
  jobject get() const { return ref_; }
  explicit operator bool() const { return ref_ != nullptr; }

 private:
  jobject ref_ = nullptr;
};

}  // namespace duomatch::jni
