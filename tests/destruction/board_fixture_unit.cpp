// The board tests' fixture (level texts, the board scene, the test host), built into this
// suite as well, so that every board-level test reads levels the same way.
#include "board/board_fixture.cpp"
