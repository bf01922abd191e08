#include "i18n/language_translator.h"

#include <nlohmann/json.hpp>

#include "engine/custom_log.h"
#include "engine/resources.h"

namespace duomatch {

namespace {

using Json = nlohmann::json;

std::optional<std::string> StringField(const Json& object, const char* key) {
  const auto it = object.find(key);
  if (it == object.end() || !it->is_string())
    return std::nullopt;
  return it->get<std::string>();
}

LanguageObject ReadLanguageObject(const Json& value) {
  if (!value.is_object())
    return {};
  return {.en = StringField(value, "en"), .hi = StringField(value, "hi")};
}

// Translators replaced by Create(). They are kept, emptied, because the host's thread may
// still be writing the language key through a reference it took before the replacement.
std::vector<std::unique_ptr<LanguageTranslator>>& Created() {
  static std::vector<std::unique_ptr<LanguageTranslator>> created;
  return created;
}

}  // namespace

LanguageTranslator::LanguageTranslator(std::vector<FontAsset> fonts) : fonts(std::move(fonts)) {}

LanguageTranslator& LanguageTranslator::Instance() {
  if (LanguageTranslator* current = registered_.get())
    return *current;
  // A function-local static, so the host's thread may safely be the first caller.
  static LanguageTranslator builtIn(LoadFontAssets());
  static const bool loaded = (builtIn.InitJson(), true);
  (void)loaded;
  if (registered_.RegisterFirst(&builtIn))
    return builtIn;
  return registered_.Required();
}

LanguageTranslator& LanguageTranslator::Create(std::vector<FontAsset> fonts) {
  Created().push_back(
      std::unique_ptr<LanguageTranslator>(new LanguageTranslator(std::move(fonts))));
  LanguageTranslator& made = *Created().back();
  if (LanguageTranslator* previous = registered_.Register(&made))
    previous->Destroy();
  made.InitJson();
  return made;
}

void LanguageTranslator::Destroy() {
  fonts.clear();
  json.Store(nullptr);
}

void LanguageTranslator::InitJson() {
  const std::optional<std::string> text = engine::LoadText("Language");
  Json table = text ? Json::parse(*text, nullptr, /*allow_exceptions=*/false) : Json();
  if (!table.is_object()) {
    // An empty table, so that every later lookup answers none without trying again.
    CustomLog::Log(text ? "Translation table \"Language\" is not a JSON object; texts are not "
                          "translated"
                        : "Translation table \"Language\" not found; texts are not translated",
                   LogType::warning);
    table = Json::object();
  }
  json.Store(std::make_shared<const Json>(std::move(table)));
}

std::optional<std::string> LanguageTranslator::TranslateToCurrentLanguage(const std::string& key) {
  std::shared_ptr<const Json> table = json.Load();
  if (!table) {
    InitJson();
    table = json.Load();
  }
  const auto entry = table->find(key);
  if (entry == table->end() || entry->empty())
    return std::nullopt;
  LanguageObject object = ReadLanguageObject(*entry);
  return languageKey.load() != 0 ? std::move(object.hi) : std::move(object.en);
}

std::optional<FontAsset> LanguageTranslator::GetTMP_FontAsset() const {
  const int key = languageKey.load();
  // The key is public and could hold any value; an unknown language keeps the font.
  if (key < 0 || static_cast<std::size_t>(key) >= fonts.size())
    return std::nullopt;
  return fonts[static_cast<std::size_t>(key)];
}

}  // namespace duomatch
