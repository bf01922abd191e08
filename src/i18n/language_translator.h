#pragma once
// Chooses the texts and fonts of the host's language (0 English, 1 Hindi) and translates
// English source texts through the "Language" table (assets/Language.json).
//
// Threads: the host's parameter call writes `languageKey` and raises `OnLanguageChanged`
// on its own thread; Instance(), `languageKey`, `json` and TranslateToCurrentLanguage are
// safe from any thread. `fonts`, Create() and GetTMP_FontAsset() are main thread only.

#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/event.h"
#include "engine/service.h"
#include "engine/shared_value.h"
#include "i18n/font_assets.h"

namespace duomatch {

// One entry of the table; a field that is absent or not a string reads as none.
struct LanguageObject {
  std::optional<std::string> en{};
  std::optional<std::string> hi{};
};

class LanguageTranslator {
 public:
  // The registered translator. Until a scene creates one, a translator with the fonts of
  // the "fonts" resource is registered on first use. The reference stays valid for the
  // life of the process, also after the translator is replaced.
  static LanguageTranslator& Instance();

  // Makes a translator with the scene's fonts: the registered one is destroyed (its
  // table and fonts are dropped), the new one is registered and loads its table.
  static LanguageTranslator& Create(std::vector<FontAsset> fonts);

  LanguageTranslator(const LanguageTranslator&) = delete;
  LanguageTranslator& operator=(const LanguageTranslator&) = delete;

  // 0 English, 1 Hindi (also before the host's parameter call).
  std::atomic<int> languageKey{1};
  // The font of each language, indexed by `languageKey`.
  std::vector<FontAsset> fonts;
  // The parsed table, immutable once published; nullptr until InitJson() ran. A missing
  // or unreadable resource is published as an empty table.
  engine::SharedValue<nlohmann::json> json;

  // Raised on the host's thread after `languageKey` is set. Subscribers that touch
  // presentation state must hand the work to the main thread.
  static inline engine::SharedEvent<LanguageTranslator> OnLanguageChanged;
  // Sets `languageKey` and raises OnLanguageChanged; any thread.
  void SetLanguage(int key) {
    languageKey.store(key);
    OnLanguageChanged.Raise();
  }

  // The text for `key` in the current language; none when the table has no usable entry
  // or the entry lacks that language.
  std::optional<std::string> TranslateToCurrentLanguage(const std::string& key);
  // The current language's font; none when `fonts` has no entry for it.
  std::optional<FontAsset> GetTMP_FontAsset() const;
  bool isEnglish() const { return languageKey.load(std::memory_order_relaxed) == 0; }
  // Loads and parses the "Language" resource; one warning when it cannot be used.
  void InitJson();

 private:
  explicit LanguageTranslator(std::vector<FontAsset> fonts);
  void Destroy();

  static inline engine::Service<LanguageTranslator> registered_{"language translator"};
};

}  // namespace duomatch
