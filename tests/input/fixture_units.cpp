// The event and swap fixtures, built into this suite as well.
#include "events/event_fixture.cpp"
#include "swap/swap_fixture.cpp"
