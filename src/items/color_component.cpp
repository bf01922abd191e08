#include "items/color_component.h"

#include <algorithm>
#include <stdexcept>

#include "board/board_piece.h"
#include "board/color_generator.h"
#include "engine/game_object.h"
#include "engine/sprite_renderer.h"

namespace duomatch {

std::int32_t ObjectHashColor(const engine::Object& object) {
  // Instance ids count up from 1; lifting them above every colour digit keeps them
  // distinct from each other and from colours 0 to 4.
  constexpr std::uint32_t kBase = 0x10000000u;
  return static_cast<std::int32_t>(kBase |
                                   (static_cast<std::uint32_t>(object.instanceId()) & (kBase - 1)));
}

void IColorComponent::Awake() {
  itemComponent = gameObject().GetComponent<BoardPiece>();
  spriteRenderer = gameObject().GetComponentInChildren<engine::SpriteRenderer>(true);
  iColorableComponents = gameObject().GetComponentsInChildren<IColorComponent>(true);
  iColorChangables = gameObject().GetComponentsInChildren<IColorChangable>(true);
}

void IColorComponent::OnEnable() {
  // A piece waiting for the server's colour must not match with the colour it had in its
  // last use.
  if (itemComponent != nullptr && !itemComponent->Combinable)
    StoreColor(ObjectHashColor(gameObject()));
}

void IColorComponent::SetColor(std::int32_t c) {
  if (c < 0)
    return;
  // Only a colour bomb keeps its stored colour; a component on a part of a piece stores.
  const bool colourBomb =
      itemComponent != nullptr && itemComponent->currentType == ItemsTypes::MULTICOLOR;
  if (!colourBomb)
    StoreColor(c);
  if (directSpriteRenderer == nullptr)
    directSpriteRenderer = spriteRenderer;
  if (directSpriteRenderer != nullptr) {
    const std::vector<std::string>& pictures = GetSprites(1);
    if (static_cast<std::size_t>(c) >= pictures.size()) {
      throw std::out_of_range("colour " + std::to_string(c) + " has no picture (" +
                              std::to_string(pictures.size()) + " pictures)");
    }
    directSpriteRenderer->sprite = pictures[static_cast<std::size_t>(c)];
  }
  for (IColorChangable* listener : iColorChangables)
    listener->OnColorChanged(c);
  if (special != nullptr)
    special->gameObject().SetActive(c == 0);
}

const std::vector<std::string>& IColorComponent::GetSprites(std::int32_t level) const {
  if (Sprites.empty())
    throw std::logic_error("colour component without pictures");
  if (level == 0)
    level = 1;
  const auto it = std::find_if(Sprites.begin(), Sprites.end(),
                               [level](const SpritePerLevel& e) { return e.level == level; });
  return it != Sprites.end() ? it->Sprites : Sprites.front().Sprites;
}

std::string IColorComponent::GetSprite(std::int32_t level, std::int32_t c) const {
  const std::vector<std::string>& pictures = GetSprites(level);
  if (c >= 0 && static_cast<std::size_t>(c) < pictures.size()) {
    return pictures[static_cast<std::size_t>(c)];
  }
  return pictures.empty() ? std::string() : pictures.front();
}

const std::vector<std::string>& IColorComponent::GetSpritesOrAdd(std::int32_t level) {
  const bool present = std::any_of(Sprites.begin(), Sprites.end(),
                                   [level](const SpritePerLevel& e) { return e.level == level; });
  if (!present) {
    SpritePerLevel added{level,
                         Sprites.empty() ? std::vector<std::string>{} : Sprites.front().Sprites};
    Sprites.push_back(std::move(added));
  }
  return GetSprites(level);
}

void IColorComponent::RandomizeColor() {
  const Square* square = itemComponent != nullptr ? itemComponent->square : nullptr;
  StoreColor(ColorGenerator::GenColor(square, 6, -1, false));
  SetColor(color);
  for (IColorComponent* other : iColorableComponents) {
    // This component is in the list too; it has its colour already.
    if (other != this)
      other->SetColor(color);
  }
}

void IColorComponent::StoreColor(std::int32_t c) {
  color = c;
  if (colorOf != nullptr) {
    colorOf->scanColor = c;
    colorOf->WakeUpdate();  // its colour copy follows at its next Update
  }
}

void IColorComponent::ChangeBaseColor(engine::Color tint) {
  if (special != nullptr)
    special->color = tint;
}

}  // namespace duomatch
