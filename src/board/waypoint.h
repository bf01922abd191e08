#pragma once
// One point of a falling piece's path: a world position and the square it belongs to.

#include "engine/math.h"

namespace duomatch {

class Square;

struct Waypoint {
  Waypoint(engine::Vec3 position, Square* waypointSquare);

  engine::Vec3 destPosition;
  Square* square = nullptr;
  // The square is a teleport exit: the piece is taken through instead of moving there.
  bool instant = false;
};

}  // namespace duomatch
