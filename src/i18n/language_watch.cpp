/*
 * Carries a language notice from the raising thread to the main thread through one shared flag.
 * The handler made in Start sets it while posting the wake, and TakeChange clears it, so several
 * notices between two looks count as one.
 */
#include "i18n/language_watch.h"

#include "engine/scene.h"
#include "i18n/language_translator.h"

namespace duomatch {

LanguageWatch::LanguageWatch() : changed_(std::make_shared<std::atomic<bool>>(false)) {}

void LanguageWatch::Start(engine::Component& owner) {
  post_ = owner.scene().wakePost();
  subscription_ = engine::ScopedSubscription(
      LanguageTranslator::OnLanguageChanged,
      [changed = changed_, post = post_, who = engine::ObjectRef<engine::Component>(owner)] {
        post->Post(who, [&changed] { changed->store(true, std::memory_order_release); });
      });
}

void LanguageWatch::Stop() {
  subscription_.Reset();
}

bool LanguageWatch::TakeChange() {
  // A plain read first: nearly every look finds no change, and the exchange is a locked
  // write.
  if (!changed_->load(std::memory_order_acquire))
    return false;
  // Reading and clearing are one step, so a notice that lands after the load above is either taken
  // here or left for the next call.
  return changed_->exchange(false, std::memory_order_acq_rel);
}

bool LanguageWatch::Missed(engine::Component& owner) const {
  // Before the first Start there is no post and so no wake to wait for; the flag alone decides.
  if (post_ == nullptr)
    return changed_->load(std::memory_order_acquire);
  return post_->Inspect(&owner, [this](bool waiting) {
    return changed_->load(std::memory_order_acquire) && !waiting;
  });
}

}  // namespace duomatch
