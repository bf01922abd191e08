#pragma once
// The pictures the scene names, drawn procedurally at any size.
//
// Names (sprites of SpriteRenderer and Image):
// - pieces: "piece_red", "piece_green", "piece_blue", "piece_yellow" (colours 0..3, each a
//   candy of its own shape with a highlight), "piece_placeholder" (colour 4: grey with a
//   dashed outline), "piece_red_glow" (the colour-0 overlay), "piece_random", "plus_five";
// - board: "Square", "Square_alt" (the chess picture), "Border" (a vertical edge bar; the
//   outline turns it to each side), layers "<SquareType>_<variant>" such as
//   "JellyBlock_1" or "SolidBlock_2", "teleport", "teleport_entrance", "teleport_exit";
// - effects: "effect_zip_line", "effect_liquid_splash", "effect_shockwave",
//   "effect_firework", "effect_special_burst";
// - HUD: "timer_bar_blue", "timer_bar_purple", "timer_glow", "panel", "panel_light",
//   "button", the missed-turn marks "skip_dot_blue", "skip_dot_purple", "skip_dot_red",
//   "skip_skull_blue", "skip_skull_purple", "profile_placeholder" and "profile_default",
//   "hud_top_panel", "hud_bottom_panel", "prize_panel", "exit_dialog", "icon_info",
//   "nudge_tutorial", "nudge_wrong_move", "nudge_game_over_en", "nudge_game_over_hi"
//   (banners with an emblem; the words are the labels' to show), "switch_track",
//   "switch_knob", "score_bubble", "effect_trail", "coin", "circle", "rounded_rect",
//   "star".
// Pictures are white-balanced for tinting: the tint multiplies them.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "render/pixmap.h"

namespace duomatch::render {

bool IsKnownPicture(std::string_view name);

// The picture at width x height pixels (each at least 1); nothing for an unknown name.
std::optional<Pixmap> PaintPicture(std::string_view name, int width, int height);

// Every fixed name above, and each layer type with variant 1.
std::vector<std::string> KnownPictureNames();

}  // namespace duomatch::render
