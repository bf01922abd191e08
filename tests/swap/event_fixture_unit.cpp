// The event tests' fixture (the match scene, table info and turn events through the
// host), built into this suite as well.
#include "events/event_fixture.cpp"
