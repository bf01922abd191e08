#pragma once
// Seeded random levels in the module's level JSON (a BoardData wrapper): grids of 3 x 3
// to 12 x 12 with holes, square layers in both description forms, wires, undestroyable
// and big blocks, teleports (now and then one whose target lies outside the grid), all
// four fall directions, entry squares anywhere (or none), special pieces, and initial
// colours without a run of three. The same seed always gives the same level.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace duomatch::levelgen {

inline constexpr int kMinSide = 3;
inline constexpr int kMaxSide = 12;

struct GridSize {
  int cols = 0;
  int rows = 0;
};

struct GenerateOptions {
  // A fixed grid; otherwise both sides are drawn from kMinSide to maxSide.
  std::optional<GridSize> size;
  int maxSide = kMaxSide;
};

struct GeneratedLevel {
  std::uint64_t seed = 0;
  int cols = 0;
  int rows = 0;
  // {"levelData":{...}}: what table info's boardInfo carries.
  nlohmann::ordered_json boardData;
  // Per square in square-number order: the initial colour of the piece standing there,
  // or -1 for a hole or a square whose top layer lets no piece in.
  std::vector<int> colours;
  // Short names of what the level holds ("holes", "wire", "teleport-out", ...), for
  // grouping failures by the features of their levels.
  std::vector<std::string> features;

  std::string Json() const { return boardData.dump(); }
  bool Has(const std::string& feature) const;
};

GeneratedLevel GenerateLevel(std::uint64_t seed, const GenerateOptions& options = {});

// "7x5": cols x rows, each kMinSide to kMaxSide; nothing when the text is not such a size.
std::optional<GridSize> ParseGridSize(const std::string& text);

}  // namespace duomatch::levelgen
