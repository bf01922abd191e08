# Cross-compiles the core and the JVM binding (libduomatch_jni.so) for Android with the
# NDK's own toolchain file. Only those two are built: no SDL renderer, tools or tests.
#
#   cmake -S . -B build/android-arm64-v8a -G Ninja -DCMAKE_BUILD_TYPE=Release \
#         -DCMAKE_TOOLCHAIN_FILE=cmake/android-ndk.cmake -DANDROID_NDK=/path/to/ndk \
#         -DANDROID_ABI=arm64-v8a -DANDROID_PLATFORM=android-24
#   cmake --build build/android-arm64-v8a --target duomatch_jni
#
# ANDROID_NDK may also come from the environment (ANDROID_NDK_HOME or ANDROID_NDK_ROOT).
# ANDROID_ABI: arm64-v8a (default) or armeabi-v7a. ANDROID_PLATFORM: android-24 or later.
# nlohmann_json is header-only: the build machine's copy is staged into the build folder
# and found there, so that none of the build machine's other headers are seen.

if(NOT ANDROID_NDK)
  if(DEFINED ENV{ANDROID_NDK_HOME})
    set(ANDROID_NDK "$ENV{ANDROID_NDK_HOME}")
  elseif(DEFINED ENV{ANDROID_NDK_ROOT})
    set(ANDROID_NDK "$ENV{ANDROID_NDK_ROOT}")
  endif()
endif()
if(NOT EXISTS "${ANDROID_NDK}/build/cmake/android.toolchain.cmake")
  message(FATAL_ERROR "Set ANDROID_NDK (or ANDROID_NDK_HOME) to an Android NDK; "
                      "'${ANDROID_NDK}' has no build/cmake/android.toolchain.cmake")
endif()

if(NOT ANDROID_ABI)
  set(ANDROID_ABI arm64-v8a)
endif()
if(NOT ANDROID_ABI MATCHES "^(arm64-v8a|armeabi-v7a)$")
  message(FATAL_ERROR "ANDROID_ABI must be arm64-v8a or armeabi-v7a, not '${ANDROID_ABI}'")
endif()
if(NOT ANDROID_PLATFORM)
  set(ANDROID_PLATFORM android-24)
endif()
string(REGEX REPLACE "^android-" "" duomatch_api "${ANDROID_PLATFORM}")
if(NOT duomatch_api MATCHES "^[0-9]+$" OR duomatch_api LESS 24)
  message(FATAL_ERROR "ANDROID_PLATFORM must be android-24 or later, not '${ANDROID_PLATFORM}'")
endif()
# One shared object with the C++ runtime inside: nothing else to package.
if(NOT ANDROID_STL)
  set(ANDROID_STL c++_static)
endif()

# CMake reads this file again for its compiler checks, in projects of their own.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES ANDROID_NDK ANDROID_ABI ANDROID_PLATFORM
     ANDROID_STL)

include("${ANDROID_NDK}/build/cmake/android.toolchain.cmake")

set(duomatch_deps "${CMAKE_BINARY_DIR}/android-deps")
if(NOT EXISTS "${duomatch_deps}/include/nlohmann" AND EXISTS /usr/include/nlohmann)
  file(COPY /usr/include/nlohmann DESTINATION "${duomatch_deps}/include")
  file(COPY /usr/share/cmake/nlohmann_json DESTINATION "${duomatch_deps}/share/cmake")
endif()
list(APPEND CMAKE_FIND_ROOT_PATH "${duomatch_deps}")
