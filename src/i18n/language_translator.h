#pragma once
// Selects the texts' language from the host's language key (0 English, 1 Hindi).

#include <atomic>
#include <string>

#include "engine/event.h"

namespace duomatch {

class LanguageTranslator {
 public:
  static LanguageTranslator& Instance();

  // Written by the host's parameter call on its thread.
  std::atomic<int> languageKey{0};
  // Raised on the thread that changed the language.
  static inline engine::SharedEvent<> OnLanguageChanged;

  // The text in the current language; a text without a translation is returned as is.
  std::string TranslateToCurrentLanguage(const std::string& text) const;
};

}  // namespace duomatch
