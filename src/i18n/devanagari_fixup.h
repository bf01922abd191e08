#pragma once
// The Devanagari shaping fix-up of a label, and the records of its character table.
//
// Devanagari needs shaping: conjuncts, vowel signs drawn before their consonant, reph.
// The module only marks a label with DevanagariFixup; the renderer shapes the text of a
// marked label through HarfBuzz with the label's font. The character table records are
// plain data for a table-driven fix-up; nothing in the module reads a table.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/component.h"

namespace duomatch {

struct CharacterAttributesHindi {
  std::string Character{};
  bool Append = false;
  bool AppendBefore = false;
  bool AppendFirst = false;
  bool AppendStart = false;
  std::vector<std::string> CharacterCombinations{};
  std::string CharacterHexValue{};
  std::string CharacterHexValue2{};
  bool operator==(const CharacterAttributesHindi&) const = default;
};

struct LanguageJson {
  std::vector<CharacterAttributesHindi> Hindi{};
  bool operator==(const LanguageJson&) const = default;
};

// Reads a character table by field name: the text must be one JSON object; an absent key
// or a value of the wrong type keeps the field's default, and an array element of the
// wrong type becomes a default element.
std::optional<LanguageJson> ReadLanguageJson(std::string_view text);

// Marker: the label on this object shows Devanagari text that the renderer must shape.
class DevanagariFixup final : public engine::Component {};

}  // namespace duomatch
