#pragma once
// The module's observable state as the scriptable host prints it.

#include <nlohmann/json.hpp>

#include <optional>

#include "engine/math.h"
#include "engine/sound.h"
#include "engine/vibration.h"
#include "module/module_impl.h"

namespace duomatch::tools {

// Ports the host observes for the report; each may be absent.
struct Observations {
  const engine::RecordingSoundPlayer* sounds = nullptr;
  const engine::CountingVibrator* vibrations = nullptr;
};

nlohmann::ordered_json StateReport(Module::Impl& module, const Observations& observed = {});

// The match is idle: no cascade loop, no falling or destroyed piece, no swap, no event
// waiting in the queue, the FIFO, or running, and, once a board is built, the match view
// entered and the camera settled on it.
bool IsIdle(Module::Impl& module);

// Screen points (engine pixels, y up) from the centre of the piece on `square` to 0.6 of
// a square in `direction`; nothing when there is no such piece or camera.
struct DragPath {
  engine::Vec2 from;
  engine::Vec2 to;
};
std::optional<DragPath> PieceDragPath(Module::Impl& module, std::int64_t square,
                                      engine::Vec2 direction);

}  // namespace duomatch::tools
