#pragma once
// Small sequence operations shared by the board, the match controller and the scoring.
// Random choices draw from the engine's random source (engine::Rng()), so a seeded run
// repeats itself.

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <memory>
#include <optional>
#include <ranges>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/component.h"
#include "engine/game_object.h"
#include "engine/random.h"

namespace duomatch {

namespace linq_detail {

// None: a null pointer or handle, or a scene object (or a component of one) that has
// been destroyed.
template <class T>
bool IsNone(const T& value) {
  if constexpr (std::is_null_pointer_v<T>) {
    return true;
  } else if constexpr (std::is_pointer_v<T>) {
    using Pointee = std::remove_cv_t<std::remove_pointer_t<T>>;
    if (value == nullptr) {
      return true;
    }
    if constexpr (std::is_base_of_v<engine::Component, Pointee>) {
      return value->gameObject().IsDestroyed();
    } else if constexpr (std::is_same_v<Pointee, engine::GameObject>) {
      return value->IsDestroyed();
    } else {
      return false;
    }
  } else if constexpr (requires { value.get(); }) {
    return IsNone(value.get());
  } else if constexpr (requires { value.has_value(); }) {
    return !value.has_value();
  } else {
    return false;
  }
}

// The index NextRandom picks among `count` elements: max(r - 1, 0) for r drawn from
// 0 .. count - 2, so with four elements the first comes twice as often as the second
// and the last two never. Throws std::out_of_range for an empty sequence.
inline std::size_t NextRandomIndex(std::size_t count) {
  if (count == 0) {
    throw std::out_of_range("NextRandom of an empty sequence");
  }
  const std::int32_t r = engine::Rng().Range(0, static_cast<std::int32_t>(count) - 1);
  return static_cast<std::size_t>(std::max(r - 1, 0));
}

}  // namespace linq_detail

struct LinqUtilsCC {
  // The elements that are not none, lazily, in order.
  template <std::ranges::viewable_range R>
  static auto WhereNotNull(R&& seq) {
    return std::forward<R>(seq) |
           std::views::filter([](const auto& value) { return !linq_detail::IsNone(value); });
  }

  // Every element is none; true for an empty sequence.
  template <std::ranges::input_range R>
  static bool AllNull(const R& seq) {
    return std::ranges::all_of(seq, [](const auto& value) { return linq_detail::IsNone(value); });
  }

  // Runs `action` on a copy of the elements taken first (so the action may change `seq`),
  // then returns `seq`.
  template <std::ranges::input_range R, class Action>
  static R& ForEachY(R& seq, Action action) {
    std::vector<std::ranges::range_value_t<R>> copy(std::ranges::begin(seq), std::ranges::end(seq));
    for (auto& value : copy) {
      action(value);
    }
    return seq;
  }

  // Lazily, the elements whose key was not seen before (the first with a key wins), in
  // order. Single pass: the keys seen are kept with the view.
  template <std::ranges::viewable_range R, class KeySelector>
  static auto DistinctBy(R&& source, KeySelector keySelector) {
    using Key = std::decay_t<std::invoke_result_t<KeySelector&, std::ranges::range_reference_t<R>>>;
    auto seen = std::make_shared<std::vector<Key>>();
    return std::forward<R>(source) | std::views::filter([seen, keySelector](const auto& value) {
             Key key = keySelector(value);
             if (std::find(seen->begin(), seen->end(), key) != seen->end()) {
               return false;
             }
             seen->push_back(std::move(key));
             return true;
           });
  }

  // One element by the NextRandom index rule. Throws std::out_of_range when empty.
  template <std::ranges::forward_range R>
  static std::ranges::range_value_t<R> NextRandom(const R& source) {
    const auto count = static_cast<std::size_t>(std::ranges::distance(source));
    auto it = std::ranges::begin(source);
    std::advance(it, static_cast<std::ptrdiff_t>(linq_detail::NextRandomIndex(count)));
    return *it;
  }

  // The elements in random order, each step choosing by NextRandom among the remaining.
  template <std::ranges::input_range R>
  static std::vector<std::ranges::range_value_t<R>> SelectRandom(const R& source) {
    std::vector<std::ranges::range_value_t<R>> rest(std::ranges::begin(source),
                                                    std::ranges::end(source));
    std::vector<std::ranges::range_value_t<R>> out;
    out.reserve(rest.size());
    while (!rest.empty()) {
      const auto index = static_cast<std::ptrdiff_t>(linq_detail::NextRandomIndex(rest.size()));
      out.push_back(std::move(rest[static_cast<std::size_t>(index)]));
      rest.erase(rest.begin() + index);
    }
    return out;
  }

  // The elements ordered by a fresh random key each.
  template <std::ranges::input_range R>
  static std::vector<std::ranges::range_value_t<R>> Randomize(const R& source) {
    std::vector<std::pair<std::uint64_t, std::ranges::range_value_t<R>>> keyed;
    for (const auto& value : source) {
      keyed.emplace_back(engine::Rng().Next(), value);
    }
    std::ranges::stable_sort(keyed, {}, [](const auto& entry) { return entry.first; });
    std::vector<std::ranges::range_value_t<R>> out;
    out.reserve(keyed.size());
    for (auto& entry : keyed) {
      out.push_back(std::move(entry.second));
    }
    return out;
  }

  // Element `index` when it is below the count, else `ifnull`. Throws std::out_of_range
  // for a negative index.
  template <std::ranges::random_access_range R, class T>
  static std::ranges::range_value_t<R> TryGetElement(const R& seq, std::int64_t index,
                                                     const T& ifnull) {
    if (index >= static_cast<std::int64_t>(std::ranges::size(seq))) {
      return ifnull;
    }
    if (index < 0) {
      throw std::out_of_range("TryGetElement index " + std::to_string(index));
    }
    return std::ranges::begin(seq)[index];
  }

  // Element `index` when 0 <= index < count, else `defaultValue`.
  template <std::ranges::random_access_range R, class T>
  static std::ranges::range_value_t<R> ElementAtOrDefault(const R& list, std::int64_t index,
                                                          const T& defaultValue) {
    if (index < 0 || index >= static_cast<std::int64_t>(std::ranges::size(list))) {
      return defaultValue;
    }
    return std::ranges::begin(list)[index];
  }

  // Appends `newItem` and returns it.
  template <class List, class T>
  static T Addd(List& list, T newItem) {
    list.push_back(newItem);
    return newItem;
  }

  // The first element whose `position` is (x, y). Throws std::invalid_argument when none
  // is.
  template <std::ranges::input_range R>
  static auto& GetElement(R& seq, std::int32_t x, std::int32_t y) {
    for (auto& element : seq) {
      if (element.position.x == x && element.position.y == y) {
        return element;
      }
    }
    throw std::invalid_argument("no element at (" + std::to_string(x) + ", " + std::to_string(y) +
                                ")");
  }
};

}  // namespace duomatch
