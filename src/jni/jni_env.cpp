/*
 * Finds the JNIEnv of whatever thread is running and carries text, exceptions and object
 * references between C++ and Java. The VM pointer is shared by all threads and has to be stored
 * before CurrentEnv can give anything but nullptr. A thread that CurrentEnv attaches is marked in
 * a thread-local object, whose destructor detaches it again. GlobalRef takes the same path when it
 * is destroyed, so releasing one may attach the thread.
 */
#include "jni/jni_env.h"

#include <atomic>

#include "jni/text_codec.h"

namespace duomatch::jni {

namespace {

std::atomic<JavaVM*> javaVm{nullptr};

// Detaches, at thread exit, a thread that CurrentEnv attached.
struct AttachedThread {
  bool attached = false;
  ~AttachedThread() {
    if (!attached)
      return;
    if (JavaVM* vm = javaVm.load())
      vm->DetachCurrentThread();
  }
};
thread_local AttachedThread attachedThread;

// A daemon thread does not keep the JVM from shutting down while it is still running.
jint AttachAsDaemon(JavaVM* vm, JNIEnv** env) {
  JavaVMAttachArgs args{JNI_VERSION_1_6, const_cast<char*>("duomatch-native"), nullptr};
#if defined(__ANDROID__)
  // Android's jni.h types the out parameter as JNIEnv**.
  return vm->AttachCurrentThreadAsDaemon(env, &args);
#else
  return vm->AttachCurrentThreadAsDaemon(reinterpret_cast<void**>(env), &args);
#endif
}

}  // namespace

void SetJavaVm(JavaVM* vm) {
  javaVm.store(vm);
}
JavaVM* GetJavaVm() {
  return javaVm.load();
}

JNIEnv* CurrentEnv() {
  JavaVM* vm = javaVm.load();
  if (vm == nullptr)
    return nullptr;
  JNIEnv* env = nullptr;
  const jint state = vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6);
  if (state == JNI_OK)
    return env;
  // Attaching can cure only the detached state; another error, such as an unsupported version,
  // gives nullptr. Once attached, the thread is served by the GetEnv call above.
  if (state != JNI_EDETACHED || AttachAsDaemon(vm, &env) != JNI_OK)
    return nullptr;
  // Set only after success, so that threads started by the JVM are not detached at their exit.
  attachedThread.attached = true;
  return env;
}

std::string ToUtf8(JNIEnv* env, jstring text) {
  if (text == nullptr)
    return {};
  // The length counts UTF-16 units: U+1F600 is two. GetStringUTFChars would give modified UTF-8,
  // which spends six bytes on that character instead of four.
  const jsize length = env->GetStringLength(text);
  std::u16string units(static_cast<std::size_t>(length), u'\0');
  env->GetStringRegion(text, 0, length, reinterpret_cast<jchar*>(units.data()));
  return Utf16ToUtf8(units);
}

jstring ToJava(JNIEnv* env, std::string_view text) {
  const std::u16string units = Utf8ToUtf16(text);
  jstring result = env->NewString(reinterpret_cast<const jchar*>(units.data()),
                                  static_cast<jsize>(units.size()));
  if (result == nullptr)
    env->ExceptionClear();
  return result;
}

bool TakePendingException(JNIEnv* env, std::string& description) {
  // The cheap test first: this runs twice on every host call.
  if (!env->ExceptionCheck())
    return false;
  jthrowable thrown = env->ExceptionOccurred();
  if (thrown == nullptr)
    return false;
  // Cleared before the lookups below, since JNI does not allow such calls while an exception is
  // pending; `thrown` keeps the object.
  env->ExceptionClear();
  description = "(no description)";
  jclass objectClass = env->FindClass("java/lang/Object");
  jmethodID toString = objectClass != nullptr
                           ? env->GetMethodID(objectClass, "toString", "()Ljava/lang/String;")
                           : nullptr;
  if (toString != nullptr) {
    auto text = static_cast<jstring>(env->CallObjectMethod(thrown, toString));
    if (env->ExceptionCheck()) {
      // toString itself threw: keep the fallback description.
      env->ExceptionClear();
    } else if (text != nullptr) {
      description = ToUtf8(env, text);
      env->DeleteLocalRef(text);
    }
  } else {
    // A failed class or method lookup raises an exception of its own, which must not be left
    // behind.
    env->ExceptionClear();
  }
  if (objectClass != nullptr)
    env->DeleteLocalRef(objectClass);
  env->DeleteLocalRef(thrown);
  return true;
}

GlobalRef::GlobalRef(JNIEnv* env, jobject object)
    : ref_(object != nullptr ? env->NewGlobalRef(object) : nullptr) {}

GlobalRef::~GlobalRef() {
  if (ref_ == nullptr)
    return;
  if (JNIEnv* env = CurrentEnv())
    env->DeleteGlobalRef(ref_);
}

}  // namespace duomatch::jni
