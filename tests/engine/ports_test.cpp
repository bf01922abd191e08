#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "engine/image_fetch.h"
#include "engine/sound.h"

namespace duomatch::engine {
namespace {

class ImageFetchTest : public ::testing::Test {
 protected:
  // Records "url:ok" or "url:error" per delivered result.
  ImageFetchCallback Record() {
    return [this](const FetchedImage& image) {
      delivered.push_back(image.url + ":" +
                          (image.ok ? std::to_string(image.bytes.size()) : image.error));
    };
  }

  ManualImageFetcher fetcher;
  std::vector<std::string> delivered;
};

TEST_F(ImageFetchTest, ResultsArriveOnDeliveryInFinishingOrder) {
  const FetchId a = fetcher.Fetch("http://a", Record());
  const FetchId b = fetcher.Fetch("http://b", Record());
  ASSERT_EQ(fetcher.Pending().size(), 2u);
  EXPECT_TRUE(fetcher.Succeed(b, {1, 2, 3}));
  EXPECT_TRUE(fetcher.Fail(a, "404"));
  EXPECT_TRUE(delivered.empty()) << "nothing runs before the frame delivers";

  fetcher.DeliverCompleted();
  EXPECT_EQ(delivered, (std::vector<std::string>{"http://b:3", "http://a:404"}));
  fetcher.DeliverCompleted();
  EXPECT_EQ(delivered.size(), 2u) << "each request is delivered once";
  EXPECT_FALSE(fetcher.Succeed(a, {})) << "no longer pending";
}

TEST_F(ImageFetchTest, CancelledRequestsAreNeverDelivered) {
  const FetchId a = fetcher.Fetch("http://a", Record());
  const FetchId b = fetcher.Fetch("http://b", Record());
  fetcher.Cancel(a);
  fetcher.Succeed(a, {});
  fetcher.DeliverCompleted();
  EXPECT_TRUE(delivered.empty());

  // A callback may cancel a request that finished in the same batch.
  const FetchId c = fetcher.Fetch("http://c", Record());
  fetcher.Cancel(b);
  // d finishes before c, so its callback runs first and cancels c, whose result is already
  // waiting. Finishing a request therefore does not yet guarantee its delivery.
  const FetchId d = fetcher.Fetch("http://d", [&](const FetchedImage&) {
    delivered.push_back("d");
    fetcher.Cancel(c);
  });
  fetcher.Succeed(d, {});
  fetcher.Succeed(c, {});
  fetcher.DeliverCompleted();
  EXPECT_EQ(delivered, (std::vector<std::string>{"d"}));
}

TEST_F(ImageFetchTest, UnavailableFetcherFailsEveryRequestAtDelivery) {
  UnavailableImageFetcher unavailable;
  unavailable.Fetch("http://x", Record());
  EXPECT_TRUE(delivered.empty());
  unavailable.DeliverCompleted();
  EXPECT_EQ(delivered, (std::vector<std::string>{"http://x:image fetch unavailable"}));
}

TEST(SoundPortTest, RecordingPlayerKeepsRolesInOrderFromAnyThread) {
  RecordingSoundPlayer player;
  // The player is a local object, so it is taken out again with nullptr before the test ends.
  // Otherwise later sounds would go through a dangling pointer.
  SetSoundPlayer(&player);
  CurrentSoundPlayer().PlayOneShot(sound_roles::kDrop);
  // The music switch follows a notification raised on the host's thread.
  std::thread host([] { CurrentSoundPlayer().SetMusicOn(false); });
  // Joining here makes sure the music setting has been recorded before it is read below.
  host.join();
  CurrentSoundPlayer().PlayOneShot(sound_roles::kStar, ClipPick::First);
  CurrentSoundPlayer().PlayOneShot(sound_roles::kDrop);
  SetSoundPlayer(nullptr);
  CurrentSoundPlayer().PlayOneShot(sound_roles::kDestroy);  // silent default

  EXPECT_EQ(player.OneShots(), (std::vector<RecordingSoundPlayer::OneShot>{
                                   {"drop", ClipPick::Random},
                                   {"star", ClipPick::First},
                                   {"drop", ClipPick::Random},
                               }));
  EXPECT_EQ(player.Count("drop"), 2);
  EXPECT_EQ(player.MusicSettings(), (std::vector<bool>{false}));
}

}  // namespace
}  // namespace duomatch::engine
