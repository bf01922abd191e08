#pragma once
// Text between the module (UTF-8) and the JVM (UTF-16). JNI's own "UTF" calls use a
// modified UTF-8 that differs for NUL and characters beyond the BMP, and some JVMs abort
// on bytes that are not valid in it, so the binding converts by itself. Invalid input in
// either direction becomes U+FFFD; nothing throws.

#include <string>
#include <string_view>

namespace duomatch::jni {

std::u16string Utf8ToUtf16(std::string_view utf8);
std::string Utf16ToUtf8(std::u16string_view utf16);

}  // namespace duomatch::jni
