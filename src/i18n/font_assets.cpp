/*
 * Joins the two lists of the font resource: an entry of "languages" names a font, and the entry of
 * "fonts" with that name supplies the path and fallback. LoadFontAssets fetches the text,
 * ReadFontAssets parses it and walks the languages in order, and FindFont does the lookup for
 * each.
 */
#include "i18n/font_assets.h"

#include <nlohmann/json.hpp>

#include "engine/custom_log.h"
#include "engine/resources.h"

namespace duomatch {

namespace {

using Json = nlohmann::json;

std::string StringField(const Json& object, const char* key) {
  const auto it = object.find(key);
  return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// The first of several entries with the same name wins. An empty name is refused up front, because
// StringField also gives "" for an entry without a name and the two would match.
std::optional<FontAsset> FindFont(const Json& fonts, const std::string& name) {
  if (name.empty() || !fonts.is_array())
    return std::nullopt;
  for (const Json& entry : fonts) {
    if (entry.is_object() && StringField(entry, "name") == name)
      return FontAsset{.name = name,
                       .path = StringField(entry, "path"),
                       .fallback = StringField(entry, "fallback")};
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::vector<FontAsset>> ReadFontAssets(std::string_view text) {
  const Json root = Json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (!root.is_object())
    return std::nullopt;
  const auto languages = root.find("languages");
  const auto fonts = root.find("fonts");
  // "fonts" only has to be present here. If it is not an array, FindFont finds nothing and the
  // result is an empty list, not none, so LoadFontAssets logs no warning.
  if (languages == root.end() || !languages->is_array() || fonts == root.end())
    return std::nullopt;
  std::vector<FontAsset> out;
  for (const Json& language : *languages) {
    // The position is the language key, so a gap would shift every later language.
    std::optional<FontAsset> font =
        language.is_object() ? FindFont(*fonts, StringField(language, "font")) : std::nullopt;
    // With three languages of which the second names an undescribed font, the result holds the
    // first font only.
    if (!font)
      break;
    out.push_back(std::move(*font));
  }
  return out;
}

std::vector<FontAsset> LoadFontAssets() {
  const std::optional<std::string> text = engine::LoadText("fonts");
  std::optional<std::vector<FontAsset>> fonts =
      text ? ReadFontAssets(*text) : std::optional<std::vector<FontAsset>>();
  if (!fonts) {
    CustomLog::Log("Fonts not loaded: the resource \"fonts\" is missing or unreadable",
                   LogType::warning);
    return {};
  }
  return std::move(*fonts);
}

}  // namespace duomatch
