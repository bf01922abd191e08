#pragma once
// The module's observable state as the scriptable host prints it.

#include <nlohmann/json.hpp>

#include "host/module_impl.h"

namespace duomatch::tools {

nlohmann::ordered_json StateReport(Module::Impl& module);

}  // namespace duomatch::tools
