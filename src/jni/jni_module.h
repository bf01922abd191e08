#pragma once
// What a Java org.duomatch.Module holds on the native side: the module and the host
// activity it calls. The Java object keeps its address as a long.

#include <memory>

#include "duomatch/duomatch.h"
#include "jni/jni_host_activity.h"

namespace duomatch::jni {

struct NativeModule {
  // Empty when the module runs without a host.
  std::unique_ptr<JniHostActivity> host;
  std::unique_ptr<Module> module;
};

inline NativeModule* FromHandle(jlong handle) {
  return reinterpret_cast<NativeModule*>(handle);
}

}  // namespace duomatch::jni
