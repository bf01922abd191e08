/*
 * Logs one warning that names a list cut short, with its real length and the number of entries
 * kept.
 */
#include "host/event_bounds.h"

#include "engine/custom_log.h"
#include "engine/text_format.h"

namespace duomatch {

void WarnEntriesCut(std::string_view what, std::size_t count, std::size_t limit) {
  CustomLog::Log(engine::Format("{0} holds {1} entries; only the first {2} are used",
                                std::string(what), count, limit),
                 LogType::warning);
}

}  // namespace duomatch
