#pragma once
// `duomatch level FILE --scan`: one board scan of the level's board as built, before the
// start-up clean-up, printed as {"records":[...],"notifications":[...]} on one line.

#include <iosfwd>

namespace duomatch {
class FieldBoard;
}  // namespace duomatch

namespace duomatch::tools {

// Scans `board` once (the turn loop's scan, announcing) and prints the returned records,
// then every announced match in the order raised, each as
// {"items":[square numbers],"hCount":I,"vCount":I,"color":I}.
void PrintLevelScan(FieldBoard& board, std::ostream& out);

}  // namespace duomatch::tools
