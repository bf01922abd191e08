#include "engine/tween.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <string>
#include <utility>

#include "engine/log.h"

namespace duomatch::engine {

namespace {

constexpr float kPi = 3.14159265358979323846f;

float BounceOut(float t) {
  constexpr float n1 = 7.5625f;
  constexpr float d1 = 2.75f;
  if (t < 1 / d1)
    return n1 * t * t;
  if (t < 2 / d1) {
    t -= 1.5f / d1;
    return n1 * t * t + 0.75f;
  }
  if (t < 2.5f / d1) {
    t -= 2.25f / d1;
    return n1 * t * t + 0.9375f;
  }
  t -= 2.625f / d1;
  return n1 * t * t + 0.984375f;
}

// Interpolation that gives exactly `a` at 0 and exactly `b` at 1.
float Mix(float a, float b, float e) {
  if (e == 0)
    return a;
  if (e == 1)
    return b;
  return a + (b - a) * e;
}
Vec3 Mix(Vec3 a, Vec3 b, float e) {
  return {Mix(a.x, b.x, e), Mix(a.y, b.y, e), Mix(a.z, b.z, e)};
}
Color Mix(Color a, Color b, float e) {
  return {Mix(a.r, b.r, e), Mix(a.g, b.g, e), Mix(a.b, b.b, e), Mix(a.a, b.a, e)};
}

std::int64_t ToNanos(double seconds) {
  if (!(seconds > 0))
    return 0;
  return static_cast<std::int64_t>(std::llround(std::min(seconds, 1e9) * 1e9));
}

}  // namespace

float EaseValue(Ease ease, float t) {
  if (!(t > 0))
    return 0;
  if (t >= 1)
    return 1;
  constexpr float c1 = 1.70158f;
  constexpr float c2 = c1 * 1.525f;
  constexpr float c3 = c1 + 1;
  switch (ease) {
    case Ease::Linear:
      return t;
    case Ease::SineIn:
      return 1 - std::cos(t * kPi / 2);
    case Ease::SineOut:
      return std::sin(t * kPi / 2);
    case Ease::SineInOut:
      return -(std::cos(kPi * t) - 1) / 2;
    case Ease::QuadIn:
      return t * t;
    case Ease::QuadOut:
      return 1 - (1 - t) * (1 - t);
    case Ease::QuadInOut:
      return t < 0.5f ? 2 * t * t : 1 - (-2 * t + 2) * (-2 * t + 2) / 2;
    case Ease::CubicIn:
      return t * t * t;
    case Ease::CubicOut:
      return 1 - (1 - t) * (1 - t) * (1 - t);
    case Ease::CubicInOut: {
      if (t < 0.5f)
        return 4 * t * t * t;
      const float u = -2 * t + 2;
      return 1 - u * u * u / 2;
    }
    case Ease::BackIn:
      return c3 * t * t * t - c1 * t * t;
    case Ease::BackOut: {
      const float u = t - 1;
      return 1 + c3 * u * u * u + c1 * u * u;
    }
    case Ease::BackInOut: {
      if (t < 0.5f) {
        const float u = 2 * t;
        return u * u * ((c2 + 1) * u - c2) / 2;
      }
      const float u = 2 * t - 2;
      return (u * u * ((c2 + 1) * u + c2) + 2) / 2;
    }
    case Ease::BounceIn:
      return 1 - BounceOut(1 - t);
    case Ease::BounceOut:
      return BounceOut(t);
    case Ease::BounceInOut:
      return t < 0.5f ? (1 - BounceOut(1 - 2 * t)) / 2 : (1 + BounceOut(2 * t - 1)) / 2;
  }
  return t;
}

// ---- TweenHandle ------------------------------------------------------------------

template <class F>
TweenHandle& TweenHandle::Edit(F&& edit) {
  if (runner_ != nullptr) {
    if (TweenRunner::Tween* t = runner_->Lookup(index_, generation_))
      edit(*t);
  }
  return *this;
}

TweenHandle& TweenHandle::SetEase(Ease ease) {
  return Edit([ease](auto& t) {
    t.ease = ease;
    t.curve.reset();
  });
}

TweenHandle& TweenHandle::SetEase(AnimationCurve curve) {
  auto shared = std::make_shared<const AnimationCurve>(std::move(curve));
  return Edit([&shared](auto& t) { t.curve = std::move(shared); });
}

TweenHandle& TweenHandle::SetDelay(double seconds) {
  return Edit([seconds](auto& t) { t.delayNanos = ToNanos(seconds); });
}

TweenHandle& TweenHandle::OnComplete(std::function<void()> callback) {
  return Edit([&callback](auto& t) { t.onComplete = std::move(callback); });
}

TweenHandle& TweenHandle::OnUpdate(std::function<void(float)> callback) {
  return Edit([&callback](auto& t) { t.onUpdate = std::move(callback); });
}

TweenHandle& TweenHandle::SetFrom(Vec3 from) {
  return Edit([from](auto& t) {
    t.from = from;
    t.fromSet = true;
  });
}

TweenHandle& TweenHandle::SetFrom(float from) {
  return Edit([from](auto& t) {
    t.from = {from, 0, 0};
    t.fromSet = true;
  });
}

TweenHandle& TweenHandle::SetFrom(Color from) {
  return Edit([from](auto& t) {
    t.colorFrom = from;
    t.fromSet = true;
  });
}

TweenHandle& TweenHandle::SetLoops(int count, LoopType type) {
  return Edit([count, type](auto& t) {
    t.loops = count < 0 ? -1 : count;
    t.loopType = type;
  });
}

bool TweenHandle::IsActive() const {
  return runner_ != nullptr && runner_->Lookup(index_, generation_) != nullptr;
}

void TweenHandle::Cancel() {
  if (runner_ != nullptr)
    runner_->Cancel(*this);
}

// ---- TweenRunner ------------------------------------------------------------------

TweenRunner::~TweenRunner() = default;

void TweenRunner::Init(std::size_t capacity) {
  if (stepping_) {
    PlatformLog(LogLevel::Warning, "tween Init ignored inside a tween step");
    return;
  }
  if (capacity < this->capacity()) {
    // Shrinking: start over, so that no running tween sits above the new capacity.
    CancelAll();
    running_.clear();
    slots_.clear();
    freeHead_ = 0;
  }
  // Slots are made as they are first needed, in index order, after the freed ones are
  // used up: the same order as a free list of every slot, without touching the memory
  // of slots a scene never uses. Reserved, so that a slot never moves while in use.
  capacity_ = capacity;
  slots_.reserve(capacity + 1);
  if (slots_.empty())
    slots_.emplace_back();  // index 0 unused
  running_.reserve(capacity);
  releasedWhileStepping_.reserve(capacity);
}

TweenRunner::Tween* TweenRunner::Lookup(std::uint32_t index, std::uint32_t generation) {
  if (index == 0 || index >= slots_.size())
    return nullptr;
  Tween& t = slots_[index];
  return t.active && t.generation == generation ? &t : nullptr;
}

TweenHandle TweenRunner::Begin(Kind kind, GameObject* target, double seconds) {
  if (freeHead_ == 0 && slots_.size() <= capacity_) {
    slots_.emplace_back();
    freeHead_ = static_cast<std::uint32_t>(slots_.size() - 1);
  }
  if (freeHead_ == 0) {
    PlatformLog(LogLevel::Warning,
                "tween refused: all " + std::to_string(capacity()) + " tweens are running");
    return {};
  }
  const std::uint32_t index = freeHead_;
  Tween& t = slots_[index];
  freeHead_ = t.nextFree;
  const std::uint32_t generation = t.generation;
  t = Tween{};
  t.generation = generation;
  t.active = true;
  t.kind = kind;
  t.hasTarget = target != nullptr;
  t.target = target;
  t.durationNanos = ToNanos(seconds);
  // Inside a completion callback the new tween begins where the completed one ended.
  t.lastNanos = nowNanos_ - carryNanos_;
  running_.push_back({index, generation});
  ++activeCount_;
  return TweenHandle(this, index, generation);
}

void TweenRunner::Release(std::uint32_t index) {
  Tween& t = slots_[index];
  if (!t.active)
    return;
  t.active = false;
  if (++t.generation == 0)
    t.generation = 1;
  --activeCount_;
  ++endedSinceStep_;
  if (stepping_) {
    // A callback of this tween may be running: keep its functions until the step ends.
    releasedWhileStepping_.push_back(index);
    return;
  }
  ResetSlot(index);
}

void TweenRunner::ResetSlot(std::uint32_t index) {
  Tween& t = slots_[index];
  const std::uint32_t generation = t.generation;
  t = Tween{};
  t.generation = generation;
  t.nextFree = freeHead_;
  freeHead_ = index;
}

TweenHandle TweenRunner::Value(float from, float to, double seconds,
                               std::function<void(float)> onValue, GameObject* target) {
  TweenHandle h = Begin(Kind::Value, target, seconds);
  if (Tween* t = Lookup(h.index_, h.generation_)) {
    t->from = {from, 0, 0};
    t->to = {to, 0, 0};
    t->fromSet = true;
    t->onValue = std::move(onValue);
  }
  return h;
}

TweenHandle TweenRunner::Move(GameObject& target, Vec3 to, double seconds) {
  TweenHandle h = Begin(Kind::Move, &target, seconds);
  if (Tween* t = Lookup(h.index_, h.generation_))
    t->to = to;
  return h;
}

TweenHandle TweenRunner::MoveLocal(GameObject& target, Vec3 to, double seconds) {
  TweenHandle h = Begin(Kind::MoveLocal, &target, seconds);
  if (Tween* t = Lookup(h.index_, h.generation_))
    t->to = to;
  return h;
}

TweenHandle TweenRunner::Scale(GameObject& target, Vec3 to, double seconds) {
  TweenHandle h = Begin(Kind::Scale, &target, seconds);
  if (Tween* t = Lookup(h.index_, h.generation_))
    t->to = to;
  return h;
}

TweenHandle TweenRunner::RotateZ(GameObject& target, float toDegrees, double seconds) {
  TweenHandle h = Begin(Kind::RotateZ, &target, seconds);
  if (Tween* t = Lookup(h.index_, h.generation_))
    t->to = {toDegrees, 0, 0};
  return h;
}

TweenHandle TweenRunner::ColorTo(GameObject& target, std::function<Color()> get,
                                 std::function<void(Color)> set, Color to, double seconds) {
  TweenHandle h = Begin(Kind::Color, &target, seconds);
  if (Tween* t = Lookup(h.index_, h.generation_)) {
    t->getColor = std::move(get);
    t->setColor = std::move(set);
    t->colorTo = to;
  }
  return h;
}

TweenHandle TweenRunner::DelayedCall(double seconds, std::function<void()> callback,
                                     GameObject* target) {
  TweenHandle h = Begin(Kind::Call, target, seconds);
  if (Tween* t = Lookup(h.index_, h.generation_))
    t->onComplete = std::move(callback);
  return h;
}

void TweenRunner::Cancel(const TweenHandle& handle) {
  if (handle.runner_ != this)
    return;
  if (Lookup(handle.index_, handle.generation_) != nullptr)
    Release(handle.index_);
}

int TweenRunner::CancelAll(const GameObject& target) {
  int count = 0;
  for (const Entry& e : running_) {
    Tween* t = Lookup(e.index, e.generation);
    if (t != nullptr && t->hasTarget && t->target.get() == &target) {
      Release(e.index);
      ++count;
    }
  }
  return count;
}

int TweenRunner::CancelAll(const ObjectRef<GameObject>& target) {
  const GameObject* object = target.get();
  return object != nullptr ? CancelAll(*object) : 0;
}

void TweenRunner::CancelAll() {
  for (const Entry& e : running_) {
    if (Lookup(e.index, e.generation) != nullptr)
      Release(e.index);
  }
}

bool TweenRunner::IsTweening(const GameObject& target) const {
  for (const Entry& e : running_) {
    const Tween& t = slots_[e.index];
    if (t.active && t.generation == e.generation && t.hasTarget && t.target.get() == &target) {
      return true;
    }
  }
  return false;
}

template <class F>
bool TweenRunner::Guard(std::uint32_t index, const char* what, F&& f) {
  const std::uint32_t generation = slots_[index].generation;
  try {
    f();
  } catch (const std::exception& e) {
    PlatformLog(LogLevel::Error, std::string("exception in tween ") + what + ": " + e.what());
    if (Lookup(index, generation) != nullptr)
      Release(index);
    return false;
  } catch (...) {
    PlatformLog(LogLevel::Error, std::string("exception in tween ") + what + ": unknown");
    if (Lookup(index, generation) != nullptr)
      Release(index);
    return false;
  }
  return Lookup(index, generation) != nullptr;  // a callback may have cancelled it
}

void TweenRunner::CaptureFrom(Tween& t) {
  if (t.fromSet)
    return;
  GameObject* target = t.target.get();
  switch (t.kind) {
    case Kind::Move:
      t.from = target->transform().position();
      break;
    case Kind::MoveLocal:
      t.from = target->transform().localPosition;
      break;
    case Kind::Scale:
      t.from = target->transform().localScale;
      break;
    case Kind::RotateZ:
      t.from = {target->transform().localEulerAngles.z, 0, 0};
      break;
    case Kind::Color:
      if (t.getColor)
        t.colorFrom = t.getColor();
      break;
    case Kind::Value:
    case Kind::Call:
      break;
  }
}

bool TweenRunner::Apply(std::uint32_t index, Tween& t, float progress) {
  const float e = t.curve ? t.curve->Evaluate(progress) : EaseValue(t.ease, progress);
  GameObject* target = t.target.get();
  switch (t.kind) {
    case Kind::Value:
      if (t.onValue &&
          !Guard(index, "value callback", [&] { t.onValue(Mix(t.from.x, t.to.x, e)); })) {
        return false;
      }
      break;
    case Kind::Move:
      target->transform().SetPosition(Mix(t.from, t.to, e));
      break;
    case Kind::MoveLocal:
      target->transform().localPosition = Mix(t.from, t.to, e);
      break;
    case Kind::Scale:
      target->transform().localScale = Mix(t.from, t.to, e);
      break;
    case Kind::RotateZ:
      target->transform().localEulerAngles.z = Mix(t.from.x, t.to.x, e);
      break;
    case Kind::Color:
      if (t.setColor &&
          !Guard(index, "colour setter", [&] { t.setColor(Mix(t.colorFrom, t.colorTo, e)); })) {
        return false;
      }
      break;
    case Kind::Call:
      break;
  }
  if (t.onUpdate && !Guard(index, "update callback", [&] { t.onUpdate(e); }))
    return false;
  return true;
}

void TweenRunner::Advance(std::uint32_t index, std::int64_t nanos) {
  Tween& t = slots_[index];
  const std::uint32_t generation = t.generation;
  // A tween whose target was freed ends quietly.
  if (t.hasTarget && !t.target) {
    Release(index);
    return;
  }
  if (t.delayNanos > 0) {
    const std::int64_t used = std::min(t.delayNanos, nanos);
    t.delayNanos -= used;
    nanos -= used;
    if (t.delayNanos > 0)
      return;
  }
  if (!t.started) {
    t.started = true;
    if (!Guard(index, "start", [&] { CaptureFrom(t); }))
      return;
  }
  t.elapsedNanos += nanos;
  for (;;) {
    const bool done = t.elapsedNanos >= t.durationNanos;
    if (done && t.loops != 0 && t.durationNanos > 0) {
      if (t.loops > 0)
        --t.loops;
      t.elapsedNanos -= t.durationNanos;
      if (t.loopType == LoopType::PingPong) {
        std::swap(t.from, t.to);
        std::swap(t.colorFrom, t.colorTo);
      }
      continue;
    }
    const float progress = done ? 1.0f
                                : static_cast<float>(static_cast<double>(t.elapsedNanos) /
                                                     static_cast<double>(t.durationNanos));
    if (!Apply(index, t, progress))
      return;
    if (!done || Lookup(index, generation) == nullptr)
      return;
    // Complete: the slot is released first, so the callback may start the next tween
    // of a chain, which begins with the unused time.
    std::function<void()> callback = std::move(t.onComplete);
    const std::int64_t unused = t.elapsedNanos - t.durationNanos;
    Release(index);
    if (callback) {
      carryNanos_ = unused;
      try {
        callback();
      } catch (const std::exception& e) {
        PlatformLog(LogLevel::Error, std::string("exception in tween completion: ") + e.what());
      } catch (...) {
        PlatformLog(LogLevel::Error, "exception in tween completion: unknown");
      }
      carryNanos_ = 0;
    }
    return;
  }
}

void TweenRunner::Step(double dt) {
  if (stepping_)
    return;
  stepping_ = true;
  nowNanos_ += ToNanos(dt);
  // Tweens started during the step are appended and reached in this same loop: those
  // started by a completion callback advance by their handed-on time, the others by
  // nothing until the next step.
  for (std::size_t i = 0; i < running_.size(); ++i) {
    const Entry e = running_[i];
    Tween& t = slots_[e.index];
    if (!t.active || t.generation != e.generation)
      continue;
    const std::int64_t nanos = nowNanos_ - t.lastNanos;
    if (nanos <= 0) {
      // Not advanced, but a freed target still ends the tween.
      if (t.hasTarget && !t.target)
        Release(e.index);
      continue;
    }
    t.lastNanos = nowNanos_;
    Advance(e.index, nanos);
  }
  // Only an ended tween leaves an entry behind; most frames end none.
  if (endedSinceStep_ != 0) {
    endedSinceStep_ = 0;
    running_.erase(std::remove_if(running_.begin(), running_.end(),
                                  [this](const Entry& e) {
                                    const Tween& t = slots_[e.index];
                                    return !t.active || t.generation != e.generation;
                                  }),
                   running_.end());
  }
  stepping_ = false;
  for (std::uint32_t index : releasedWhileStepping_)
    ResetSlot(index);
  releasedWhileStepping_.clear();
}

}  // namespace duomatch::engine
