#pragma once
// `duomatch level FILE --scan`: one board scan of the level's board as built, before the
// start-up clean-up, printed as {"records":[...],"notifications":[...]} on one line.
// Inline, so that whatever compiles the level command needs nothing else of the tools.

#include <nlohmann/json.hpp>
#include <ostream>

#include "items/combine_manager.h"
#include "items/combine_scan_report.h"

namespace duomatch::tools {

// Scans `board` once (the turn loop's scan, announcing) and prints the returned records,
// then every announced match in the order raised, each as
// {"items":[square numbers],"hCount":I,"vCount":I,"color":I}.
inline void PrintLevelScan(FieldBoard& board, std::ostream& out) {
  CombineManager manager;
  out << ToJson(ScanWithReport(manager, board)).dump() << '\n';
}

}  // namespace duomatch::tools
