// The native side of org.duomatch: the library's load hook and the native methods of
// Module and NativeListener, registered by hand so that no name mangling is involved.
// No C++ exception crosses into the JVM: every entry catches and logs.

#include <jni.h>

#include <atomic>
#include <exception>
#include <string>

#include "engine/log.h"
#include "engine/resources.h"
#include "jni/jni_env.h"
#include "jni/jni_host_activity.h"
#include "jni/jni_module.h"
#include "jni/jvm_log_sink.h"

namespace duomatch::jni {

namespace {

// Built on the first call. The same object serves JNI_OnLoad, which initialises and installs it,
// and SetLogListener, which hands it the Java listener.
JvmLogSink& LogSink() {
  static JvmLogSink sink;
  return sink;
}

// The module's scene, singletons and clocks exist once per process: one Module at a time.
std::atomic<bool> moduleOpen{false};

// Turns a failure into a log line, after which the entry returns as usual and Java sees no
// exception. Create uses ThrowJava instead, because its caller has to learn that there is no
// handle.
void LogFailure(const char* where, const std::exception& e) {
  engine::PlatformLog(engine::LogLevel::Error, std::string(where) + " failed: " + e.what());
}

// ThrowNew only marks the exception as pending and native code runs on, so the caller must return
// to Java right after. If FindClass fails, the exception it raised stays pending and reaches Java
// in place of this one.
void ThrowJava(JNIEnv* env, const char* className, const std::string& message) {
  if (jclass cls = env->FindClass(className)) {
    env->ThrowNew(cls, message.c_str());
    env->DeleteLocalRef(cls);
  }
}

// The number must have been made from a GameplayVexelListener pointer, since the cast checks
// nothing.
GameplayVexelListener* Listener(jlong target) {
  return reinterpret_cast<GameplayVexelListener*>(target);
}

// org.duomatch.Module

jlong Create(JNIEnv* env, jclass, jobject activity, jobject listener, jstring assetsPath,
             jstring prefsPath, jlong seed, jint width, jint height) {
  // The exchange tests and takes the flag in one step, so of two threads opening at once just one
  // goes on. The refused one returns before the try block and so leaves the flag to its owner.
  if (moduleOpen.exchange(true)) {
    ThrowJava(env, "java/lang/IllegalStateException",
              "a Module is already open in this process: close it first");
    return 0;
  }
  try {
    // Before the scene loads anything; an empty path is the folder compiled in.
    engine::SetAssetsRoot(ToUtf8(env, assetsPath));
    auto native = std::make_unique<NativeModule>();
    // Without an activity the host stays null and `listener` goes unused. The host is made before
    // the module because the options carry a plain pointer to it, while NativeModule keeps the
    // ownership.
    if (activity != nullptr)
      native->host = std::make_unique<JniHostActivity>(env, activity, listener);
    ModuleOptions options;
    options.host = native->host.get();
    options.prefsPath = ToUtf8(env, prefsPath);
    // The cast wraps negative seeds: -1 from Java becomes 18446744073709551615.
    options.seed = static_cast<std::uint64_t>(seed);
    options.screenWidth = width;
    options.screenHeight = height;
    native->module = std::make_unique<Module>(options);
    // From here the number stands for the ownership: nothing on the C++ side frees the object
    // until Destroy gets the same handle.
    return reinterpret_cast<jlong>(native.release());
  } catch (const std::exception& e) {
    // Leaving the try block has already freed `native`, so the flag is cleared once the half-built
    // module is gone, and a later Create can try again.
    moduleOpen.store(false);
    ThrowJava(env, "java/lang/RuntimeException", std::string("duomatch: ") + e.what());
    return 0;
  }
}

// A frame that throws is logged and abandoned where it stopped. The handle stays valid, and the
// next call goes on with the same module.
void Frame(JNIEnv*, jclass, jlong handle, jdouble seconds) {
  try {
    FromHandle(handle)->module->Frame(seconds);
  } catch (const std::exception& e) {
    LogFailure("frame", e);
  }
}

void SetPaused(JNIEnv*, jclass, jlong handle, jboolean paused) {
  try {
    FromHandle(handle)->module->SetPaused(paused == JNI_TRUE);
  } catch (const std::exception& e) {
    LogFailure("setPaused", e);
  }
}

// Ends the life of the handle, which must not be passed to another entry afterwards.
void Destroy(JNIEnv*, jclass, jlong handle) {
  try {
    delete FromHandle(handle);
  } catch (const std::exception& e) {
    LogFailure("close", e);
  }
  // Cleared after the delete, so that a new Create cannot start while the old module is still
  // being torn down.
  moduleOpen.store(false);
}

void SetLogListener(JNIEnv* env, jclass, jobject listener) {
  try {
    LogSink().SetListener(env, listener);
  } catch (const std::exception& e) {
    LogFailure("setLogListener", e);
  }
}

// org.duomatch.NativeListener: `target` is the module's listener, valid while the Java
// side holds its gate open.

void SetGamePlayParams(JNIEnv* env, jclass, jlong target, jstring uid, jint skew, jint turnTime,
                       jstring lang, jboolean isMusicOn, jboolean isSoundOn, jboolean isDebug,
                       jint gameStuckCheckTime) {
  // Both texts are converted before the listener runs, so it deals in C++ strings and holds no
  // Java references; a null text arrives as an empty one.
  try {
    Listener(target)->setGamePlayParams(ToUtf8(env, uid), skew, turnTime, ToUtf8(env, lang),
                                        isMusicOn == JNI_TRUE, isSoundOn == JNI_TRUE,
                                        isDebug == JNI_TRUE, gameStuckCheckTime);
  } catch (const std::exception& e) {
    LogFailure("setGamePlayParams", e);
  }
}

void UpdateSkew(JNIEnv* env, jclass, jlong target, jstring uid, jint skew) {
  try {
    Listener(target)->UpdateSkew(ToUtf8(env, uid), skew);
  } catch (const std::exception& e) {
    LogFailure("UpdateSkew", e);
  }
}

void SocketEvent(JNIEnv* env, jclass, jlong target, jint eventCode, jstring eventJson) {
  try {
    Listener(target)->javaToVexelGamePlaySocketEvent(eventCode, ToUtf8(env, eventJson));
  } catch (const std::exception& e) {
    LogFailure("javaToVexelGamePlaySocketEvent", e);
  }
}

void ConnectionRetry(JNIEnv*, jclass, jlong target, jboolean connecting) {
  try {
    Listener(target)->ConnectionRetry(connecting == JNI_TRUE);
  } catch (const std::exception& e) {
    LogFailure("ConnectionRetry", e);
  }
}

// OpenJDK's jni.h types the names as char*, Android's as const char*.
template <typename F>
JNINativeMethod Native(const char* name, const char* signature, F function) {
  // The cast to void* drops the parameter types, so the compiler cannot compare a signature with
  // its function: change the two together. In "(JZ)V", for example, J is the jlong and Z the
  // jboolean that follow the env and class parameters.
  return {const_cast<char*>(name), const_cast<char*>(signature), reinterpret_cast<void*>(function)};
}

// False when the class is not found or the JVM refuses the table, for instance because a name or
// signature matches no native method of the class.
bool Register(JNIEnv* env, const char* className, const JNINativeMethod* methods, int count) {
  jclass cls = env->FindClass(className);
  if (cls == nullptr)
    return false;
  const bool ok = env->RegisterNatives(cls, methods, count) == JNI_OK;
  env->DeleteLocalRef(cls);
  return ok;
}

bool RegisterAll(JNIEnv* env) {
  const JNINativeMethod module[] = {
      Native("nCreate",
             "(Ljava/lang/Object;Lorg/duomatch/NativeListener;Ljava/lang/String;Ljava/lang/"
             "String;JII)J",
             &Create),
      Native("nFrame", "(JD)V", &Frame),
      Native("nSetPaused", "(JZ)V", &SetPaused),
      Native("nDestroy", "(J)V", &Destroy),
      Native("nSetLogListener", "(Lorg/duomatch/LogListener;)V", &SetLogListener),
  };
  const JNINativeMethod listener[] = {
      Native("nSetGamePlayParams", "(JLjava/lang/String;IILjava/lang/String;ZZZI)V",
             &SetGamePlayParams),
      Native("nUpdateSkew", "(JLjava/lang/String;I)V", &UpdateSkew),
      Native("nJavaToVexelGamePlaySocketEvent", "(JILjava/lang/String;)V", &SocketEvent),
      Native("nConnectionRetry", "(JZ)V", &ConnectionRetry),
  };
  return Register(env, "org/duomatch/Module", module, std::size(module)) &&
         Register(env, "org/duomatch/NativeListener", listener, std::size(listener));
}

}  // namespace

}  // namespace duomatch::jni

extern "C" JNIEXPORT jint JNI_OnLoad(JavaVM* vm, void*) {
  using namespace duomatch;
  JNIEnv* env = nullptr;
  if (vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6) != JNI_OK)
    return JNI_ERR;
  // Stored before the steps below, because CurrentEnv gives nullptr until the VM is known.
  jni::SetJavaVm(vm);
  // Classes are found here, with the class loader that loads the library: a thread
  // attached later sees only the system classes.
  if (!jni::RegisterAll(env) || !jni::LogSink().Init(env))
    return JNI_ERR;
  // Installed last, so that log lines go to the sink only once its Init has succeeded.
  engine::SetLogSink(&jni::LogSink());
  return JNI_VERSION_1_6;
}
