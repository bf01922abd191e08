#pragma once
// The touch input's scene object: a root "InputReceiver" reading the pointer and the
// back key once per frame.

#include "engine/scene.h"

namespace duomatch {

namespace engine {
class Canvas;
}

class InputReceiver;

// Builds the "InputReceiver" root object. `exitCanvas` is the exit dialog's canvas
// (touches are ignored while it is enabled); nullptr while the scene has no exit dialog.
InputReceiver& BuildInputReceiver(engine::Scene& scene, engine::Canvas* exitCanvas = nullptr);

}  // namespace duomatch
