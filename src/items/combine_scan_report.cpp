/*
 * Turns one board scan into plain values that can be compared or printed. ScanWithReport listens
 * for announced matches while GetCombines runs, then passes the returned records through the same
 * Summarize, so both lists have one form. The ToJson overloads nest those summaries into a single
 * object.
 */
#include "items/combine_scan_report.h"

#include <nlohmann/json.hpp>

#include "board/field_board.h"
#include "board/square.h"
#include "engine/event.h"
#include "items/combine_manager.h"
#include "items/item.h"
#include "items/item_events.h"

namespace duomatch {

CombineSummary Summarize(const Combine& combine, std::int32_t maxCols) {
  CombineSummary summary{{}, combine.hCount, combine.vCount, combine.color};
  summary.items.reserve(combine.items.size());
  for (const Item* piece : combine.items) {
    const Square* square = piece != nullptr ? piece->square : nullptr;
    // Squares are numbered row by row: with 9 columns, column 3 of row 2 gives 3 + 9 * 2 = 21. The
    // -1 keeps later entries aligned with their pieces.
    summary.items.push_back(square != nullptr ? square->col + maxCols * square->row : -1);
  }
  return summary;
}

ScanReport ScanWithReport(CombineManager& manager, FieldBoard& field) {
  ScanReport report;
  const std::int32_t cols = field.maxCols();
  // An announced match is transient: it is written down as raised.
  engine::ScopedSubscription listening(ItemEvents::OnCombineFound,
                                       [&report, cols](const Combine& combine) {
                                         // Summarized during the call, so the report keeps no
                                         // pointer to the match.
                                         report.notifications.push_back(Summarize(combine, cols));
                                       });
  const std::vector<Combine*>* allFoundCombines = nullptr;
  for (const CombinePtr& record :
       manager.GetCombines(field, allFoundCombines, ItemsTypes::NONE, true)) {
    report.records.push_back(Summarize(*record, cols));
  }
  return report;
}

nlohmann::ordered_json ToJson(const CombineSummary& summary) {
  return nlohmann::ordered_json{{"items", summary.items},
                                {"hCount", summary.hCount},
                                {"vCount", summary.vCount},
                                {"color", summary.color}};
}

nlohmann::ordered_json ToJson(const ScanReport& report) {
  // Made an array explicitly: a default json value is null, so an empty list would print null
  // instead of [].
  nlohmann::ordered_json records = nlohmann::ordered_json::array();
  for (const CombineSummary& summary : report.records) {
    records.push_back(ToJson(summary));
  }
  nlohmann::ordered_json notifications = nlohmann::ordered_json::array();
  for (const CombineSummary& summary : report.notifications) {
    notifications.push_back(ToJson(summary));
  }
  return nlohmann::ordered_json{{"records", std::move(records)},
                                {"notifications", std::move(notifications)}};
}

}  // namespace duomatch
