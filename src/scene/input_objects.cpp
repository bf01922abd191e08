/*
 * Creates one root object with an InputReceiver and stores the caller's exit canvas pointer, null
 * included, in it unchanged.
 */
#include "scene/input_objects.h"

#include "engine/canvas.h"
#include "input/input_receiver.h"

namespace duomatch {

InputReceiver& BuildInputReceiver(engine::Scene& scene, engine::Canvas* exitCanvas) {
  engine::GameObject& object = scene.CreateObject("InputReceiver");
  InputReceiver& receiver = object.AddComponent<InputReceiver>();
  receiver.exit_canvas = exitCanvas;
  return receiver;
}

}  // namespace duomatch
