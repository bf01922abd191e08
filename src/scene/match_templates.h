#pragma once
// The match scene's templates: the piece, the plus-five marker, the pooled effects and
// the board, and the pool contents built from them. Each builder makes a fresh object
// tree in the scene from the scene settings.

#include <string_view>
#include <vector>

#include "board/level_data.h"
#include "engine/game_object.h"
#include "engine/object_template.h"
#include "items/object_pooler.h"
#include "scene/scene_settings.h"

namespace duomatch {

// Template names, which are also the pool keys.
inline constexpr std::string_view kItemTemplateName = "Item";
inline constexpr std::string_view kZipLineName = "Zip_Line";
inline constexpr std::string_view kZipLineHorizontalName = "Zip_Line_Horizontal";
inline constexpr std::string_view kLiquidExplosionWaterName = "LiquidExplosionWater";
inline constexpr std::string_view kShockwaveCandiesName = "ShockwaveCandies";
inline constexpr std::string_view kFireworkSplashMulticolorName = "FireworkSplashMulticolor";
inline constexpr std::string_view kSpecialCandyBurstName = "SpecialCandyBurst";
inline constexpr std::string_view kPlusFiveName = "PlusFive";
inline constexpr std::string_view kBoardName = "FieldBoard";

// A plain piece: root "Item" (inactive, layer "Item": ItemSimple, IColorComponent,
// CircleCollider2D) > "Sprite" (the colour's picture, the animator) > "Special" (the
// colour-0 overlay, hidden).
engine::GameObject& BuildItemTemplate(engine::Scene& scene, const SceneSettings& settings);
// A special piece of `kind` (ItemsTypes 1 to 8): the plain piece's tree, named and keyed
// by the kind's name, with the kind's mark ("Kind", over the colour's picture).
engine::GameObject& BuildSpecialItemTemplate(engine::Scene& scene, const SceneSettings& settings,
                                             ItemsTypes kind);
// The plus-five marker a piece may carry in time-limit play (inactive).
engine::GameObject& BuildPlusFiveTemplate(engine::Scene& scene, const SceneSettings& settings);
// An effect: root `name` (inactive, PooledEffect, the effect's picture) > "Splash" (the
// splash picture that takes the destroyed piece's colour).
engine::GameObject& BuildEffectTemplate(engine::Scene& scene, std::string_view name,
                                        std::string_view picture, const SceneSettings& settings);
// The board object: an active root carrying a FieldBoard, as the match controller
// instantiates it.
engine::GameObject& BuildBoardTemplate(engine::Scene& scene, const SceneSettings& settings);

// The same builders as named templates (the settings are copied into each; the plus-five
// marker keeps only its picture and size).
ObjectTemplate ItemTemplate(const SceneSettings& settings);
ObjectTemplate SpecialItemTemplate(const SceneSettings& settings, ItemsTypes kind);
ObjectTemplate PlusFiveTemplate(const SceneSettings& settings);
ObjectTemplate BoardTemplate(const SceneSettings& settings);

// The pool's template list: the plain piece, a piece of every special kind and every
// effect, with sizes and growth from the settings.
std::vector<ObjectPoolItem> MatchPoolContents(const SceneSettings& settings);
// A root object "ObjectPooler" carrying the pool, its copies made.
ObjectPooler& BuildPool(engine::Scene& scene, const SceneSettings& settings);

}  // namespace duomatch
