#pragma once
// One board scan written down: the records it returned and every match it announced, as
// square numbers and counts. The scan tool prints it; the match tests compare with it.

#include <cstdint>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "items/combine.h"

namespace duomatch {

class CombineManager;
class FieldBoard;

struct CombineSummary {
  // Square numbers of the pieces in the record's order; -1 for a piece without a square.
  std::vector<std::int32_t> items;
  std::int32_t hCount = 0;
  std::int32_t vCount = 0;
  std::int32_t color = 0;
  friend bool operator==(const CombineSummary&, const CombineSummary&) = default;
};

struct ScanReport {
  std::vector<CombineSummary> records;
  std::vector<CombineSummary> notifications;
  friend bool operator==(const ScanReport&, const ScanReport&) = default;
};

CombineSummary Summarize(const Combine& combine, std::int32_t maxCols);

// Runs GetCombines(field, all, NONE, true) once and records its result and its
// announcements, in the order raised.
ScanReport ScanWithReport(CombineManager& manager, FieldBoard& field);

// {"items":[...],"hCount":I,"vCount":I,"color":I}, keys in that order.
nlohmann::ordered_json ToJson(const CombineSummary& summary);
// {"records":[...],"notifications":[...]}, keys in that order.
nlohmann::ordered_json ToJson(const ScanReport& report);

}  // namespace duomatch
