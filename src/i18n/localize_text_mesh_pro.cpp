#include "i18n/localize_text_mesh_pro.h"

#include <cstdio>
#include <cstdlib>

#include "engine/game_object.h"
#include "engine/scene.h"
#include "engine/ui.h"
#include "i18n/devanagari_fixup.h"
#include "i18n/language_translator.h"

namespace duomatch {

namespace {
constexpr std::uint64_t kNotice = 1;
constexpr std::uint64_t kHindiNotice = std::uint64_t{1} << 32;
constexpr std::uint64_t kNoticeMask = kHindiNotice - 1;
}  // namespace

LocalizeTextMeshPro::LocalizeTextMeshPro()
    : pendingNotices_(std::make_shared<std::atomic<std::uint64_t>>(0)) {}

void LocalizeTextMeshPro::OnEnable() {
  post_ = scene().wakePost();
  subscription_ = engine::ScopedSubscription(
      LanguageTranslator::OnLanguageChanged,
      [pending = pendingNotices_, post = post_, self = engine::ObjectRef<engine::Component>(this)] {
        // Read here, on the raising thread, right after the host set the key.
        const bool hindi = LanguageTranslator::Instance().languageKey.load() == 1;
        post->Post(self, [&] {
          pending->fetch_add(hindi ? kHindiNotice + kNotice : kNotice, std::memory_order_acq_rel);
        });
      });
}

void LocalizeTextMeshPro::OnDisable() {
  // Notices already recorded stay pending and are applied once the label is live again.
  subscription_.Reset();
}

void LocalizeTextMeshPro::Update() {
  ApplyLanguageNotices();
  // A notice that arrives from now on posts a wake before it can be missed.
  SleepUpdate();
}

void LocalizeTextMeshPro::CheckAsleep() {
  const bool missed = post_->Inspect(this, [this](bool waiting) {
    return pendingNotices_->load(std::memory_order_acquire) != 0 && !waiting;
  });
  if (missed) {
    std::fprintf(stderr, "label '%s' rests with a language notice not applied\n",
                 gameObject().name().c_str());
    std::abort();
  }
}

void LocalizeTextMeshPro::ApplyLanguageNotices() {
  // A plain read first: nearly every frame has no notice, and the exchange is a locked
  // write on every label.
  if (pendingNotices_->load(std::memory_order_relaxed) == 0)
    return;
  const std::uint64_t pending = pendingNotices_->exchange(0, std::memory_order_acq_rel);
  if ((pending & kNoticeMask) == 0)
    return;
  engine::TextLabel* label = gameObject().GetComponent<engine::TextLabel>();
  if (label == nullptr)
    return;
  for (std::uint64_t i = 0; i < pending / kHindiNotice; ++i) {
    gameObject().AddComponent<DevanagariFixup>();
    label->fontSize += hindiTextSizeIncrease;
  }
  // Font and text depend only on the language now set, so once is enough for all notices.
  LanguageTranslator& translator = LanguageTranslator::Instance();
  if (std::optional<FontAsset> font = translator.GetTMP_FontAsset())
    label->font = font->name;  // the renderer loads the font by name on its next draw
  if (std::optional<std::string> text = translator.TranslateToCurrentLanguage(key))
    label->text = std::move(*text);
}

}  // namespace duomatch
