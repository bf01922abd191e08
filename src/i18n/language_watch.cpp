#include "i18n/language_watch.h"

#include "i18n/language_translator.h"

namespace duomatch {

LanguageWatch::LanguageWatch() : changed_(std::make_shared<std::atomic<bool>>(false)) {}

void LanguageWatch::Start() {
  subscription_ = engine::ScopedSubscription(
      LanguageTranslator::OnLanguageChanged,
      [changed = changed_] { changed->store(true, std::memory_order_release); });
}

void LanguageWatch::Stop() {
  subscription_.Reset();
}

bool LanguageWatch::TakeChange() {
  return changed_->exchange(false, std::memory_order_acq_rel);
}

}  // namespace duomatch
