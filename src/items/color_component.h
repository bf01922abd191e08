#pragma once
// The colour of a piece, held and shown: a component on the piece's object. Colours 0 to
// 3 are the piece colours, kPlaceholderColor (board_piece.h) the colour of a piece
// waiting for the server's colour. Pictures are chosen by colour from a per-level list.

#include <cstdint>
#include <string>
#include <vector>

#include "board/board_piece.h"
#include "engine/component.h"
#include "engine/math.h"
#include "engine/object.h"

namespace duomatch {

namespace engine {
class SpriteRenderer;
}  // namespace engine

// A stand-in for an object's hash as a colour: distinct per object and never a real or
// placeholder colour, so a piece holding it cannot match anything.
std::int32_t ObjectHashColor(const engine::Object& object);

// Components that want to hear of colour changes of their piece's colour component.
class IColorChangable {
 public:
  virtual ~IColorChangable() = default;
  virtual void OnColorChanged(std::int32_t color) = 0;
};

// The pictures of one level, indexed by colour (pictures are names).
struct SpritePerLevel {
  std::int32_t level = 1;
  std::vector<std::string> Sprites;
};

class IColorComponent : public engine::Component {
 public:
  std::int32_t color = 0;
  // Template entries; every piece template carries at least one.
  std::vector<SpritePerLevel> Sprites;
  std::string randomEditorSprite;
  // Shows the colour's picture; the first sprite renderer under the piece when unset.
  engine::SpriteRenderer* directSpriteRenderer = nullptr;
  // Overlay shown only while the colour is 0. It sits on its own object, shown and hidden
  // through that object, so that enabling a piece's renderers does not reveal it.
  engine::SpriteRenderer* special = nullptr;
  bool RandomColorOnAwake = true;
  // The piece the component colours; nullptr on a part without one.
  BoardPiece* itemComponent = nullptr;
  // Colour components on the piece and its children, recoloured with RandomizeColor.
  std::vector<IColorComponent*> iColorableComponents;
  engine::SpriteRenderer* spriteRenderer = nullptr;
  // Told of every colour change (the piece itself is one).
  std::vector<IColorChangable*> iColorChangables;
  // The piece whose colour this component holds (set by the piece), told of every
  // colour stored.
  BoardPiece* colorOf = nullptr;

  // Stores and shows colour `c`; a negative `c` changes nothing. A colour bomb keeps its
  // stored colour but shows the picture. Throws std::out_of_range, after storing, when
  // `c` has no picture.
  void SetColor(std::int32_t c);
  // The pictures of `level` (0 counts as 1), else of the first entry. Throws
  // std::logic_error when the list is empty.
  const std::vector<std::string>& GetSprites(std::int32_t level) const;
  // Picture `c` of `level`, else its first picture, else "" (none).
  std::string GetSprite(std::int32_t level, std::int32_t c) const;
  // Adds an entry for `level` holding a copy of the first entry's pictures when there is
  // none, then GetSprites(level).
  const std::vector<std::string>& GetSpritesOrAdd(std::int32_t level);
  // A random colour for the piece's square, applied here and to iColorableComponents.
  void RandomizeColor();
  // Tints the colour-0 overlay.
  void ChangeBaseColor(engine::Color tint);
  // Stores `c` as the colour, for the piece too.
  void StoreColor(std::int32_t c);

 protected:
  void Awake() override;
  void OnEnable() override;
};

}  // namespace duomatch
