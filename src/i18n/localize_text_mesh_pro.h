#pragma once
// A scene label that follows the host's language. It sits beside the object's TextLabel
// and, on each language notification: with Hindi attaches a DevanagariFixup and enlarges
// the label by `hindiTextSizeIncrease`; then sets the language's font, then the
// translation of `key` when the table has one (otherwise the text is kept).
//
// The notification arrives on the host's thread, so the handler only records it and
// wakes the label through the scene's wake post; the label is changed in this
// component's next Update, on the main thread, and rests again until the next notice.
// Notifications that arrive between two frames are applied together, each Hindi one
// enlarging the label and adding a fix-up as if it had been applied alone.

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/component.h"
#include "engine/event.h"
#include "engine/wake_post.h"

namespace duomatch {

class LocalizeTextMeshPro final : public engine::Component {
 public:
  // The English source text, set in the scene.
  std::string key;
  // Added to the font size per Hindi notification, set in the scene.
  float hindiTextSizeIncrease = 0;

  LocalizeTextMeshPro();

 protected:
  void OnEnable() override;
  void Update() override;
  void OnDisable() override;
  void CheckAsleep() override;

 private:
  void ApplyLanguageNotices();

  // Notices not yet applied: the low half counts all, the high half the Hindi ones. One
  // word, so a notice is never seen half recorded. Shared with the handler, so that a
  // raise already under way on the host's thread never touches a freed label.
  std::shared_ptr<std::atomic<std::uint64_t>> pendingNotices_;
  std::shared_ptr<engine::WakePost> post_;
  engine::ScopedSubscription subscription_;
};

}  // namespace duomatch
