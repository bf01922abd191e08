/*
 * Carries the module's calls by name to methods of the Java activity. The constructor resolves a
 * fixed table of names and signatures against the activity's class, and Call then looks up the
 * entry, checks the arguments against it, converts them and invokes the method. Calls that cannot
 * be made are skipped, and Java exceptions are taken off the thread and logged, so the game goes
 * on without the host's answer. Global references keep the activity and listener usable from
 * whichever thread makes the call.
 */
#include "jni/jni_host_activity.h"

#include <array>

#include "engine/log.h"

namespace duomatch::jni {

namespace {

// Each signature serves twice: to look up the method id and to derive the argument kinds that Call
// accepts. An entry may take only String, the listener, I, J and Z, because ArgKindsOf reads any
// other letter as a Bool.
constexpr std::array kHostMethods{
    HostMethodSignature{"setVexelCallback", "(Lorg/duomatch/GameplayVexelListener;)V"},
    HostMethodSignature{"onRoomReady", "()V"},
    HostMethodSignature{"sendUserMovedEventToServer", "(II)V"},
    HostMethodSignature{"sendGTIToServer", "(Ljava/lang/String;)V"},
    HostMethodSignature{"sendLeaveTableEventToServer", "(Ljava/lang/String;I)V"},
    HostMethodSignature{"showProfileDialog", "(Ljava/lang/String;)V"},
    HostMethodSignature{"ShowTermsAndCond", "()V"},
    HostMethodSignature{"updateMusicPref", "(Z)V"},
    HostMethodSignature{"updateSoundPref", "(Z)V"},
    HostMethodSignature{"logNonFatalToFirebase", "(Ljava/lang/String;)V"},
    HostMethodSignature{"logAnalyticsEventToFirebase",
                        "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/"
                        "String;II)V"},
    HostMethodSignature{"logAnalyticsEventToClevertap", "(Ljava/lang/String;Ljava/lang/String;)V"},
    HostMethodSignature{"onVexelSceneLoaded", "(J)V"},
};

constexpr std::string_view kTextType = "Ljava/lang/String;";
constexpr std::string_view kListenerType = "Lorg/duomatch/GameplayVexelListener;";

void Warn(const std::string& message) {
  engine::PlatformLog(engine::LogLevel::Warning, message);
}
void Error(const std::string& message) {
  engine::PlatformLog(engine::LogLevel::Error, message);
}

// Frees the local references a call made, also on a native thread that has no Java frame
// to free them.
class LocalRefs {
 public:
  // `env` belongs to one thread, so the object has to be destroyed on the thread that made it.
  explicit LocalRefs(JNIEnv* env) : env_(env) {}
  ~LocalRefs() {
    for (jobject ref : refs_)
      env_->DeleteLocalRef(ref);
  }
  LocalRefs(const LocalRefs&) = delete;
  LocalRefs& operator=(const LocalRefs&) = delete;
  jobject Keep(jobject ref) {
    if (ref != nullptr)
      refs_.push_back(ref);
    return ref;
  }

 private:
  JNIEnv* env_;
  std::vector<jobject> refs_;
};

}  // namespace

// Reads the kinds from the text between the parentheses. For "(Ljava/lang/String;I)V" that text is
// "Ljava/lang/String;I": the class name is matched whole and gives Text, then the single letter
// gives Int. "()V" leaves nothing to read and gives an empty list.
std::vector<JniHostActivity::ArgKind> JniHostActivity::ArgKindsOf(std::string_view signature) {
  std::vector<ArgKind> kinds;
  std::string_view params = signature.substr(1, signature.find(')') - 1);
  while (!params.empty()) {
    if (params.starts_with(kTextType)) {
      kinds.push_back(ArgKind::Text);
      params.remove_prefix(kTextType.size());
    } else if (params.starts_with(kListenerType)) {
      kinds.push_back(ArgKind::Listener);
      params.remove_prefix(kListenerType.size());
    } else {
      const char code = params.front();
      kinds.push_back(code == 'I' ? ArgKind::Int : code == 'J' ? ArgKind::Long : ArgKind::Bool);
      params.remove_prefix(1);
    }
  }
  return kinds;
}

JniHostActivity::JniHostActivity(JNIEnv* env, jobject activity, jobject listener)
    : activity_(env, activity),
      // The global reference keeps the class, and so the method ids, alive. The local
      // reference goes with the native call that binds the activity.
      activityClass_(env, env->GetObjectClass(activity)),
      listener_(env, listener) {
  jclass listenerClass = listener != nullptr ? env->GetObjectClass(listener) : nullptr;
  if (listenerClass != nullptr) {
    bindListener_ = env->GetMethodID(listenerClass, "bind", "(J)V");
    // A missing bind method leaves a NoSuchMethodError pending and a null id. Call then still
    // passes the listener to the activity, but without binding it.
    env->ExceptionClear();
    env->DeleteLocalRef(listenerClass);
  }
  auto cls = static_cast<jclass>(activityClass_.get());
  for (const HostMethodSignature& entry : kHostMethods) {
    Method method{entry.name, {}, nullptr};
    const std::string signature(entry.signature);
    method.kinds = ArgKindsOf(entry.signature);
    method.id = env->GetMethodID(cls, std::string(entry.name).c_str(), signature.c_str());
    if (method.id == nullptr) {
      env->ExceptionClear();
      Warn("host activity has no method " + std::string(entry.name) + signature +
           ": the module's calls to it are skipped");
    }
    // Kept even without an id, so that Call can tell a method this activity lacks, already
    // reported here, from a name that is not in the table.
    methods_.push_back(std::move(method));
  }
}

const JniHostActivity::Method* JniHostActivity::Find(std::string_view name) const {
  for (const Method& method : methods_) {
    if (method.name == name)
      return &method;
  }
  return nullptr;
}

// Compares the position of each variant alternative with the number of the expected kind, so the
// enumerators of ArgKind must stay in the same order as the alternatives of HostArg. The check
// matters because JNI does not convert arguments: a wrong kind would be read from the wrong member
// of the jvalue.
bool JniHostActivity::ArgumentsMatch(const Method& method, std::span<const HostArg> args) const {
  if (args.size() != method.kinds.size())
    return false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i].index() != static_cast<std::size_t>(method.kinds[i]))
      return false;
  }
  return true;
}

// The key decides what counts as a repeat: the bare name for an unknown method, the name with
// "/args" for wrong arguments, and "/env" for a missing thread, which is shared by all methods.
void JniHostActivity::WarnOnce(const std::string& key, const std::string& message) {
  {
    const std::lock_guard lock(warnedMutex_);
    if (!warned_.insert(key).second)
      return;
  }
  // Logged after the lock is released, so that the log sink does not run while the mutex is held.
  Warn(message);
}

// Runs the Java method on the calling thread and returns when it has finished. The caller gets no
// sign of a skipped or failed call except in the log.
void JniHostActivity::Call(std::string_view name, std::span<const HostArg> args) {
  const Method* method = Find(name);
  if (method == nullptr) {
    WarnOnce(std::string(name), "no host method " + std::string(name) + " is known: call skipped");
    return;
  }
  if (method->id == nullptr)
    return;  // warned once when the activity was bound
  if (!ArgumentsMatch(*method, args)) {
    WarnOnce(std::string(name) + "/args",
             "host method " + std::string(name) + " called with other arguments: call skipped");
    return;
  }
  JNIEnv* env = CurrentEnv();
  if (env == nullptr) {
    WarnOnce("/env", "no JVM thread for host calls: calls skipped");
    return;
  }
  std::string thrown;
  // An exception left by earlier code has to go first, because the JNI calls below are not allowed
  // while one is pending. It is logged and the host call still goes ahead.
  if (TakePendingException(env, thrown))
    Error("a Java exception was pending before host method " + std::string(name) + ": " + thrown);

  // Has to outlive the CallVoidMethodA below, which reads the strings that these references keep
  // alive.
  LocalRefs refs(env);
  std::vector<jvalue> values(args.size());
  for (std::size_t i = 0; i < args.size(); ++i) {
    jvalue& value = values[i];
    std::visit(
        [&](const auto& arg) {
          using T = std::decay_t<decltype(arg)>;
          if constexpr (std::is_same_v<T, std::int32_t>) {
            value.i = arg;
          } else if constexpr (std::is_same_v<T, std::int64_t>) {
            value.j = arg;
          } else if constexpr (std::is_same_v<T, bool>) {
            value.z = arg ? JNI_TRUE : JNI_FALSE;
          } else if constexpr (std::is_same_v<T, std::string>) {
            // When the JVM has no memory for the text this is null, and the Java method receives
            // null.
            value.l = refs.Keep(ToJava(env, arg));
          } else {
            // The Java listener forwards to the module's listener from now on.
            if (listener_ && bindListener_ != nullptr) {
              env->CallVoidMethod(listener_.get(), bindListener_, reinterpret_cast<jlong>(arg));
              if (TakePendingException(env, thrown))
                Error("binding the listener failed: " + thrown);
            }
            // This is the global reference, so it is not handed to `refs`, which would delete it
            // as a local one. It is null when no listener was given.
            value.l = listener_.get();
          }
        },
        args[i]);
  }
  env->CallVoidMethodA(activity_.get(), method->id, values.data());
  // Taken off here so that the exception neither disturbs the next JNI call nor surfaces in the
  // Java code that called into the module.
  if (TakePendingException(env, thrown))
    Error("host method " + std::string(name) + " threw " + thrown + ": its call is skipped");
}

}  // namespace duomatch::jni
