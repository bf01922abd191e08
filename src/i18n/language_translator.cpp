#include "i18n/language_translator.h"

namespace duomatch {

LanguageTranslator& LanguageTranslator::Instance() {
  static LanguageTranslator translator;
  return translator;
}

std::string LanguageTranslator::TranslateToCurrentLanguage(const std::string& text) const {
  // FIXME: the translation table arrives with the localisation work; until then every
  // text is its own translation.
  return text;
}

}  // namespace duomatch
