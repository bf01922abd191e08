/*
 * Runs one reported scan of the board with a fresh CombineManager and writes it as one JSON line.
 */
#include "level_scan.h"

#include <nlohmann/json.hpp>
#include <ostream>

#include "items/combine_manager.h"
#include "items/combine_scan_report.h"

namespace duomatch::tools {

void PrintLevelScan(FieldBoard& board, std::ostream& out) {
  CombineManager manager;
  out << ToJson(ScanWithReport(manager, board)).dump() << '\n';
}

}  // namespace duomatch::tools
