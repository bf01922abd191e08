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
constexpr float kMinCell = 0.5f;
constexpr float kCellsPerRadius = 2;
// Float noise allowed between the circle of a record and the collider's own shape.
constexpr float kBoundSlack = 1e-3f;
// Cells of plain array around the colliders of a build, for pieces entering from above
// the board and the like; a spread wider than the cap leaves every cell in the table.
constexpr std::int64_t kDenseMargin = 8;
constexpr std::int64_t kMaxDenseCells = 1 << 18;
// The layer of the pieces' colliders, the one the spacing rays are cast on.
constexpr std::string_view kPieceLayer = "Item";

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

// How near a ray must come to a recorded centre to be cast against the collider.
float BoundOf(float radius) {
  return radius * (1 + kBoundSlack) + kBoundSlack;
}

}  // namespace

PieceRayGrid& PieceRayGrid::Instance() {
  // Matches may run on several threads, each with its own scene.
  thread_local PieceRayGrid grid;
  return grid;
}

PieceRayGrid& PieceRayGrid::ForFrame() {
  PieceRayGrid& grid = Instance();
  const std::uint64_t joinLog = engine::Physics2D::JoinLogNumber();
  const std::size_t joins = engine::Physics2D::JoinedColliders().size();
  // Built again when the join log was cleared, and when colliders that joined again
  // without a piece to keep their record have left many more records than there are
  // colliders.
  const std::size_t live = engine::Physics2D::LiveColliders().size();
  if (!grid.built_ || grid.joinLog_ != joinLog || grid.joinsSeen_ > joins ||
      grid.nodes_.size() > 4 * live + 1024 || grid.denseStale_) {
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
  if (collider == nullptr || !collider->isActiveAndEnabled())
    return;
  // Into the grid as it stands: joins waiting for the next query find this record and
  // update it, and a grid built again reads every collider where it is.
  PieceRayGrid& grid = Instance();
  if (grid.built_)
    grid.Add(*collider, &piece, collider->Bounds());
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
  // A cell twice a piece's radius across: a ray along a column then meets two or three
  // cells of a few pieces each. The size only sets the speed; the reach of a ray is taken
  // from the colliders recorded.
  float radius = maxRadius_;
  if (radius <= 0) {
    for (const engine::Collider2D* collider : live) {
      if (collider->gameObject().layer != kPieceLayer)
        continue;
      const float r = collider->Bounds().radius;
      if (std::isfinite(r))
        radius = std::max(radius, r);
    }
  }
  cell_ = std::max(kMinCell, kCellsPerRadius * radius);
  perCell_ = 1 / cell_;
  maxRadius_ = 0;
  if (slots_.empty())
    slots_.assign(64, Slot{kFreeSlot, -1});
  PlaceDenseCells();
  for (const engine::Collider2D* collider : live)
    Add(*collider);
}

void PieceRayGrid::PlaceDenseCells() {
  std::int64_t x0 = std::numeric_limits<std::int64_t>::max();
  std::int64_t y0 = x0;
  std::int64_t x1 = std::numeric_limits<std::int64_t>::min();
  std::int64_t y1 = x1;
  for (const engine::Collider2D* collider : engine::Physics2D::LiveColliders()) {
    const engine::BoundingCircle at = collider->Bounds();
    if (!Finite(at.centre) || !std::isfinite(at.radius))
      continue;
    const std::int64_t x = CellOf(at.centre.x);
    const std::int64_t y = CellOf(at.centre.y);
    x0 = std::min(x0, x);
    x1 = std::max(x1, x);
    y0 = std::min(y0, y);
    y1 = std::max(y1, y);
  }
  denseWidth_ = denseHeight_ = 0;
  dense_.clear();
  denseStale_ = false;
  denseCapped_ = false;
  if (x0 > x1)
    return;
  constexpr std::int64_t lo = std::numeric_limits<std::int32_t>::min();
  constexpr std::int64_t hi = std::numeric_limits<std::int32_t>::max();
  x0 = std::max(lo, x0 - kDenseMargin);
  y0 = std::max(lo, y0 - kDenseMargin);
  x1 = std::min(hi, x1 + kDenseMargin);
  y1 = std::min(hi, y1 + kDenseMargin);
  if (!DenseFits(x0, y0, x1, y1)) {
    denseCapped_ = true;
    return;
  }
  const std::int64_t width = x1 - x0 + 1;
  const std::int64_t height = y1 - y0 + 1;
  denseX_ = static_cast<std::int32_t>(x0);
  denseY_ = static_cast<std::int32_t>(y0);
  denseWidth_ = static_cast<std::uint32_t>(width);
  denseHeight_ = static_cast<std::uint32_t>(height);
  dense_.assign(static_cast<std::size_t>(width * height), -1);
}

void PieceRayGrid::AddJoined() {
  const std::vector<engine::ObjectRef<engine::Collider2D>>& joined =
      engine::Physics2D::JoinedColliders();
  for (; joinsSeen_ < joined.size(); ++joinsSeen_) {
    const engine::Collider2D* collider = joined[joinsSeen_].get();
    if (collider != nullptr && collider->isActiveAndEnabled())
      Add(*collider);
  }
}

void PieceRayGrid::Add(const engine::Collider2D& collider) {
  // A piece's own collider is recorded on the piece, so that its moves replace the record.
  Item* piece = collider.gameObject().GetComponent<Item>();
  if (piece != nullptr && piece->SpacingCollider() != &collider)
    piece = nullptr;
  Add(collider, piece, collider.Bounds());
}

void PieceRayGrid::Add(const engine::Collider2D& collider, Item* piece,
                       const engine::BoundingCircle& at) {
  const bool anywhere = !Finite(at.centre) || !std::isfinite(at.radius);
  const std::int32_t x = anywhere ? 0 : CellOf(at.centre.x);
  const std::int32_t y = anywhere ? 0 : CellOf(at.centre.y);
  if (!anywhere)
    maxRadius_ = std::max(maxRadius_, at.radius);
  std::int32_t index = -1;
  if (piece != nullptr && piece->fallGridGeneration == generation_) {
    index = static_cast<std::int32_t>(piece->fallGridNode);
    Node& node = nodes_[piece->fallGridNode];
    if (node.collider == &collider) {
      // The piece's record follows it.
      node.centre = at.centre;
      node.radius = at.radius;
      node.bound = BoundOf(at.radius);
      if (node.linked && node.anywhere == anywhere && node.cellX == x && node.cellY == y)
        return;
      Unlink(index);
    } else {
      Unlink(index);
      node.collider.Reset();
      index = -1;
    }
  }
  if (index < 0) {
    index = static_cast<std::int32_t>(nodes_.size());
    Node& node = nodes_.emplace_back();
    node.collider = &collider;
    node.owner = &collider.gameObject();
    node.centre = at.centre;
    node.radius = at.radius;
    node.bound = BoundOf(at.radius);
    if (piece != nullptr) {
      piece->fallGridGeneration = generation_;
      piece->fallGridNode = static_cast<std::size_t>(index);
    }
  }
  Node& node = nodes_[static_cast<std::size_t>(index)];
  node.anywhere = anywhere;
  node.cellX = x;
  node.cellY = y;
  Link(index);
}

void PieceRayGrid::Link(std::int32_t index) const {
  Node& node = nodes_[static_cast<std::size_t>(index)];
  std::int32_t& head = Head(node);
  node.linked = true;
  node.prev = -1;
  node.next = head;
  if (head >= 0)
    nodes_[static_cast<std::size_t>(head)].prev = index;
  head = index;
}

void PieceRayGrid::Unlink(std::int32_t index) const {
  Node& node = nodes_[static_cast<std::size_t>(index)];
  if (!node.linked)
    return;
  node.linked = false;
  if (node.prev >= 0)
    nodes_[static_cast<std::size_t>(node.prev)].next = node.next;
  else
    Head(node) = node.next;
  if (node.next >= 0)
    nodes_[static_cast<std::size_t>(node.next)].prev = node.prev;
  node.next = node.prev = -1;
}

const engine::Collider2D* PieceRayGrid::FirstHit(engine::Vec2 origin, engine::Vec2 dir,
                                                 float length,
                                                 const engine::GameObject* skip) const {
  const engine::Collider2D* best = nullptr;
  float bestDistance = 0;
  float bestZ = 0;
  const Node* nodes = nodes_.data();
  const auto test = [&](std::int32_t index) {
    const Node& node = nodes[index];
    // The caster's own, known by its object without a look-up: while the collider
    // lives the object is its own, and a collider that is gone is passed over anyway.
    // First, as every ray passes its caster.
    if (node.owner == skip)
      return;
    // The ray passes the circle around the collider where it was recorded: no cast.
    // Written so that a centre or radius that is not finite is always cast against.
    const engine::Vec2 rel = node.centre - origin;
    const float along = std::clamp(rel.x * dir.x + rel.y * dir.y, 0.0f, length);
    if ((rel - dir * along).SqrMagnitude() > node.bound * node.bound)
      return;
    // A collider that has left the live set leaves its cell until it joins again.
    const engine::Collider2D* live = node.collider.get();
    if (live == nullptr || !live->isActiveAndEnabled()) {
      Unlink(index);
      return;
    }
    if (live == best || live->gameObject().layer != kPieceLayer)
      return;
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
    // The next node is read first: a test may take its node off the list.
    for (std::int32_t i = head; i >= 0;) {
      const std::int32_t next = nodes[i].next;
      test(i);
      i = next;
    }
  };
  walk(anywhere_);
  const engine::Vec2 end = origin + dir * length;
  if (!Finite(origin) || !Finite(end)) {
    // No cell bounds such a ray: every collider is tested.
    for (std::size_t i = 0; i < nodes_.size(); ++i) {
      if (nodes_[i].linked && !nodes_[i].anywhere)
        test(static_cast<std::int32_t>(i));
    }
    return best;
  }
  const float reach = maxRadius_ + 1e-3f;
  const std::int32_t x0 = CellOf(std::min(origin.x, end.x) - reach);
  const std::int32_t x1 = CellOf(std::max(origin.x, end.x) + reach);
  const std::int32_t y0 = CellOf(std::min(origin.y, end.y) - reach);
  const std::int32_t y1 = CellOf(std::max(origin.y, end.y) + reach);
  if (DenseHead(x0, y0) != nullptr && DenseHead(x1, y1) != nullptr) {
    // The common case, every cell in the plain array: its rows are read in place. The
    // bounds are taken once, as a test may write a cell's head.
    const std::size_t width = denseWidth_;
    const auto first = static_cast<std::size_t>(x0 - denseX_);
    const auto last = static_cast<std::size_t>(x1 - denseX_);
    const auto top = static_cast<std::size_t>(y0 - denseY_);
    const auto bottom = static_cast<std::size_t>(y1 - denseY_);
    const std::int32_t* heads = dense_.data();
    for (std::size_t row = top; row <= bottom; ++row) {
      const std::int32_t* cells = heads + row * width;
      for (std::size_t col = first; col <= last; ++col)
        walk(cells[col]);
    }
    return best;
  }
  for (std::int32_t x = x0; x <= x1; ++x) {
    for (std::int32_t y = y0; y <= y1; ++y) {
      if (const std::int32_t* head = FindHead(x, y))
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
  // Floored and clamped, which keeps the order of cells, so a clamped ray still covers its
  // pieces. By hand: the library's floor is a call on the plain x86-64 target, and this is
  // asked four times a ray.
  constexpr float kLimit = 2147483648.0f;  // 2^31
  const float c = v * perCell_;
  if (!(c > -kLimit))
    return std::numeric_limits<std::int32_t>::min();
  if (c >= kLimit)
    return std::numeric_limits<std::int32_t>::max();
  const auto truncated = static_cast<std::int32_t>(c);
  return c < static_cast<float>(truncated) ? truncated - 1 : truncated;
}

std::int64_t PieceRayGrid::Key(std::int32_t x, std::int32_t y) {
  // The high word is x, the low word y. The one cell whose key would read as a free slot
  // shares the slot of its neighbour, which only adds pieces to test.
  const auto key = (static_cast<std::uint64_t>(static_cast<std::uint32_t>(x)) << 32) |
                   static_cast<std::uint32_t>(y);
  return static_cast<std::int64_t>(key == static_cast<std::uint64_t>(kFreeSlot) ? key - 1 : key);
}

std::int32_t* PieceRayGrid::DenseHead(std::int32_t x, std::int32_t y) const {
  const auto dx = static_cast<std::uint64_t>(static_cast<std::int64_t>(x) - denseX_);
  const auto dy = static_cast<std::uint64_t>(static_cast<std::int64_t>(y) - denseY_);
  if (dx >= denseWidth_ || dy >= denseHeight_)
    return nullptr;
  return &dense_[static_cast<std::size_t>(dy * denseWidth_ + dx)];
}

bool PieceRayGrid::DenseFits(std::int64_t x0, std::int64_t y0, std::int64_t x1, std::int64_t y1) {
  const std::int64_t width = x1 - x0 + 1;
  const std::int64_t height = y1 - y0 + 1;
  return width <= kMaxDenseCells && height <= kMaxDenseCells && width * height <= kMaxDenseCells;
}

std::int32_t& PieceRayGrid::Head(const Node& node) const {
  return node.anywhere ? anywhere_ : Head(node.cellX, node.cellY);
}

const std::int32_t* PieceRayGrid::FindHead(std::int32_t x, std::int32_t y) const {
  if (const std::int32_t* head = DenseHead(x, y))
    return head;
  const std::int64_t key = Key(x, y);
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t i = FirstSlot(key, slots_.size());; i = (i + 1) & mask) {
    if (slots_[i].key == key)
      return &slots_[i].head;
    if (slots_[i].key == kFreeSlot)
      return nullptr;
  }
}

std::int32_t& PieceRayGrid::Head(std::int32_t x, std::int32_t y) const {
  if (std::int32_t* head = DenseHead(x, y))
    return *head;
  if (!denseCapped_ && !denseStale_) {
    // Pieces have come out of the plain array, e.g. entering above the board: a build
    // takes them in while the spread stays within the cap.
    const std::int64_t x0 = denseWidth_ > 0 ? denseX_ : x;
    const std::int64_t y0 = denseHeight_ > 0 ? denseY_ : y;
    const std::int64_t x1 = denseWidth_ > 0 ? x0 + denseWidth_ - 1 : x;
    const std::int64_t y1 = denseHeight_ > 0 ? y0 + denseHeight_ - 1 : y;
    denseStale_ = DenseFits(
        std::min<std::int64_t>(x0, x) - kDenseMargin, std::min<std::int64_t>(y0, y) - kDenseMargin,
        std::max<std::int64_t>(x1, x) + kDenseMargin, std::max<std::int64_t>(y1, y) + kDenseMargin);
  }
  if (2 * (usedSlots_ + 1) > slots_.size())
    Grow();
  const std::int64_t key = Key(x, y);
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

void PieceRayGrid::Grow() const {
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
