// The language notification arrives on the host's thread while the main thread runs
// frames; the labels must record it there and change only on the main thread, losing no
// notification. Under ThreadSanitizer any unsynchronised access fails the run.

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "engine/game_object.h"
#include "engine/scene.h"
#include "engine/ui.h"
#include "i18n/devanagari_fixup.h"
#include "i18n/font_assets.h"
#include "i18n/language_translator.h"
#include "i18n/language_watch.h"
#include "i18n/localize_text_mesh_pro.h"
#include "support/match_fixture.h"
#include "support/scoped_ports.h"

namespace duomatch {
namespace {

class I18nThreadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::ResetModuleStatics();
    LanguageTranslator::Create(LoadFontAssets());
  }
  void TearDown() override { testing::ResetModuleStatics(); }

  engine::TextLabel& AddLabel(const std::string& key) {
    engine::GameObject& object = scene_.CreateObject(key);
    engine::TextLabel& label = object.AddComponent<engine::TextLabel>();
    label.fontSize = 20;
    LocalizeTextMeshPro& localizer = object.AddComponent<LocalizeTextMeshPro>();
    localizer.key = key;
    localizer.hindiTextSizeIncrease = 1;
    return label;
  }
  void Frame() { scene_.Tick(1.0 / 60); }
  // What the host's parameter call does for the language.
  static void SetLanguageOnThisThread(int key) { LanguageTranslator::Instance().SetLanguage(key); }

  testing::ScopedVirtualClock clock_;
  testing::ScopedLogCapture log_;
  engine::Scene scene_;
};

// Labels change language as often as the host says, never on the host's thread.
TEST_F(I18nThreadTest, HostThreadLanguageChangesReachEveryLabelOnTheMainThread) {
  std::vector<engine::TextLabel*> labels = {&AddLabel("Your turn"), &AddLabel("Wrong Move"),
                                            &AddLabel("Music")};
  Frame();

  constexpr int kCalls = 400;
  int hindiCalls = 0;
  std::atomic<bool> hostFinished{false};
  std::atomic<int> badTranslations{0};
  std::thread host([&] {
    for (int i = 0; i < kCalls; ++i) {
      const bool hindi = i % 3 != 0 || i == kCalls - 1;
      hindiCalls += hindi ? 1 : 0;
      SetLanguageOnThisThread(hindi ? 1 : 0);
      // The table is read from this thread too.
      const auto text = LanguageTranslator::Instance().TranslateToCurrentLanguage("Your turn");
      if (text != "Your turn" && text != "आपकी बारी")
        badTranslations.fetch_add(1);
    }
    hostFinished.store(true);
  });
  while (!hostFinished.load())
    Frame();
  host.join();
  Frame();

  EXPECT_EQ(badTranslations.load(), 0);
  for (engine::TextLabel* label : labels) {
    SCOPED_TRACE(label->gameObject().name());
    EXPECT_EQ(label->font, "Noto Sans Devanagari");
    EXPECT_FLOAT_EQ(label->fontSize, 20.0f + static_cast<float>(hindiCalls));
    EXPECT_EQ(label->gameObject().GetComponents<DevanagariFixup>().size(),
              static_cast<std::size_t>(hindiCalls));
  }
  EXPECT_EQ(labels[0]->text, "आपकी बारी");
  EXPECT_EQ(labels[2]->text, "संगीत");
}

// Labels subscribe on the main thread while the host's thread raises the list.
TEST_F(I18nThreadTest, LabelsMaySubscribeWhileTheHostRaises) {
  engine::TextLabel& label = AddLabel("Sound");
  engine::GameObject& object = label.gameObject();
  Frame();
  std::atomic<bool> hostFinished{false};
  std::thread host([&] {
    for (int i = 0; i < 400; ++i)
      SetLanguageOnThisThread(i % 2);
    hostFinished.store(true);
  });
  for (int frame = 0; !hostFinished.load(); ++frame) {
    object.SetActive(frame % 2 == 0);
    Frame();
  }
  host.join();
  object.SetActive(true);
  SetLanguageOnThisThread(1);
  Frame();
  EXPECT_EQ(label.text, "ध्वनि");
}

// A HUD part that re-translates only when its watch wakes it, and rests otherwise; its
// debug check counts the frames it rested with a change nobody had woken it for.
class WatchOwner : public engine::Component {
 public:
  LanguageWatch watch;
  int changesTaken = 0;
  int missedWhileResting = 0;

 protected:
  void OnEnable() override { watch.Start(*this); }
  void OnDisable() override { watch.Stop(); }
  void Update() override {
    if (watch.TakeChange())
      ++changesTaken;
    SleepUpdate();
  }
  void CheckAsleep() override { missedWhileResting += watch.Missed(*this) ? 1 : 0; }
};

// Changes raised on the host's thread wake the resting owner, are taken on the main
// thread, and the last one is never lost.
TEST_F(I18nThreadTest, ALanguageWatchWakesItsRestingOwnerFromTheHostThread) {
  WatchOwner& owner = scene_.CreateObject("owner").AddComponent<WatchOwner>();
  Frame();
  ASSERT_TRUE(owner.UpdateAsleep());
  std::atomic<bool> hostFinished{false};
  std::thread host([&] {
    for (int i = 0; i < 400; ++i)
      SetLanguageOnThisThread(i % 2);
    hostFinished.store(true);
  });
  while (!hostFinished.load())
    Frame();
  host.join();
  Frame();
  EXPECT_EQ(owner.missedWhileResting, 0);
  EXPECT_GE(owner.changesTaken, 1);
  EXPECT_TRUE(owner.UpdateAsleep());
  EXPECT_FALSE(owner.watch.TakeChange()) << "a change was left untaken";

  const int taken = owner.changesTaken;
  SetLanguageOnThisThread(0);
  Frame();
  EXPECT_EQ(owner.changesTaken, taken + 1);
  owner.SetEnabled(false);
  SetLanguageOnThisThread(1);
  EXPECT_FALSE(owner.watch.TakeChange());
}

}  // namespace
}  // namespace duomatch
