/*
 * Turns JSON text into character table records. ReadLanguageJson parses the text and passes each
 * element of the "Hindi" array to ReadCharacter, which fills one record through the three typed
 * readers. Those write to their output only on a type match, so a caller's defaults survive.
 */
#include "i18n/devanagari_fixup.h"

#include <nlohmann/json.hpp>

namespace duomatch {

namespace {

using Json = nlohmann::json;

void ReadString(const Json& object, const char* key, std::string& out) {
  const auto it = object.find(key);
  if (it != object.end() && it->is_string())
    out = it->get<std::string>();
}

void ReadBool(const Json& object, const char* key, bool& out) {
  const auto it = object.find(key);
  if (it != object.end() && it->is_boolean())
    out = it->get<bool>();
}

void ReadStrings(const Json& object, const char* key, std::vector<std::string>& out) {
  const auto it = object.find(key);
  if (it == object.end() || !it->is_array())
    return;
  // A non-string element is stored as an empty string, not skipped, so positions match the array:
  // ["a", 5, "b"] gives "a", "", "b".
  for (const Json& element : *it)
    out.push_back(element.is_string() ? element.get<std::string>() : std::string());
}

CharacterAttributesHindi ReadCharacter(const Json& object) {
  CharacterAttributesHindi out;
  // An entry such as 7 still yields a record of defaults, so the table keeps one record per array
  // element.
  if (!object.is_object())
    return out;
  ReadString(object, "Character", out.Character);
  ReadBool(object, "Append", out.Append);
  ReadBool(object, "AppendBefore", out.AppendBefore);
  ReadBool(object, "AppendFirst", out.AppendFirst);
  ReadBool(object, "AppendStart", out.AppendStart);
  ReadStrings(object, "CharacterCombinations", out.CharacterCombinations);
  ReadString(object, "CharacterHexValue", out.CharacterHexValue);
  ReadString(object, "CharacterHexValue2", out.CharacterHexValue2);
  return out;
}

}  // namespace

std::optional<LanguageJson> ReadLanguageJson(std::string_view text) {
  // With exceptions off, malformed text gives a discarded value, which is not an object either, so
  // one check covers both cases.
  const Json root = Json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (!root.is_object())
    return std::nullopt;
  LanguageJson out;
  const auto hindi = root.find("Hindi");
  if (hindi != root.end() && hindi->is_array()) {
    for (const Json& entry : *hindi)
      out.Hindi.push_back(ReadCharacter(entry));
  }
  return out;
}

}  // namespace duomatch
