/*
 * Builds the match's object trees from the scene settings and wraps them as named templates for
 * later instantiation. The Build functions create a tree in the scene at once; the Template
 * functions return a closure that calls them later with captured copies of the values they need.
 * MatchPoolContents pairs the piece and effect templates with their sizes, and BuildPool hands
 * that list to the pooler. Pieces and effects start inactive, while the board starts active.
 */
#include "scene/match_templates.h"

#include <stdexcept>
#include <string>

#include "board/field_board.h"
#include "engine/animator.h"
#include "engine/physics2d.h"
#include "engine/scene.h"
#include "engine/sprite_renderer.h"
#include "items/color_component.h"
#include "items/item.h"
#include "items/item_piece_actions.h"
#include "scene/pooled_effect.h"

namespace duomatch {

namespace {

engine::SpriteRenderer& AddPicture(engine::GameObject& object, std::string picture,
                                   engine::Vec2 size, int order) {
  auto& renderer = object.AddComponent<engine::SpriteRenderer>();
  renderer.sprite = std::move(picture);
  renderer.size = size;
  renderer.sortingOrder = order;
  return renderer;
}

// Copies the settings into the template, so that it outlives the caller's settings.
template <class Builder>
ObjectTemplate Named(std::string_view name, const SceneSettings& settings, Builder builder) {
  return ObjectTemplate{
      std::string(name),
      [ settings, builder ](engine::Scene & scene) -> auto& {return builder(scene, settings);
}
};  // namespace
}  // namespace duomatch

// The closure owns its strings: capturing the string_view itself would leave it dangling if the
// caller's text ended before the template was used.
ObjectTemplate EffectTemplate(std::string_view name, std::string picture,
                              const SceneSettings& settings) {
  return ObjectTemplate{std::string(name),
                        [name = std::string(name), picture = std::move(picture),
                         settings](engine::Scene& scene) -> engine::GameObject& {
                          return BuildEffectTemplate(scene, name, picture, settings);
                        }};
}

ObjectPoolItem PoolEntry(ObjectTemplate tmpl, PoolSize size) {
  // The name has to be copied before the template is moved from in the next statement; read
  // afterwards, it could be empty and the pool key lost.
  std::string group = tmpl.name;
  return ObjectPoolItem{.objectToPool = std::move(tmpl),
                        .poolName = std::move(group),
                        .amountToPool = size.amount,
                        .shouldExpand = size.shouldExpand};
}

}  // namespace

namespace {

// The marker is half a piece picture in each direction: 1.2 x 1.2 for the default 2.4 x 2.4.
engine::GameObject& BuildPlusFive(engine::Scene& scene, const std::string& picture,
                                  engine::Vec2 pieceSize) {
  engine::GameObject& root = scene.CreateObject(std::string(kPlusFiveName));
  root.SetActive(false);
  AddPicture(root, picture, pieceSize * 0.5f, 0);
  return root;
}

}  // namespace

// Special pieces are built on top of this tree, so a change here reaches them too. In particular,
// "Sprite" must stay the root's first child.
engine::GameObject& BuildItemTemplate(engine::Scene& scene, const SceneSettings& settings) {
  const PiecePictures& pictures = settings.piecePictures;
  engine::GameObject& root = scene.CreateObject(std::string(kItemTemplateName));
  root.SetActive(false);
  root.layer = "Item";

  engine::GameObject& sprite = scene.CreateObject("Sprite", &root);
  engine::SpriteRenderer& picture =
      AddPicture(sprite, pictures.colors[0], settings.pieceSpriteSize, 0);
  sprite.AddComponent<engine::Animator>();

  engine::GameObject& overlayObject = scene.CreateObject("Special", &sprite);
  engine::SpriteRenderer& overlay =
      AddPicture(overlayObject, pictures.colorZeroOverlay, settings.pieceSpriteSize, 1);
  overlayObject.SetActive(false);

  auto& piece = root.AddComponent<ItemSimple>();
  piece.Combinable = settings.pieceCombinable;
  piece.CombinableWithBonus = settings.pieceCombinableWithBonus;
  piece.ActivateByExplosion = settings.pieceActivateByExplosion;
  piece.currentType = ItemsTypes::NONE;
  piece.SpawnAmount.SpawnAmount = settings.plusFiveSpawnAmount;
  piece.plusTime = PlusFiveTemplate(settings);

  auto& colour = root.AddComponent<IColorComponent>();
  // There is one level entry holding all five pictures in colour order, the placeholder last, so
  // the position in the list is the colour number.
  colour.Sprites = {
      SpritePerLevel{.level = 1, .Sprites = {pictures.colors.begin(), pictures.colors.end()}}};
  colour.randomEditorSprite = pictures.editorRandom;
  // These refer to the renderers of this very tree, so each built piece has its own picture and
  // overlay.
  colour.directSpriteRenderer = &picture;
  colour.special = &overlay;

  // The default radius of 1.2 is half the 2.4 picture, so the touch circle just spans the
  // picture's width. Change the two settings together.
  root.AddComponent<engine::CircleCollider2D>().radius = settings.pieceColliderRadius;
  return root;
}

engine::GameObject& BuildSpecialItemTemplate(engine::Scene& scene, const SceneSettings& settings,
                                             ItemsTypes kind) {
  const auto index = static_cast<std::size_t>(kind);
  // Kinds count from 1 and marks from 0: kind 8 uses kindMarks[7] and kind 9 is refused. A
  // negative kind turns into a huge index and is refused as well. The check runs before any object
  // is created, so a throw leaves nothing behind in the scene.
  if (kind == ItemsTypes::NONE || index > settings.piecePictures.kindMarks.size())
    throw std::invalid_argument("no special piece template for kind " + std::to_string(index));
  engine::GameObject& root = BuildItemTemplate(scene, settings);
  root.SetName(std::string(ItemsTypeName(kind)));
  root.GetComponent<ItemSimple>()->currentType = kind;
  // Child 0 is the "Sprite" object that BuildItemTemplate creates first; a child added before it
  // there would receive the mark instead.
  engine::GameObject& sprite = root.transform().GetChild(0)->gameObject();
  engine::GameObject& mark = scene.CreateObject("Kind", &sprite);
  // At the default size the mark is 1.44 wide on a 2.4 piece. Order 2 puts it above the picture
  // (0) and the colour overlay (1).
  AddPicture(mark, settings.piecePictures.kindMarks[index - 1], settings.pieceSpriteSize * 0.6f, 2);
  // Both striped kinds have the same picture by default, so the quarter turn about z is what tells
  // them apart.
  if (kind == ItemsTypes::VERTICAL_STRIPED)
    mark.transform().localEulerAngles = {0.0f, 0.0f, 90.0f};
  return root;
}

engine::GameObject& BuildPlusFiveTemplate(engine::Scene& scene, const SceneSettings& settings) {
  return BuildPlusFive(scene, settings.piecePictures.plusFive, settings.pieceSpriteSize);
}

// Orders 10 and 11 draw the effect over the pieces, whose layers use 0 to 2, with the splash on
// top of the effect's own picture.
engine::GameObject& BuildEffectTemplate(engine::Scene& scene, std::string_view name,
                                        std::string_view picture, const SceneSettings& settings) {
  engine::GameObject& root = scene.CreateObject(std::string(name));
  // Deactivated before PooledEffect is added, because its OnEnable starts the return timer, which
  // should run from the moment the effect is shown.
  root.SetActive(false);
  AddPicture(root, std::string(picture), engine::Vec2::One(), 10);
  root.AddComponent<PooledEffect>(settings.effectLifetime);
  engine::GameObject& splash = scene.CreateObject("Splash", &root);
  AddPicture(splash, settings.effectPictures.liquidSplash, engine::Vec2::One(), 11);
  return root;
}

// The settings go unused, but the parameter stays so that the function fits Named, which calls its
// builder with a scene and settings.
engine::GameObject& BuildBoardTemplate(engine::Scene& scene, const SceneSettings& /*settings*/) {
  engine::GameObject& root = scene.CreateObject(std::string(kBoardName));
  // The pieces' falls and destructions run while the board lives.
  root.AddComponent<ItemPieceActionsInstaller>();
  root.AddComponent<FieldBoard>();
  return root;
}

ObjectTemplate ItemTemplate(const SceneSettings& settings) {
  return Named(kItemTemplateName, settings, BuildItemTemplate);
}

// The range check on `kind` runs when the template is built, not when it is made here.
ObjectTemplate SpecialItemTemplate(const SceneSettings& settings, ItemsTypes kind) {
  return ObjectTemplate{std::string(ItemsTypeName(kind)),
                        [settings, kind](engine::Scene& scene) -> engine::GameObject& {
                          return BuildSpecialItemTemplate(scene, settings, kind);
                        }};
}

ObjectTemplate PlusFiveTemplate(const SceneSettings& settings) {
  // Every piece carries one: it keeps the two values it builds from, not a copy of all
  // the settings (which made up a large part of the start-up and of its tear-down).
  return ObjectTemplate{
      std::string(kPlusFiveName),
      [picture = settings.piecePictures.plusFive,
       size = settings.pieceSpriteSize](engine::Scene& scene) -> engine::GameObject& {
        return BuildPlusFive(scene, picture, size);
      }};
}

ObjectTemplate BoardTemplate(const SceneSettings& settings) {
  return Named(kBoardName, settings, BuildBoardTemplate);
}

std::vector<ObjectPoolItem> MatchPoolContents(const SceneSettings& settings) {
  const EffectPictures& pictures = settings.effectPictures;
  std::vector<ObjectPoolItem> items;
  items.push_back(PoolEntry(ItemTemplate(settings), settings.pieces));
  // Levels may place a piece of any kind; the pool key is the kind's name.
  for (std::int32_t kind = 1; kind < kItemsTypesCount; ++kind) {
    items.push_back(PoolEntry(SpecialItemTemplate(settings, static_cast<ItemsTypes>(kind)),
                              settings.specialPieces));
  }
  items.push_back(
      PoolEntry(EffectTemplate(kZipLineName, pictures.zipLine, settings), settings.zipLine));
  // The same picture as the entry above but under its own key, so the two directions have separate
  // copies and sizes.
  items.push_back(PoolEntry(EffectTemplate(kZipLineHorizontalName, pictures.zipLine, settings),
                            settings.zipLineHorizontal));
  items.push_back(
      PoolEntry(EffectTemplate(kLiquidExplosionWaterName, pictures.liquidSplash, settings),
                settings.liquidExplosionWater));
  items.push_back(PoolEntry(EffectTemplate(kShockwaveCandiesName, pictures.shockwave, settings),
                            settings.shockwaveCandies));
  items.push_back(
      PoolEntry(EffectTemplate(kFireworkSplashMulticolorName, pictures.firework, settings),
                settings.fireworkSplashMulticolor));
  items.push_back(PoolEntry(EffectTemplate(kSpecialCandyBurstName, pictures.specialBurst, settings),
                            settings.specialCandyBurst));
  return items;
}

ObjectPooler& BuildPool(engine::Scene& scene, const SceneSettings& settings) {
  engine::GameObject& holder = scene.CreateObject("ObjectPooler");
  return holder.AddComponent<ObjectPooler>(MatchPoolContents(settings));
}

}  // namespace duomatch
