// Board strings, the server's colours, the initial fill, piece creation and the entry
// refill.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "board/field_board.h"
#include "board/game_properties.h"
#include "board/piece_source.h"
#include "board/square.h"
#include "engine/random.h"
#include "engine/sprite_renderer.h"
#include "engine/transform.h"
#include "items/color_component.h"
#include "items/item.h"
#include "items/object_pooler.h"
#include "support/board_fixture.h"

namespace duomatch::testing {
namespace {

// The span only views the string's own storage. In calls such as Chars("424") the argument is a
// temporary string that dies at the end of the full expression, so the span may be used during
// that call but must not be kept.
std::span<const char> Chars(const std::string& text) {
  return {text.data(), text.size()};
}

// Changes the colour and the flag together, because a piece of the placeholder colour is expected
// not to be combinable. A test that set just the colour would start from a state the board's own
// fill does not produce.
void MakePlaceholder(BoardPiece& piece) {
  piece.SetColor(kPlaceholderColor);
  piece.Combinable = false;
}

// One row of the sync table: a board, the server's string for it, and the expected results before
// and after the check.
struct SyncCase {
  const char* name;
  std::vector<std::string> rows;
  // Changes to the pieces before the check, by square number.
  std::function<void(BoardScene&)> setup;
  // Expected from GetBoardString, which lists squares below a wall as well.
  const char* boardString;
  // Expected from getCurrentBoardState, which leaves out squares below a wall.
  const char* currentState;
  // Read by square number, so holes and walls take up a character here although the two local
  // strings skip them.
  const char* server;
  bool inSync;
  // The state saved just before repainting; empty when the server string is too short and the
  // check gives up first.
  const char* preSync;
  // Rows are joined with '/', a hole shows as '#' and a wall square without a piece as '.'.
  const char* coloursAfter;
};

class BoardSyncTest : public ::testing::TestWithParam<SyncCase> {};

// Both strings are read before the sync check, since the check repaints pieces and would change
// them. The saved state is then compared in two places, the game properties and the board itself.
TEST_P(BoardSyncTest, StringsAndSyncCheck) {
  const SyncCase& c = GetParam();
  BoardScene s;
  GameProperties game;
  // The board reaches the game properties through the host, so this must be set before the check
  // for the saved state to arrive in them.
  s.host.game = &game;
  FieldBoard& board = s.Build(LevelFromRows(c.rows));
  if (c.setup) {
    c.setup(s);
  }
  EXPECT_EQ(board.GetBoardString(), c.boardString);
  EXPECT_EQ(board.getCurrentBoardState(), c.currentState);
  EXPECT_EQ(board.CheckIfBoardIsInSync(Chars(c.server)), c.inSync);
  // Wrapping the expected text in an optional means that even the too-short case must store an
  // empty string; an unset value would fail.
  EXPECT_EQ(game.oldBoardStateBeforeSync, std::optional<std::string>(c.preSync));
  EXPECT_EQ(board.oldBoardState(), c.preSync);
  EXPECT_EQ(s.Colours(), c.coloursAfter);
}

// In the wall case the squares are numbered 0 to 5 row by row. The server string "11x1x1" has an x
// at square 2, the wall, and at square 4, below it; neither is read. Squares 1 and 3 go from 2 and
// 3 to 1, while square 4 keeps its 0, which gives "11/.1/01".
const SyncCase kSyncCases[] = {
    {"RepaintsTheDifferingSquare",
     {"1 2", "3 0"},
     {},
     "1230",
     "1230",
     "1200",
     false,
     "1230",
     "12/00"},
    {"NothingToRepaint", {"1 2", "3 0"}, {}, "1230", "1230", "1230", true, "1230", "12/30"},
    // The hole's character is never read, whatever it is.
    {"HoleIsSkipped", {"1 #", "3 0"}, {}, "130", "130", "1x30", true, "130", "1#/30"},
    {"ShortStringChangesNothing", {"1 2", "3 0"}, {}, "1230", "1230", "000", false, "", "12/30"},
    {"LongerStringIsFine", {"1 2", "3 0"}, {}, "1230", "1230", "12309999", true, "1230", "12/30"},
    // Below a wall: listed by the local string only, and never repainted.
    {"WallHidesTheSquareBelow",
     {"E1 E2", "S 3", "0 1"},
     {},
     "12301",
     "1231",
     "11x1x1",
     false,
     "1231",
     "11/.1/01"},
    {"PlaceholderTakesTheServerColour",
     {"1 2"},
     [](BoardScene& s) { MakePlaceholder(*s.At(1, 0).item()); },
     "14",
     "14",
     "13",
     false,
     "14",
     "13"},
    {"ServerFourLeavesAPlaceholder",
     {"1 2"},
     [](BoardScene& s) { MakePlaceholder(*s.At(1, 0).item()); },
     "14",
     "14",
     "14",
     true,
     "14",
     "14"},
    {"SpecialPiecesAreRepaintedToo",
     {"1 2"},
     [](BoardScene& s) { s.At(0, 0).item()->currentType = ItemsTypes::PACKAGE; },
     "12",
     "12",
     "32",
     false,
     "12",
     "32"},
};

// The case names become part of the test names, so they must be unique and made of letters and
// digits, without spaces.
INSTANTIATE_TEST_SUITE_P(Boards, BoardSyncTest, ::testing::ValuesIn(kSyncCases),
                         [](const auto& info) { return std::string(info.param.name); });

// With "424" the first placeholder stays 4, the second becomes 2 and the plain 3 becomes 4. The
// flag has to follow the final colour in both directions, being set for 2 and cleared for 4.
TEST(BoardSyncChecksTest, SyncMakesEveryPieceOfARealColourCombinable) {
  BoardScene s;
  FieldBoard& board = s.Build(LevelFromRows({"1 2 3"}));
  MakePlaceholder(*s.At(0, 0).item());
  MakePlaceholder(*s.At(1, 0).item());
  // Set explicitly so that the false expected afterwards can only come from the sync.
  s.At(2, 0).item()->Combinable = true;
  EXPECT_FALSE(board.CheckIfBoardIsInSync(Chars("424")));
  EXPECT_FALSE(s.At(0, 0).item()->Combinable);  // painted with the placeholder colour
  EXPECT_TRUE(s.At(1, 0).item()->Combinable);
  EXPECT_FALSE(s.At(2, 0).item()->Combinable);  // was combinable, painted 4
  EXPECT_EQ(s.Colours(), "424");
}

// One board serves all four calls because the characters ahead of each bad one equal the colours
// already there, so nothing is repainted before the throw. The slash is the character just below
// '0', which tests the lower edge of the digit range.
TEST(BoardSyncChecksTest, BadServerCharactersEndTheCheckWithAnError) {
  BoardScene s;
  FieldBoard& board = s.Build(LevelFromRows({"1 2 3"}));
  EXPECT_THROW(board.CheckIfBoardIsInSync(Chars("1a3")), std::invalid_argument);
  EXPECT_THROW(board.CheckIfBoardIsInSync(Chars("1 3")), std::invalid_argument);
  EXPECT_THROW(board.CheckIfBoardIsInSync(Chars("1/3")), std::invalid_argument);
  // A digit past the colour pictures is refused by the piece's colour component.
  EXPECT_THROW(board.CheckIfBoardIsInSync(Chars("129")), std::out_of_range);
}

// Without its colour component a piece reports a number of several digits, and the board string
// contains that number in full. The string's length therefore need not equal the number of pieces.
TEST(BoardSyncChecksTest, PiecesWithoutAColourShowTheirHash) {
  BoardScene s;
  FieldBoard& board = s.Build(LevelFromRows({"1 2"}));
  Item& piece = *AsItem(s.At(1, 0).item());
  piece.colorableComponent = nullptr;
  const std::string hash = std::to_string(piece.color());
  EXPECT_GT(hash.size(), 1u);
  EXPECT_EQ(board.GetBoardString(), "1" + hash);
}

// The component is added directly, without building a level, so there are no squares. The two
// string methods answer this differently: one returns the word "empty", the other an empty string.
TEST(BoardSyncChecksTest, NoSquareArrayReadsEmpty) {
  BoardScene s;
  FieldBoard& board = s.scene.CreateObject("FieldBoard").AddComponent<FieldBoard>();
  EXPECT_EQ(board.GetBoardString(), "empty");
  EXPECT_EQ(board.getCurrentBoardState(), "");
}

// Squares are numbered row by row, so on this four-column board column 1 of row 1 is 1 * 4 + 1 =
// 5, and character 5 of "0123012301" is '1'. The string has ten characters for twelve squares,
// which is enough because the last two need no paint.
TEST(ReplenishTest, PaintsOnlyPlainPlaceholders) {
  BoardScene s;
  FieldBoard& board = s.Build(LevelFromRows({"1 1 1 1", "1 1 2 1", "1 1 1 1"}));
  MakePlaceholder(*s.At(1, 1).item());       // square 5
  BoardPiece& special = *s.At(3, 1).item();  // square 7
  MakePlaceholder(special);
  special.currentType = ItemsTypes::VERTICAL_STRIPED;
  // The half-transparent alpha is a marker: finding it on the painted piece's sprite shows that
  // painting also applies the board's current tint.
  board.currentColor = engine::Color{1, 1, 1, 0.5f};
  board.ReplenishItems(Chars("0123012301"));
  BoardPiece& painted = *s.At(1, 1).item();
  EXPECT_EQ(painted.color(), 1);
  EXPECT_TRUE(painted.Combinable);
  EXPECT_FLOAT_EQ(painted.GetSpriteRenderer()->color.a, 0.5f);
  EXPECT_EQ(s.At(2, 1).item()->color(), 2);  // not a placeholder: kept
  // Character 7 is '3', yet the special piece keeps the placeholder colour and stays uncombinable.
  EXPECT_EQ(special.color(), kPlaceholderColor);
  EXPECT_FALSE(special.Combinable);
}

TEST(ReplenishTest, PiecesPaintedFourStayOutOfEveryMatch) {
  // Colour 4 is the placeholder: three pieces painted with it neither match nor score.
  BoardScene s;
  // The three placeholders lie side by side, so they would form a run of three equal colours if
  // the match search did not leave them out.
  FieldBoard& board = s.Build(LevelFromRows({"1 2 3 1"}));
  for (int col = 0; col < 3; ++col) {
    MakePlaceholder(*s.At(col, 0).item());
  }
  // The last character is ignored because that piece is not a placeholder. It keeps colour 1,
  // which is why the sync string further down ends in 1 and finds nothing to change.
  board.ReplenishItems(Chars("4440"));
  for (int col = 0; col < 3; ++col) {
    EXPECT_EQ(s.At(col, 0).item()->color(), kPlaceholderColor);
    EXPECT_FALSE(s.At(col, 0).item()->Combinable) << col;
  }
  EXPECT_TRUE(s.At(1, 0).FindMatchesAround(FindSeparating::NONE, 3, nullptr).empty());
  // The turn start's sync check, which repaints nothing here, leaves them out too.
  EXPECT_TRUE(board.CheckIfBoardIsInSync(Chars("4441")));
  EXPECT_TRUE(s.At(1, 0).FindMatchesAround(FindSeparating::NONE, 3, nullptr).empty());
}

// Here the colour comes from the level, not from painting, so the fill itself must clear the flag.
// The fourth piece, of colour 1, shows that ordinary pieces still get it set.
TEST(InitialFillTest, LevelPieceOfThePlaceholderColourIsNotCombinable) {
  BoardScene s;
  s.Build(LevelFromRows({"4 4 4 1"}));
  for (int col = 0; col < 3; ++col) {
    EXPECT_FALSE(s.At(col, 0).item()->Combinable) << col;
  }
  EXPECT_TRUE(s.At(3, 0).item()->Combinable);
  EXPECT_TRUE(s.At(0, 0).FindMatchesAround(FindSeparating::NONE, 3, nullptr).empty());
}

TEST(ReplenishTest, TooShortOrBadStringsEndPaintingWithAnError) {
  BoardScene s;
  FieldBoard& board = s.Build(LevelFromRows({"1 2 3"}));
  // The length is not checked up front: squares needing no paint are never read.
  MakePlaceholder(*s.At(1, 0).item());
  // Square 0 has a real colour, so the 'x' is skipped; square 1 takes the '3'; square 2 would lie
  // past the end but is not looked up.
  EXPECT_NO_THROW(board.ReplenishItems(Chars("x3")));
  EXPECT_EQ(s.At(1, 0).item()->color(), 3);
  MakePlaceholder(*s.At(2, 0).item());
  // Now square 2 does need paint: "00" has no character 2, and "00q" has one that is not a digit.
  // Both fail before the piece is touched, so it keeps the placeholder colour.
  EXPECT_THROW(board.ReplenishItems(Chars("00")), std::out_of_range);
  EXPECT_THROW(board.ReplenishItems(Chars("00q")), std::invalid_argument);
  EXPECT_EQ(s.At(2, 0).item()->color(), kPlaceholderColor);
}

// ---- Filling and creating pieces ----

TEST(InitialFillTest, LevelColoursArePlacedAsGiven) {
  BoardScene s;
  FieldBoard& board = s.Build(LevelFromRows({"0 1 2", "3 # 1", "S 2 0"}));
  EXPECT_EQ(s.Colours(), "012/3#1/.20");
  for (const Square* sq : board.squaresArray) {
    if (const BoardPiece* piece = sq->item()) {
      // Piece and square must point at each other, and the board must be both the piece's field
      // and its fall listener.
      EXPECT_EQ(piece->square, sq);
      EXPECT_EQ(piece->field, &board);
      EXPECT_EQ(piece->fallListener, &board);
      // The initial fill puts pieces straight onto their squares, unlike the refill, whose pieces
      // start out needing to fall.
      EXPECT_FALSE(piece->needFall);
      EXPECT_FALSE(piece->tutorialItem);
      EXPECT_FLOAT_EQ(piece->transform().localScale.x, 0.42f);
      const engine::Vec3 at = sq->transform().position();
      // Pieces share their square's x and y and differ by 0.2 in z.
      EXPECT_EQ(piece->transform().position(), (engine::Vec3{at.x, at.y, at.z - 0.2f}));
    }
  }
}

// Checks that random squares get colours 0 to 3, never the placeholder 4, and that the same seed
// gives the same board twice.
TEST(InitialFillTest, RandomColoursAreDrawnFromTheSeed) {
  const std::vector<std::string> rows(5, "? ? ? ? ?");
  std::string first;
  for (int run = 0; run < 2; ++run) {
    BoardScene s;
    // The generator is shared and lives on between scenes, so it is seeded again on each run,
    // right before the build that draws from it.
    engine::Rng().Seed(99);
    s.Build(LevelFromRows(rows));
    const std::string colours = s.Colours();
    for (char c : colours) {
      EXPECT_TRUE((c >= '0' && c <= '3') || c == '/') << colours;
    }
    if (run == 0) {
      first = colours;
    } else {
      EXPECT_EQ(colours, first);
    }
  }
}

TEST(InitialFillTest, EveryPieceKindALevelCanNameIsPlaced) {
  BoardScene s;
  // Kinds 1 to 8 across the top row, plain pieces below; colours make no run.
  s.Build(LevelFromRows({"0 1 2 3 0 1 2 3", "1 2 3 0 1 2 3 0"},
                        [](nlohmann::json& sq, int col, int row) {
                          if (row == 0) {
                            // Columns 0 to 7 give kinds 1 to 8; column 2, for example, gives 3,
                            // which is PACKAGE.
                            sq["item"]["ItemType"] = col + 1;
                          }
                        }));
  for (int col = 0; col < 8; ++col) {
    const BoardPiece* piece = s.At(col, 0).item();
    ASSERT_NE(piece, nullptr) << col;
    EXPECT_EQ(piece->currentType, static_cast<ItemsTypes>(col + 1)) << col;
    // A kind named by the level marks the piece as a tutorial item; plain pieces from the initial
    // fill do not carry this mark.
    EXPECT_TRUE(piece->tutorialItem) << col;
    EXPECT_EQ(s.At(col, 1).item()->currentType, ItemsTypes::NONE) << col;
  }
  EXPECT_EQ(s.Colours(), "01230123/12301230");
}

TEST(InitialFillTest, PieceKindMissingFromThePoolFailsTheBoardWithALogLine) {
  BoardScene s;
  ObjectPooler& pool = *ObjectPooler::Instance();
  // The kind is removed from both the pool's configured entries and its ready copies, so neither
  // can supply it. This has to happen before the build, which is when the fill asks for the piece.
  std::erase_if(pool.itemsToPool, [](const ObjectPoolItem& e) { return e.poolName == "PACKAGE"; });
  std::erase_if(pool.pooledObjects,
                [](const ObjectPooler::PooledObject& e) { return e.key == "PACKAGE"; });
  EXPECT_THROW(s.Build(LevelFromRows({"0 0"},
                                     [](nlohmann::json& sq, int col, int) {
                                       if (col == 1) {
                                         sq["item"]["ItemType"] = 3;
                                       }
                                     })),
               std::runtime_error);
  EXPECT_TRUE(s.logs.sink().Contains(engine::LogLevel::Error, "there is no PACKAGE in pool "));
}

// A wall square holds no piece, but the fill still reads its level entry, and an ingredient named
// there is enough to raise the board's flag.
TEST(InitialFillTest, IngredientOnAClosedSquareOnlySetsTheFlag) {
  BoardScene s;
  FieldBoard& board = s.Build(LevelFromRows({"0 S"}, [](nlohmann::json& sq, int col, int) {
    if (col == 1) {
      sq["item"]["ItemType"] = static_cast<int>(ItemsTypes::INGREDIENT);
    }
  }));
  EXPECT_TRUE(board.IngredientsByEditor);
}

// The error from the missing colour picture is not swallowed by the fill; it leaves the build as
// the same exception type that a too-large server digit causes.
TEST(InitialFillTest, ColourWithoutAPictureFailsTheBoard) {
  BoardScene s;
  EXPECT_THROW(s.Build(LevelFromRows({"0 7"})), std::out_of_range);
}

TEST(GenItemTest, TemplateNameIsTheFallbackPoolKey) {
  BoardScene s;
  s.Build(LevelFromRows({"0 0"}));
  Square& square = s.At(1, 0);
  // Emptying the square first gives the new piece a free place. This is not an entry square, so no
  // refill steps in.
  square.SetItem(nullptr);
  ItemForEditor placed;
  placed.Item = "Item";
  BoardPiece* piece = square.GenItem(false, ItemsTypes::PACKAGE, 2, &placed);
  ASSERT_NE(piece, nullptr);
  EXPECT_EQ(square.item(), piece);
  EXPECT_EQ(piece->color(), 2);
}

// Stands in for the pool as the board's piece source: hands out the pool's copies except
// for refused keys, or a bare object that carries no piece; records every request.
class RecordingPieceSource : public PieceSource {
 public:
  // Installs itself on construction and remembers the source it replaces. Create it after the
  // board is built, or the initial fill's requests are recorded too, and let it go before the
  // scene that owns the bare object.
  explicit RecordingPieceSource(engine::Scene& scene) : bare(scene.CreateObject("bare")) {
    previous_ = PieceSource::Installed();
    PieceSource::Install(this);
  }
  // Restores the earlier source, so one test's recorder does not stay installed for the next.
  ~RecordingPieceSource() override { PieceSource::Install(previous_); }

  engine::GameObject* GetPooledObject(std::string_view tag, const engine::Object* activatedBy,
                                      bool active, bool canBeActive) override {
    // Recorded before any decision, so refused keys show up in the list as well.
    asked.emplace_back(tag);
    // Takes priority over the refused list: with this flag set, any key gets the bare object.
    if (handOutBare)
      return &bare;
    if (std::find(refused.begin(), refused.end(), tag) != refused.end())
      return nullptr;
    return previous_->GetPooledObject(tag, activatedBy, active, canBeActive);
  }
  // Only noted, not passed on to the real pool.
  void PutBack(engine::GameObject& obj) override { putBack.push_back(&obj); }

  std::vector<std::string> refused;
  bool handOutBare = false;
  std::vector<std::string> asked;
  std::vector<engine::GameObject*> putBack;
  engine::GameObject& bare;

 private:
  PieceSource* previous_ = nullptr;
};

// One request to GenItem, with the keys it should ask for, in order, and whether a piece should
// result.
struct SourceCase {
  const char* name;
  ItemsTypes kind;
  // The template name the square's level entry gives; "" for none.
  std::string blockItem;
  std::vector<std::string> refused;
  bool handOutBare;
  std::vector<std::string> asked;
  bool created;
};

// The kind's own name is asked for first, with "Item" standing for a plain piece. If that is
// refused, the template name from the level entry is tried, so a refused PACKAGE with template
// "Item" asks for PACKAGE and then Item. With no template the search ends after one request and
// GenItem throws.
TEST(GenItemTest, SquaresTakeTheirPiecesFromTheInstalledSource) {
  const std::vector<SourceCase> cases = {
      {"plain piece", ItemsTypes::NONE, "", {}, false, {"Item"}, true},
      {"special kind by its name", ItemsTypes::PACKAGE, "", {}, false, {"PACKAGE"}, true},
      {"refused kind falls back to the template",
       ItemsTypes::PACKAGE,
       "Item",
       {"PACKAGE"},
       false,
       {"PACKAGE", "Item"},
       true},
      {"refused kind without a template",
       ItemsTypes::PACKAGE,
       "",
       {"PACKAGE"},
       false,
       {"PACKAGE"},
       false},
      {"object without a piece", ItemsTypes::NONE, "", {}, true, {"Item"}, false},
  };
  for (const SourceCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets a fresh scene, so its pool and squares carry nothing over from the one
    // before.
    BoardScene s;
    s.Build(LevelFromRows({"0 0"}));
    Square& square = s.At(1, 0);
    square.SetItem(nullptr);
    RecordingPieceSource source(s.scene);
    source.refused = c.refused;
    source.handOutBare = c.handOutBare;
    ItemForEditor placed;
    if (!c.blockItem.empty())
      placed.Item = c.blockItem;
    if (c.created) {
      BoardPiece* piece = square.GenItem(false, c.kind, 1, &placed);
      ASSERT_NE(piece, nullptr);
      EXPECT_EQ(square.item(), piece);
      EXPECT_TRUE(source.putBack.empty());
    } else {
      EXPECT_THROW(square.GenItem(false, c.kind, 1, &placed), std::runtime_error);
      // A failed creation must leave the square empty, not half filled.
      EXPECT_EQ(square.item(), nullptr);
      // A handed-out object that is no piece goes back.
      EXPECT_EQ(source.putBack, c.handOutBare ? std::vector<engine::GameObject*>{&source.bare}
                                              : std::vector<engine::GameObject*>{});
    }
    EXPECT_EQ(source.asked, c.asked);
  }
}

TEST(GenItemTest, FallingPieceStartsOneSquareBeforeItsSquare) {
  BoardScene s;
  RecordingPieceActions actions;
  s.Build(LevelFromRows({"E 0", "0 ^"}));
  // A piece falling down starts 1.2 above its square. On the '^' square, where pieces move
  // upwards, it starts 1.2 below, hence the negative offset.
  for (const auto& [col, row, dy] : {std::tuple{0, 1, 1.2f}, {1, 1, -1.2f}}) {
    Square& square = s.At(col, row);
    square.SetItem(nullptr);
    BoardPiece* piece = square.GenItem(true, ItemsTypes::NONE, 3);
    ASSERT_NE(piece, nullptr);
    const engine::Vec3 at = square.transform().position();
    EXPECT_NEAR(piece->transform().position().y, at.y + dy, 1e-5f);
    EXPECT_NEAR(piece->transform().position().z, at.z - 0.2f, 1e-5f);
    EXPECT_TRUE(piece->JustCreatedItem());
    EXPECT_TRUE(piece->needFall);
    EXPECT_EQ(square.item(), piece);
  }
  // Each was started along its path to its square.
  ASSERT_EQ(actions.falls.size(), 2u);
  // The path includes the square the piece comes from as well as its target.
  EXPECT_EQ(actions.falls[0].path, (std::vector<Square*>{&s.At(0, 0), &s.At(0, 1)}));
}

TEST(GenItemTest, WhilePlayingASquareUnderRestingPiecesStaysFree) {
  BoardScene s;
  s.Build(LevelFromRows({"E", "0", "0"}));
  // The two creations below are the same call; the game status is what makes the difference
  // between them.
  s.host.status = GameState::Playing;
  Square& bottom = s.At(0, 2);
  bottom.SetItem(nullptr);
  BoardPiece* piece = bottom.GenItem(true, ItemsTypes::NONE, 1);
  ASSERT_NE(piece, nullptr);
  EXPECT_EQ(bottom.item(), nullptr);
  // The link is one-sided here: the piece knows its target square, but the square does not hold
  // the piece yet.
  EXPECT_EQ(piece->square, &bottom);
  s.host.status = GameState::WaitingForNextTurn;
  BoardPiece* placed = bottom.GenItem(true, ItemsTypes::NONE, 1);
  EXPECT_EQ(bottom.item(), placed);
}

TEST(GenItemTest, ClosedHoleGetsNoPiece) {
  BoardScene s;
  s.Build(LevelFromRows({"0 #"}));
  // The callers skip holes; the square itself refuses only a hole that is also closed.
  Square& hole = s.At(1, 0);
  hole.canMoveIn = false;
  // A closed hole is an expected case and yields null, whereas a piece that cannot be supplied
  // makes GenItem throw.
  EXPECT_EQ(hole.GenItem(false, ItemsTypes::NONE, 1), nullptr);
  EXPECT_EQ(hole.item(), nullptr);
}

TEST(EntryRefillTest, EmptiedEntrySquareGetsAFallingPlaceholder) {
  BoardScene s;
  RecordingPieceActions actions;
  s.Build(LevelFromRows({"E1 E2", "0 0"}));
  BoardPiece* old = s.At(0, 0).item();
  // Emptying an entry square creates its refill within this same call; the next line finds the new
  // piece without any frame being run.
  s.At(0, 0).SetItem(nullptr);
  BoardPiece* refill = s.At(0, 0).item();
  ASSERT_NE(refill, nullptr);
  EXPECT_NE(refill, old);
  EXPECT_EQ(refill->color(), kPlaceholderColor);
  EXPECT_FALSE(refill->Combinable);
  EXPECT_TRUE(refill->needFall);
  EXPECT_TRUE(refill->JustCreatedItem());
  // One fall is expected, from the single entry square emptied so far.
  ASSERT_EQ(actions.falls.size(), 1u);
  EXPECT_EQ(actions.falls[0].piece, refill);
  // A square that is not an entry square is just emptied.
  s.At(1, 1).SetItem(nullptr);
  EXPECT_EQ(s.At(1, 1).item(), nullptr);
}

TEST(EntryRefillTest, EmptyPoolLogsAndCreatesNothing) {
  BoardScene s;
  s.Build(LevelFromRows({"E1"}));
  ObjectPooler* pool = ObjectPooler::Instance();
  ASSERT_NE(pool, nullptr);
  s.scene.Destroy(pool->gameObject());
  // The destruction takes effect as frames run, so the pool is confirmed gone before the square is
  // emptied.
  s.Run(0.02);
  ASSERT_EQ(ObjectPooler::Instance(), nullptr);
  s.At(0, 0).SetItem(nullptr);
  EXPECT_EQ(s.At(0, 0).item(), nullptr);
  // The refill path reports a missing pool with a log line and leaves the square empty, without
  // throwing. The message names the kind, NONE, and not the pool key "Item".
  EXPECT_TRUE(s.logs.sink().Contains(engine::LogLevel::Error, "there is no NONE in pool "));
  s.Run(0.1);  // the refill task has ended; frames go on
  EXPECT_EQ(s.At(0, 0).item(), nullptr);
}

TEST(RegenItemsTest, NewColoursOnlyForPlainPiecesOnPlayableSquares) {
  BoardScene s;
  FieldBoard& board = s.Build(LevelFromRows({"E1 E1 E1", "S 1 1", "1 1 1"}));
  s.At(2, 2).item()->currentType = ItemsTypes::PACKAGE;
  // A fixed seed makes the redrawn colours the same on each run, so the outcome does not vary.
  engine::Rng().Seed(5);
  board.RegenItems(false);
  EXPECT_EQ(s.At(0, 2).item()->color(), 1);  // below the wall
  EXPECT_EQ(s.At(2, 2).item()->color(), 1);  // special
  // A redrawn piece may get colour 1 again, so the test asks only that at least one of the six
  // eligible pieces changed. The nine squares less the wall, the one below it and the special
  // piece leave those six.
  bool changed = false;
  for (const auto& [col, row] : {std::pair{0, 0}, {1, 0}, {2, 0}, {1, 1}, {2, 1}, {1, 2}}) {
    changed = changed || s.At(col, row).item()->color() != 1;
  }
  EXPECT_TRUE(changed);
}

}  // namespace
}  // namespace duomatch::testing
