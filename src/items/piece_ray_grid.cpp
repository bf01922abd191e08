#include "items/piece_ray_grid.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <limits>
#include <optional>
#include <string_view>

#include "engine/game_object.h"
#include "engine/physics2d.h"
#include "engine/transform.h"
#include "items/item.h"

namespace duomatch {
namespace {

constexpr std::int64_t kFreeSlot = -1;
// The key of a collider at a position that is not finite; no cell has it.
constexpr std::int64_t kAnywhere = -1;
constexpr float kMinCell = 0.5f;
// The layer of the pieces' colliders, the one the spacing rays are cast on.
constexpr std::string_view kPieceLayer = "Item";

// A circle around the collider's shape.
float BoundingRadius(const engine::Collider2D& collider) {
  if (const auto* circle = dynamic_cast<const engine::CircleCollider2D*>(&collider))
    return circle->worldRadius();
  if (const auto* box = dynamic_cast<const engine::BoxCollider2D*>(&collider)) {
    const engine::Vec3 scale = collider.transform().lossyScale();
    const float hx = box->size.x * scale.x / 2;
    const float hy = box->size.y * scale.y / 2;
    return std::sqrt(hx * hx + hy * hy);
  }
  return std::numeric_limits<float>::infinity();
}

// The first slot to probe for a cell, in a table of `size` slots (a power of two). The
// top bits of the product: its low bits would follow only the low bits of the key, the
// row, and every cell of a row would probe the same slots.
std::size_t FirstSlot(std::int64_t key, std::size_t size) {
  const std::uint64_t product = static_cast<std::uint64_t>(key) * 0x9E3779B97F4A7C15ull;
  return static_cast<std::size_t>(product >> (64 - std::countr_zero(size)));
}

bool Finite(engine::Vec2 v) {
  return std::isfinite(v.x) && std::isfinite(v.y);
}

}  // namespace

PieceRayGrid& PieceRayGrid::ForFrame() {
  // Matches may run on several threads, each with its own scene.
  thread_local PieceRayGrid grid;
  const std::uint64_t joinLog = engine::Physics2D::JoinLogNumber();
  const std::size_t joins = engine::Physics2D::JoinedColliders().size();
  // Built again when the join log was cleared, and when moves have left many more
  // records than there are colliders.
  const std::size_t live = engine::Physics2D::LiveColliders().size();
  if (!grid.built_ || grid.joinLog_ != joinLog || grid.joinsSeen_ > joins ||
      grid.nodes_.size() > 4 * live + 1024) {
    grid.Rebuild();
    grid.joinLog_ = joinLog;
    grid.joinsSeen_ = joins;
    grid.built_ = true;
  } else if (grid.joinsSeen_ < joins) {
    grid.AddJoined();
  }
  return grid;
}

void PieceRayGrid::Moved(Item& piece) {
  const engine::Collider2D* collider = piece.SpacingCollider();
  if (collider == nullptr || !collider->isActiveAndEnabled() ||
      collider->gameObject().layer != kPieceLayer) {
    return;
  }
  PieceRayGrid& grid = ForFrame();
  const engine::Vec2 centre = collider->worldCenter();
  const float radius = BoundingRadius(*collider);
  if (piece.fallGridGeneration == grid.generation_) {
    // The piece's last record is given up unless it still holds.
    Node& last = grid.nodes_[piece.fallGridNode];
    if (last.collider == collider && last.key == grid.KeyOf(centre, radius) &&
        radius <= grid.maxRadius_) {
      return;
    }
    last.collider.Reset();
  }
  grid.Add(*collider, &piece, centre, radius);
}

void PieceRayGrid::Rebuild() {
  nodes_.clear();
  for (Slot& slot : slots_)
    slot.key = kFreeSlot;
  usedSlots_ = 0;
  anywhere_ = -1;
  // Every rebuild has its own number, over all threads, so that a piece's record of
  // where it was last seen is never taken for one made in this grid.
  static std::atomic<std::uint64_t> generations{0};
  generation_ = generations.fetch_add(1, std::memory_order_relaxed) + 1;
  const std::vector<engine::Collider2D*>& live = engine::Physics2D::LiveColliders();
  // A cell about a piece's radius across: a ray then meets a few cells of one piece each.
  // The size only sets the speed; the reach of a ray is taken from the colliders recorded.
  float radius = maxRadius_;
  if (radius <= 0) {
    for (const engine::Collider2D* collider : live) {
      if (collider->gameObject().layer != kPieceLayer)
        continue;
      const float r = BoundingRadius(*collider);
      if (std::isfinite(r))
        radius = std::max(radius, r);
    }
  }
  cell_ = std::max(kMinCell, radius);
  maxRadius_ = 0;
  if (slots_.empty())
    slots_.assign(64, Slot{kFreeSlot, -1});
  for (const engine::Collider2D* collider : live) {
    if (collider->gameObject().layer == kPieceLayer)
      Add(*collider);
  }
}

void PieceRayGrid::AddJoined() {
  const std::vector<engine::ObjectRef<engine::Collider2D>>& joined =
      engine::Physics2D::JoinedColliders();
  for (; joinsSeen_ < joined.size(); ++joinsSeen_) {
    const engine::Collider2D* collider = joined[joinsSeen_].get();
    if (collider != nullptr && collider->isActiveAndEnabled() &&
        collider->gameObject().layer == kPieceLayer) {
      Add(*collider);
    }
  }
}

void PieceRayGrid::Add(const engine::Collider2D& collider) {
  // A piece's own collider is recorded on the piece, so that its moves replace the record.
  Item* piece = collider.gameObject().GetComponent<Item>();
  if (piece != nullptr && piece->SpacingCollider() != &collider)
    piece = nullptr;
  Add(collider, piece, collider.worldCenter(), BoundingRadius(collider));
}

void PieceRayGrid::Add(const engine::Collider2D& collider, Item* piece, engine::Vec2 centre,
                       float radius) {
  const std::int64_t key = KeyOf(centre, radius);
  const auto index = static_cast<std::int32_t>(nodes_.size());
  if (key == kAnywhere) {
    nodes_.push_back({&collider, key, anywhere_});
    anywhere_ = index;
  } else {
    maxRadius_ = std::max(maxRadius_, radius);
    std::int32_t& head = Head(key);
    nodes_.push_back({&collider, key, head});
    head = index;
  }
  if (piece != nullptr) {
    piece->fallGridGeneration = generation_;
    piece->fallGridNode = static_cast<std::size_t>(index);
  }
}

std::int64_t PieceRayGrid::KeyOf(engine::Vec2 centre, float radius) const {
  if (!Finite(centre) || !std::isfinite(radius))
    return kAnywhere;
  return Key(CellOf(centre.x), CellOf(centre.y));
}

const engine::Collider2D* PieceRayGrid::FirstHit(engine::Vec2 origin, engine::Vec2 dir,
                                                 float length,
                                                 const engine::GameObject* skip) const {
  const engine::Collider2D* best = nullptr;
  float bestDistance = 0;
  float bestZ = 0;
  const auto test = [&](const Node& node) {
    // A collider that has left the live set, or the layer, since it was recorded.
    const engine::Collider2D* live = node.collider.get();
    if (live == nullptr || live == best || !live->isActiveAndEnabled() ||
        &live->gameObject() == skip || live->gameObject().layer != kPieceLayer) {
      return;
    }
    const engine::Collider2D& collider = *live;
    const std::optional<engine::RayEntry> entry = collider.CastRay(origin, dir, length);
    if (!entry)
      return;
    const float z = collider.transform().position().z;
    if (best == nullptr || entry->distance < bestDistance ||
        (entry->distance == bestDistance &&
         (z < bestZ || (z == bestZ && collider.instanceId() < best->instanceId())))) {
      best = &collider;
      bestDistance = entry->distance;
      bestZ = z;
    }
  };
  const auto walk = [&](std::int32_t head) {
    for (std::int32_t i = head; i >= 0; i = nodes_[static_cast<std::size_t>(i)].next)
      test(nodes_[static_cast<std::size_t>(i)]);
  };
  walk(anywhere_);
  const engine::Vec2 end = origin + dir * length;
  if (!Finite(origin) || !Finite(end)) {
    // No cell bounds such a ray: every collider is tested.
    for (const Node& node : nodes_)
      test(node);
    return best;
  }
  const float reach = maxRadius_ + 1e-3f;
  const std::int32_t x0 = CellOf(std::min(origin.x, end.x) - reach);
  const std::int32_t x1 = CellOf(std::max(origin.x, end.x) + reach);
  const std::int32_t y0 = CellOf(std::min(origin.y, end.y) - reach);
  const std::int32_t y1 = CellOf(std::max(origin.y, end.y) + reach);
  for (std::int32_t x = x0; x <= x1; ++x) {
    for (std::int32_t y = y0; y <= y1; ++y) {
      if (const std::int32_t* head = FindHead(Key(x, y)))
        walk(*head);
      if (y == std::numeric_limits<std::int32_t>::max())
        break;
    }
    if (x == std::numeric_limits<std::int32_t>::max())
      break;
  }
  return best;
}

std::int32_t PieceRayGrid::CellOf(float v) const {
  // Clamped, which keeps the order of cells, so a clamped ray still covers its pieces.
  const double c = std::floor(static_cast<double>(v) / cell_);
  const double lo = std::numeric_limits<std::int32_t>::min();
  const double hi = std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int32_t>(std::clamp(c, lo, hi));
}

std::int64_t PieceRayGrid::Key(std::int32_t x, std::int32_t y) {
  // The high word is x, the low word y. The one cell whose key would read as a free slot
  // shares the slot of its neighbour, which only adds pieces to test.
  const auto key = (static_cast<std::uint64_t>(static_cast<std::uint32_t>(x)) << 32) |
                   static_cast<std::uint32_t>(y);
  return static_cast<std::int64_t>(key == static_cast<std::uint64_t>(kFreeSlot) ? key - 1 : key);
}

const std::int32_t* PieceRayGrid::FindHead(std::int64_t key) const {
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t i = FirstSlot(key, slots_.size());; i = (i + 1) & mask) {
    if (slots_[i].key == key)
      return &slots_[i].head;
    if (slots_[i].key == kFreeSlot)
      return nullptr;
  }
}

std::int32_t& PieceRayGrid::Head(std::int64_t key) {
  if (2 * (usedSlots_ + 1) > slots_.size())
    Grow();
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t i = FirstSlot(key, slots_.size());; i = (i + 1) & mask) {
    if (slots_[i].key == key)
      return slots_[i].head;
    if (slots_[i].key == kFreeSlot) {
      slots_[i] = {key, -1};
      ++usedSlots_;
      return slots_[i].head;
    }
  }
}

void PieceRayGrid::Grow() {
  std::vector<Slot> slots(slots_.size() * 2, Slot{kFreeSlot, -1});
  const std::size_t mask = slots.size() - 1;
  for (const Slot& slot : slots_) {
    if (slot.key == kFreeSlot)
      continue;
    std::size_t i = FirstSlot(slot.key, slots.size());
    while (slots[i].key != kFreeSlot)
      i = (i + 1) & mask;
    slots[i] = slot;
  }
  slots_ = std::move(slots);
}

}  // namespace duomatch
