/*
 * Builds the match HUD as a tree of scene objects and wires its parts to the game objects passed
 * in. The UI manager's object becomes the HUD canvas and holds the tint, panels, prize list,
 * nudges and loading overlay, while the exit dialog gets a root canvas of its own. One builder
 * runs the steps in a fixed order, because later steps read pointers that earlier ones stored: the
 * nudges and the camera handle need the finished top panel. Creation order and the explicit
 * sibling calls decide what covers what. Callbacks that may outlive their targets hold object
 * references and check them before use.
 */
#include "scene/hud_objects.h"

#include <functional>
#include <utility>
#include <vector>

#include "clock/turn_timer.h"
#include "engine/camera.h"
#include "engine/camera_shake.h"
#include "engine/canvas.h"
#include "engine/game_object.h"
#include "engine/ui.h"
#include "engine/ui_event_system.h"
#include "i18n/language_translator.h"
#include "i18n/localize_text_mesh_pro.h"
#include "input/input_receiver.h"
#include "match/candy_board.h"
#include "scoring/score_manager.h"
#include "scoring/score_view.h"
#include "ui/alpha_adjuster.h"
#include "ui/camera_shake_handler.h"
#include "ui/coin_collect_animator.h"
#include "ui/exit_manager.h"
#include "ui/nudge_controller.h"
#include "ui/orientation_game_camera_handle.h"
#include "ui/orientation_listener.h"
#include "ui/pannel_handler.h"
#include "ui/player_view.h"
#include "ui/preference_toggles.h"
#include "ui/prize_pool_view.h"
#include "ui/rect_lerper.h"
#include "ui/skips_view.h"
#include "ui/switch.h"
#include "ui/ui_manager.h"

namespace duomatch {

namespace {

using engine::Color;
using engine::GameObject;
using engine::RectTransform;
using engine::Scene;
using engine::TextAlignment;
using engine::Vec2;

// Where a UI rectangle sits in its parent.
struct Place {
  // The defaults centre a 100 by 100 box on the middle of the parent; callers that name just some
  // fields of Place rely on the rest.
  Vec2 anchorMin{0.5f, 0.5f};
  Vec2 anchorMax{0.5f, 0.5f};
  Vec2 pivot{0.5f, 0.5f};
  Vec2 position;
  Vec2 size{100, 100};
};

// The anchors sit on opposite corners of the parent and the size adds nothing to that span, so the
// rectangle fills its parent and follows its size.
Place Stretch() {
  return {
      .anchorMin = {0, 0}, .anchorMax = {1, 1}, .pivot = {0.5f, 0.5f}, .position = {}, .size = {}};
}

// Anchored and pivoted at the same point of the parent, e.g. {0.5, 1} for top centre.
Place At(Vec2 anchor, Vec2 position, Vec2 size) {
  // With the pivot on the anchor, offsets are measured between matching edges. At({1, 1}, {-60,
  // -170}, size) puts the box's top right corner 60 units left of and 170 below the parent's top
  // right corner.
  return {.anchorMin = anchor,
          .anchorMax = anchor,
          .pivot = anchor,
          .position = position,
          .size = size};
}

// Reuses a RectTransform the object already has, so it can re-place objects made elsewhere, such
// as the seat panels and the clock, as well as new ones.
RectTransform& Layout(GameObject& object, const Place& place) {
  RectTransform* rect = object.GetComponent<RectTransform>();
  if (rect == nullptr)
    rect = &object.AddComponent<RectTransform>();
  rect->SetAnchorMin(place.anchorMin);
  rect->SetAnchorMax(place.anchorMax);
  rect->SetPivot(place.pivot);
  rect->SetSizeDelta(place.size);
  rect->SetAnchoredPosition(place.position);
  return *rect;
}

// The rectangle is laid out before the object is returned, so callers can dereference its
// RectTransform without a null check, as AddSlide does.
GameObject& UiObject(Scene& scene, std::string name, GameObject& parent, const Place& place) {
  GameObject& object = scene.CreateObject(std::move(name), &parent);
  Layout(object, place);
  return object;
}

// Pictures take presses by default, which buttons and blocking overlays need. Pass false for
// decoration, or it would catch presses meant for what lies beneath it.
engine::Image& AddImage(GameObject& object, std::string sprite, Color color = Color::White(),
                        bool raycastTarget = true) {
  engine::Image& image = object.AddComponent<engine::Image>();
  image.sprite = std::move(sprite);
  image.color = color;
  image.raycastTarget = raycastTarget;
  return image;
}

// The label that the current language's font suits; `key` is the English text a scene
// label translates itself from ("" for texts the code writes, which still follow the
// language's font and size).
struct LabelStyle {
  float size = 36;
  TextAlignment alignment = TextAlignment::Center;
  Color color = Color::White();
  bool wrap = false;
};

// Keeps references to the scene, the match objects and the settings, so it must not outlive them.
// Callbacks made here capture copies or object references and not the builder, which is gone once
// BuildHudObjects returns.
class HudBuilder {
 public:
  HudBuilder(Scene& scene, const MatchSceneObjects& objects, const HudSceneSettings& settings)
      : scene_(scene), objects_(objects), settings_(settings) {
    // The font is chosen once per build: the current language's font if there is one, otherwise
    // the one in the settings. Labels made by AddLabel start with this name.
    if (auto font = LanguageTranslator::Instance().GetTMP_FontAsset())
      font_ = font->name;
    else
      font_ = settings.font;
  }

  HudObjects Build();

 private:
  engine::TextLabel& AddLabel(GameObject& object, const std::string& text, const LabelStyle& style,
                              const std::string& key = "");
  engine::TextLabel& Label(std::string name, GameObject& parent, const Place& place,
                           const std::string& text, const LabelStyle& style,
                           const std::string& key = "");
  RectLerper& AddSlide(GameObject& object, Vec2 hidden, Vec2 shown, float seconds);
  engine::Button& AddButton(GameObject& object, std::function<void()> onClick);

  engine::Canvas& PrepareHudCanvas();
  void BuildTint(GameObject& canvas);
  RectLerper& BuildTopPanel(GameObject& canvas);
  RectLerper& BuildBottomPanel(GameObject& canvas);
  void BuildSeatPanel(PlayerView& view, GameObject& topPanel, bool mine);
  SkipsView& BuildSkips(GameObject& panel, bool mine);
  void BuildPrize(GameObject& canvas, GameObject& topPanel);
  void BuildNudges(GameObject& canvas, GameObject& fieldAnchor);
  void BuildLoadingMenu(GameObject& canvas);
  void BuildCamera();
  void BuildCoins(GameObject& prizeButton);
  void BuildExitDialog();
  Switch& BuildSwitchRow(GameObject& dialog, std::string name, float y, const std::string& key,
                         bool (*toggle)());

  Scene& scene_;
  const MatchSceneObjects& objects_;
  const HudSceneSettings& settings_;
  std::string font_;
  // Filled in step by step and returned by Build. BuildNudges and BuildCamera also read its
  // canvas, and BuildCamera its bottom panel, so those must be stored first.
  HudObjects hud_;
  // Set at the start of Build, before any step that dereferences it.
  UIManager* ui_ = nullptr;
  // Stored by BuildTopPanel; BuildNudges and BuildCamera hand it on, so both must come later.
  engine::RectTransform* topPanelRect_ = nullptr;
  // Stored by BuildPrize so that Build can restack it directly beneath the prize panel after the
  // nudges exist.
  GameObject* prizeOutside_ = nullptr;
};

// Puts a text and its translator on one object. The key is passed separately from the text because
// they differ for values written at run time: the score starts as "0" with an empty key.
engine::TextLabel& HudBuilder::AddLabel(GameObject& object, const std::string& text,
                                        const LabelStyle& style, const std::string& key) {
  engine::TextLabel& label = object.AddComponent<engine::TextLabel>();
  label.text = text;
  label.font = font_;
  label.fontSize = style.size;
  label.alignment = style.alignment;
  label.color = style.color;
  label.wordWrapping = style.wrap;
  // Labels often lie over a button's picture, so they let presses through to it.
  label.raycastTarget = false;
  LocalizeTextMeshPro& localize = object.AddComponent<LocalizeTextMeshPro>();
  localize.key = key;
  localize.hindiTextSizeIncrease = settings_.hindiTextSizeIncrease;
  return label;
}

engine::TextLabel& HudBuilder::Label(std::string name, GameObject& parent, const Place& place,
                                     const std::string& text, const LabelStyle& style,
                                     const std::string& key) {
  return AddLabel(UiObject(scene_, std::move(name), parent, place), text, style, key);
}

// Puts the object at its hidden place at once and gives the mover the shown place as its target;
// no slide is started here. The position given in the object's Place is overwritten, which is why
// callers leave it empty. The object must already have a RectTransform.
RectLerper& HudBuilder::AddSlide(GameObject& object, Vec2 hidden, Vec2 shown, float seconds) {
  RectTransform& rect = *object.GetComponent<RectTransform>();
  rect.SetAnchoredPosition(hidden);
  RectLerper& lerper = object.AddComponent<RectLerper>();
  lerper._rectTransform = &rect;
  lerper._target = shown;
  lerper.timeToLerp = seconds;
  lerper.lerpTweenType = engine::Ease::SineOut;
  return lerper;
}

engine::Button& HudBuilder::AddButton(GameObject& object, std::function<void()> onClick) {
  engine::Button& button = object.AddComponent<engine::Button>();
  // The button lives as long as its object; so does this subscription.
  button.onClick.Subscribe(std::move(onClick));
  return button;
}

// Adds a RectTransform and a canvas just where they are missing, so it works on a bare object and
// on one that is already set up. The scaling settings are overwritten in both cases, and the
// layout is updated after them so that it uses the new values.
engine::Canvas& HudBuilder::PrepareHudCanvas() {
  GameObject& canvasObject = ui_->gameObject();
  if (canvasObject.GetComponent<RectTransform>() == nullptr)
    canvasObject.AddComponent<RectTransform>();
  engine::Canvas* canvas = canvasObject.GetComponent<engine::Canvas>();
  if (canvas == nullptr)
    canvas = &canvasObject.AddComponent<engine::Canvas>();
  canvas->referenceResolution = settings_.referenceResolution;
  canvas->matchWidthOrHeight = settings_.matchWidthOrHeight;
  canvas->screenMatchMode = settings_.screenMatchMode;
  canvas->UpdateLayout();
  return *canvas;
}

void HudBuilder::BuildTint(GameObject& canvas) {
  GameObject& tint = UiObject(scene_, "Tint", canvas, Stretch());
  // Under every panel, over the board.
  tint.transform().SetAsFirstSibling();
  // The tint covers the whole canvas, so it must not take presses or it would catch those meant
  // for the board.
  ui_->tint = &AddImage(tint, "", settings_.tintColor, false);
}

// Spans the canvas's width and hangs from its top edge. The hidden offset equals the panel's own
// height: at a height of 300 the pivot, on the panel's top edge, rests 300 units above the screen
// and the bottom edge just touches the screen's top.
RectLerper& HudBuilder::BuildTopPanel(GameObject& canvas) {
  const float height = settings_.topPanelHeight;
  GameObject& panel = UiObject(scene_, "TopPanel", canvas,
                               {.anchorMin = {0, 1},
                                .anchorMax = {1, 1},
                                .pivot = {0.5f, 1},
                                .position = {},
                                .size = {0, height}});
  AddImage(panel, settings_.topPanelPicture);
  topPanelRect_ = panel.GetComponent<RectTransform>();
  // Out of sight above the screen until the HUD slides in.
  return AddSlide(panel, {0, height}, {0, 0}, settings_.panelSlideSeconds);
}

// The mirror image of the top panel: pivoted on its bottom edge and moved down by its own height,
// so at rest its top edge lies on the screen's bottom edge.
RectLerper& HudBuilder::BuildBottomPanel(GameObject& canvas) {
  const float height = settings_.bottomPanelHeight;
  GameObject& panel = UiObject(scene_, "BottomPanel", canvas,
                               {.anchorMin = {0, 0},
                                .anchorMax = {1, 0},
                                .pivot = {0.5f, 0},
                                .position = {},
                                .size = {0, height}});
  AddImage(panel, settings_.bottomPanelPicture);
  Label("MovesLeftCaption", panel, At({0.5f, 1}, {0, -30}, {600, 56}), "Moves Left", {.size = 36},
        "Moves Left");
  // Starts empty with no key, since the number is written through the UI manager's pointer while
  // the caption above it translates itself.
  ui_->movesLeftLabel =
      &Label("MovesLeft", panel, At({0.5f, 1}, {0, -92}, {300, 80}), "", {.size = 64});
  return AddSlide(panel, {0, -height}, {0, 0}, settings_.panelSlideSeconds);
}

// Builds a seat's row of three skip dots and the slide that carries it. The slide moves the outer
// object while its start and complete events show and hide the inner row, so the object with the
// view stays active when the dots are out of sight.
SkipsView& HudBuilder::BuildSkips(GameObject& panel, bool mine) {
  // Tucked inside the seat panel and out of sight; slides out below it while shown.
  GameObject& dots = UiObject(scene_, "Skips", panel, At({0.5f, 0}, {0, 40}, {180, 50}));
  // First among the panel's children, so the dots pass behind the seat panel's other parts.
  dots.transform().SetAsFirstSibling();
  dots.SetActive(false);
  // The row is 50 high and pivoted on its bottom edge. At 40 it lies within the panel; at -54 its
  // top edge is at -4, four units clear below the panel.
  RectLerper& slide = AddSlide(dots, {0, 40}, {0, -54}, 0.25f);
  SkipsView& view = dots.AddComponent<SkipsView>();
  view._rectLerper = &slide;
  view.skipDuration = settings_.skipDuration;
  view.skipScriptable = settings_.skipSprites;
  // The seat panel draws nothing behind its parts, so the row is hidden at rest instead
  // of lying under the score.
  GameObject& row = UiObject(scene_, "Row", dots, Stretch());
  row.SetActive(false);
  // The slide's handlers keep a reference that can be tested, so an event after the row is
  // destroyed does nothing.
  engine::ObjectRef<GameObject> rowRef(row);
  slide.OnLerpStart.Subscribe([rowRef] {
    if (GameObject* live = rowRef.get())
      live->SetActive(true);
  });
  slide.OnLerpComplete.Subscribe([rowRef] {
    if (GameObject* live = rowRef.get())
      live->SetActive(false);
  });
  // The own seat uses the blue dot and the opponent's the purple one.
  const std::string& dot = mine ? settings_.skipSprites.blueDot : settings_.skipSprites.purpleDot;
  for (int i = 0; i < 3; ++i) {
    // The offsets come out as -60, 0 and 60. With dots 44 wide that leaves gaps of 16 and a total
    // width of 164, inside the row's 180.
    GameObject& image = UiObject(scene_, "Dot" + std::to_string(i), row,
                                 At({0.5f, 0.5f}, {static_cast<float>(i - 1) * 60, 0}, {44, 44}));
    view.skipImages.emplace_back(&AddImage(image, dot, Color::White(), false));
  }
  // Activated after the mover, the sprites and the three images are in place, so the view never
  // becomes active half filled.
  dots.SetActive(true);
  return view;
}

// Turns an existing player view into a seat panel inside the top panel. Both seats share this
// code: `mine` picks the side, the name's text, the info button's corner and the dot colour. The
// view's fields are filled while the panel is inactive, so new wiring belongs before the final
// SetActive.
void HudBuilder::BuildSeatPanel(PlayerView& view, GameObject& topPanel, bool mine) {
  GameObject& panel = view.gameObject();
  // Inactive while wired, so that the panel's enable step sees its buttons.
  panel.SetActive(false);
  // Moved under the top panel before Layout, because the anchors are relative to the parent.
  panel.SetParent(&topPanel, false);
  const float inset = settings_.seatPanelInset;
  // The inset's sign flips with the side: at 20, the own panel starts 20 units in from the left
  // edge and the opponent's ends 20 units in from the right.
  Layout(panel, mine ? At({0, 0.5f}, {inset, -10}, settings_.seatPanelSize)
                     : At({1, 0.5f}, {-inset, -10}, settings_.seatPanelSize));
  view.CharLimit = settings_.nameCharLimit;
  view.startMargin = settings_.moverStartMargin;
  // Gives a part its own alpha adjuster and lists it with the view. A new part that should fade
  // with the seat has to be passed through here as well.
  auto fade = [&view](GameObject& object) {
    view.alphaAdjusters.emplace_back(&object.AddComponent<AlphaAdjuster>());
  };

  GameObject& frame = UiObject(scene_, "Picture", panel, At({0.5f, 1}, {0, -10}, {150, 150}));
  AddImage(frame, settings_.avatarPicture);
  fade(frame);
  // The panel connects its own buttons.
  view.profile_button = &frame.AddComponent<engine::Button>();
  GameObject& holder = UiObject(scene_, "ProfileHolder", frame, Stretch());
  view.profile_image = &AddImage(holder, "");
  view.profile_Holder = &holder;
  // The holder fills the frame and would cover the avatar picture, so it stays inactive until
  // there is a profile picture to show.
  holder.SetActive(false);

  // The own panel shows the scene's name, translated.
  const LabelStyle nameStyle{.size = 34};
  engine::TextLabel& name =
      mine ? Label("Name", panel, At({0.5f, 1}, {0, -168}, {300, 46}), "You", nameStyle, "You")
           : Label("Name", panel, At({0.5f, 1}, {0, -168}, {300, 46}), "", nameStyle);
  view.name_text = &name;
  fade(name.gameObject());

  // Kept in a variable because the flying points' views below must be laid out at exactly the same
  // place as the score.
  const Place scorePlace = At({0.5f, 1}, {0, -214}, {300, 60});
  engine::TextLabel& score = Label("Score", panel, scorePlace, "0", {.size = 52});
  view.score_text = &score;
  fade(score.gameObject());
  // The points fly to the score.
  for (ScoreView* holderView : panel.GetComponentsInChildren<ScoreView>(true)) {
    // The search can return a view on the panel itself; laying that one out would move and shrink
    // the whole seat panel to the score's box.
    if (&holderView->gameObject() != &panel)
      Layout(holderView->gameObject(), scorePlace);
  }

  engine::TextLabel& mover = Label("Mover", panel, At({0.5f, 1}, {0, -276}, {170, 40}), "",
                                   {.size = 28, .alignment = TextAlignment::Center});
  view.mover_text = &mover;
  fade(mover.gameObject());
  // A child of the mover label that fills it, so the small text in its top left corner moves along
  // with the mover.
  engine::TextLabel& high = Label("MoverHigh", mover.gameObject(), Stretch(), "",
                                  {.size = 18, .alignment = TextAlignment::TopLeft});
  view.mover_text_high = &high;
  fade(high.gameObject());

  // Sits in the top corner that faces the middle of the screen: the right one on the own panel,
  // the left one on the opponent's.
  GameObject& info = UiObject(scene_, "Info", panel, At({mine ? 1.0f : 0.0f, 1}, {0, 0}, {56, 56}));
  AddImage(info, settings_.infoPicture);
  view.info_button = &info.AddComponent<engine::Button>();
  view._skips = &BuildSkips(panel, mine);
  panel.SetActive(true);
}

// Builds the prize list, the button that opens it and the surface that closes it. The button lives
// in the top panel while the list hangs from the canvas, so the two are linked through a checked
// reference.
void HudBuilder::BuildPrize(GameObject& canvas, GameObject& topPanel) {
  GameObject& panel =
      UiObject(scene_, "PrizePanel", canvas, At({0.5f, 1}, {}, settings_.prizePanelSize));
  AddImage(panel, settings_.prizePanelPicture);
  // Both offsets are for the panel's top edge. With a panel 400 high and a top panel of 300, it
  // rests at 440, its bottom edge 40 above the screen, and opens at -310, ten units below the top
  // panel.
  RectLerper& slide = AddSlide(panel, {0, settings_.prizePanelSize.y + 40},
                               {0, -(settings_.topPanelHeight + 10)}, 0.3f);
  PrizePoolView& view = panel.AddComponent<PrizePoolView>();
  view.rectLerper = &slide;
  hud_.prizePool = &view;
  struct Row {
    const char* name;
    const char* key;
    float y;
  };
  // The order matters: the amounts and boxes collected from these rows are handed to the view by
  // index further down.
  const Row rows[] = {
      {"Winner", "Winner", -60}, {"RunnerUp", "Runner Up", -170}, {"EntryFee", "Entry Fee", -280}};
  std::vector<engine::TextLabel*> amounts;
  std::vector<RectTransform*> boxes;
  for (const Row& row : rows) {
    Label(std::string(row.name) + "Caption", panel, At({0, 1}, {60, row.y}, {360, 64}), row.key,
          {.size = 36, .alignment = TextAlignment::Left}, row.key);
    GameObject& box = UiObject(scene_, std::string(row.name) + "Box", panel,
                               At({1, 1}, {-60, row.y}, settings_.amountBoxSize));
    AddImage(box, settings_.buttonPicture, Color::White(), false);
    amounts.push_back(&Label("Amount", box, Stretch(), "0", {.size = 36}));
    boxes.push_back(box.GetComponent<RectTransform>());
  }
  // Indices follow the table above: 0 is the winner, 1 the runner-up, 2 the entry fee. Reordering
  // the rows without changing these would show amounts beside the wrong captions.
  view.winningAmount = amounts[0];
  view.runnerUpAmmount = amounts[1];
  view.entryFee = amounts[2];
  view.winningRect = boxes[0];
  view.runnerUpRect = boxes[1];

  GameObject& button =
      UiObject(scene_, "PrizeButton", topPanel, At({0.5f, 1}, {0, -30}, settings_.prizeButtonSize));
  AddImage(button, settings_.buttonPicture);
  engine::ObjectRef<PrizePoolView> viewRef(view);
  AddButton(button, [viewRef] {
    if (PrizePoolView* live = viewRef.get())
      live->ExpanPanel();
  });
  Label("PrizePoolCaption", button, At({0.5f, 1}, {0, -6}, {280, 40}), "Prize Pool", {.size = 28},
        "Prize Pool");
  view.prizePool = &Label("PrizePool", button, At({0.5f, 0}, {0, 6}, {280, 46}), "0", {.size = 38});

  // A press anywhere outside the open panel closes it; it draws nothing and blocks no
  // button.
  GameObject& outside = UiObject(scene_, "PrizePanelOutside", canvas, Stretch());
  prizeOutside_ = &outside;
  PannelHandler& handler = outside.AddComponent<PannelHandler>();
  handler.panel = panel.GetComponent<RectTransform>();
  handler.onOutsideClick.Subscribe([viewRef] {
    if (PrizePoolView* live = viewRef.get())
      live->ClosePanel();
  });
  BuildCoins(button);
}

// Coins fly to the prize button from the own seat panel. Without an own player the start rectangle
// is left at its default.
void HudBuilder::BuildCoins(GameObject& prizeButton) {
  GameObject& holder = UiObject(scene_, "CoinHolder", prizeButton, Stretch());
  CoinCollectAnimator& coins = holder.AddComponent<CoinCollectAnimator>();
  coins.coinHolder = &holder;
  coins.target = &prizeButton;
  if (objects_.myPlayer != nullptr)
    coins.fromPos = objects_.myPlayer->gameObject().GetComponent<RectTransform>();
  coins.offset = settings_.coinOffset;
  // Copied because the template keeps its function after this builder and its settings reference
  // are gone.
  const std::string picture = settings_.coinPicture;
  const Vec2 size = settings_.coinSize;
  // Each call makes a fresh coin with no parent, so placing it in the tree is left to whoever uses
  // the template. Coins take no presses, which keeps the button under them usable.
  coins.coinPrefab = ObjectTemplate{"Coin", [picture, size](Scene& scene) -> GameObject& {
                                      GameObject& coin = scene.CreateObject("Coin");
                                      coin.AddComponent<RectTransform>().sizeDelta = size;
                                      AddImage(coin, picture, Color::White(), false);
                                      return coin;
                                    }};
  hud_.coinAnimator = &coins;
}

// Builds three kinds of message and hands them to one controller: a caption between the top panel
// and the board, a nudge that slides up from below, and a large banner that grows at the centre.
// Needs the top panel and the HUD canvas to be stored already.
void HudBuilder::BuildNudges(GameObject& canvas, GameObject& fieldAnchor) {
  GameObject& object = scene_.CreateObject("NudgeController", &canvas);
  // Inactive while wired, so that its enable step follows the large nudge's mover.
  object.SetActive(false);
  NudgeController& nudges = object.AddComponent<NudgeController>();
  nudges.FieldRect = &fieldAnchor;
  nudges.topPanel = topPanelRect_;
  nudges.canvas = hud_.hudCanvas;
  nudges.textColor = settings_.captionColor;

  // The caption starts with its normal colour at zero alpha, so it is there but invisible; the
  // controller gets the full colour separately as textColor.
  Color hidden = settings_.captionColor;
  hidden.a = 0;
  // Anchored under the top panel and centred on its own middle, which the controller
  // places halfway between the panel and the board.
  nudges.turnNudge = &Label("TurnCaption", canvas,
                            {.anchorMin = {0.5f, 1},
                             .anchorMax = {0.5f, 1},
                             .pivot = {0.5f, 0.5f},
                             .position = {0, -(settings_.topPanelHeight + 60)},
                             .size = {900, 70}},
                            "", {.size = settings_.captionFontSize, .color = hidden});

  // The bottom nudge rises from below the screen over the moves panel, so it never hides
  // the board's bottom row.
  const Vec2 size = settings_.bottomNudgeSize;
  // Pivoted on its bottom edge. With a height of 140 it rests at -160, its top 20 units below the
  // screen; over a bottom panel 200 high it rises to 30, leaving 30 units of the panel above and
  // below it.
  GameObject& bottom = UiObject(scene_, "BottomNudge", canvas, At({0.5f, 0}, {}, size));
  nudges.bottomNudge =
      &AddSlide(bottom, {0, -size.y - 20}, {0, (settings_.bottomPanelHeight - size.y) / 2}, 0.3f);
  // The pictures carry their sign (arrow, cross) at the left end; the texts keep clear.
  const engine::TextMargins clearOfSign{
      .left = 0.9f * size.y, .top = 16, .right = 40, .bottom = 16};
  GameObject& tutorial = UiObject(scene_, "Tutorial", bottom, Stretch());
  AddImage(tutorial, settings_.tutorialPicture);
  GameObject& tutorialText = UiObject(scene_, "Text", tutorial, Stretch());
  engine::TextLabel& tutorialLabel = AddLabel(tutorialText, "", {.size = 32, .wrap = true});
  // The left margin grows with the nudge's height, as the sign does: a height of 140 keeps 126
  // units free.
  tutorialLabel.margin = clearOfSign;
  nudges.tutorialText = &tutorialLabel;
  nudges.tutorial = &tutorial;
  // The tutorial and the plain text fill the same rectangle, so both start inactive; showing them
  // together would draw one over the other.
  tutorial.SetActive(false);
  GameObject& textOnly = UiObject(scene_, "TextOnly", bottom, Stretch());
  AddImage(textOnly, settings_.wrongMovePicture);
  nudges.wrongText = &Label("Text", textOnly, Stretch(), "", {.size = 44});
  nudges.wrongText->margin = clearOfSign;
  nudges.textOnly = &textOnly;
  textOnly.SetActive(false);

  // The large nudge grows from nothing at the canvas's centre; its text block moves to
  // the board's height.
  GameObject& large = UiObject(scene_, "LargeNudge", canvas, Stretch());
  // Starts at zero scale to match the mover's resting scale below.
  large.transform().localScale = engine::Vec3::Zero();
  RectLerper& scale = large.AddComponent<RectLerper>();
  scale._rectTransform = large.GetComponent<RectTransform>();
  // The position target equals the overlay's present position, so this mover changes the scale
  // alone, from zero to one.
  scale._target = {};
  scale.default_Scale = engine::Vec3::Zero();
  scale._target_Scale = engine::Vec3::One();
  scale.timeToLerp = settings_.largeNudgeScaleSeconds;
  nudges.rectLerper = &scale;
  GameObject& block =
      UiObject(scene_, "NudgeText", large, At({0.5f, 0.5f}, {}, settings_.largeNudgeSize));
  nudges.nudgeTextTrans = block.GetComponent<RectTransform>();
  GameObject& picture = UiObject(scene_, "NudgeImage", block, Stretch());
  nudges.nudgeImage = &AddImage(picture, settings_.gameOverPicture, Color::White(), false);
  // The pictures are drawn without words; the banner's words are a translated label.
  engine::TextLabel& words =
      Label("Words", block, Stretch(), "Game Over", {.size = 72}, "Game Over");
  words.margin = {.left = 0.8f * settings_.largeNudgeSize.y, .top = 0, .right = 40, .bottom = 0};
  nudges.nudgeItems = {{NudgeType::gameOver, settings_.gameOverPicture}};
  nudges.nudgeItemsHindi = {{NudgeType::gameOver, settings_.gameOverPictureHindi}};

  // Last step of the wiring: the controller becomes active with its fields and the large nudge's
  // mover already set.
  object.SetActive(true);
  ui_->nudgeController = &nudges;
  hud_.nudgeController = &nudges;
}

// Built after the other parts of the HUD canvas so that it lies above them. Its picture keeps the
// default press setting, so it also blocks the buttons it covers.
void HudBuilder::BuildLoadingMenu(GameObject& canvas) {
  GameObject& overlay = UiObject(scene_, "LoadingMenu", canvas, Stretch());
  AddImage(overlay, "", Color{0, 0, 0, 0.75f});
  ui_->loadingLabel = &Label("LoadingText", overlay, At({0.5f, 0.5f}, {}, {900, 120}), "",
                             {.size = 52, .wrap = true});
  ui_->loadingMenu = &overlay;
  // Takes over the state the UI manager already holds, so loading that began before the HUD
  // existed is shown at once.
  overlay.SetActive(ui_->loadingMenuShown);
}

// Scoring follows the camera's glide and shakes it; scoring's own subscriptions do not
// reach the camera handle, so this component connects them while enabled.
class ScoringCameraLink final : public engine::Component {
 public:
  // Assigned after the component has been added, so it may still be empty when OnEnable runs. The
  // handler reads it when the event arrives and skips an empty or dead reference.
  engine::ObjectRef<ScoreManager> scoring;

 protected:
  void OnEnable() override {
    // The event is static and can outlive this component, and the handler captures `this`. The
    // scoped subscription ties the handler to the enabled period.
    moved_ = engine::ScopedSubscription(OrientationGameCameraHandle::OnCameraPosChanged, [this] {
      if (ScoreManager* live = scoring.get())
        live->OnCameraPosChanged();
    });
  }
  // Drops the handler so that a disabled link no longer forwards camera moves.
  void OnDisable() override { moved_.Reset(); }

 private:
  engine::ScopedSubscription moved_;
};

// Creates the orientation listener, the shaker and the camera handle even when there is no board
// or camera; the parts that need a camera are then skipped. It must follow both panels, whose
// rectangles tell the handle which space they take.
void HudBuilder::BuildCamera() {
  GameObject& listener = scene_.CreateObject("OrientationListener");
  hud_.orientationListener = &listener.AddComponent<OrientationListener>();

  // The camera comes from the board, so without a board it is null and the null checks below
  // apply.
  engine::Camera* camera =
      objects_.candyBoard != nullptr ? objects_.candyBoard->mainCamera.load() : nullptr;
  GameObject& shakeObject = scene_.CreateObject("CameraShake");
  CameraShakeHandler& shaker = shakeObject.AddComponent<CameraShakeHandler>();
  if (camera != nullptr) {
    engine::ShakeElement& element = camera->gameObject().AddComponent<engine::ShakeElement>();
    // Enabled once the camera has settled on the board.
    element.SetEnabled(false);
    shaker.shakeElements.emplace_back(&element);
  }
  hud_.shakeHandler = &shaker;

  GameObject& handleObject = scene_.CreateObject("GameCameraHandle");
  OrientationGameCameraHandle& handle = handleObject.AddComponent<OrientationGameCameraHandle>();
  handle.mainCamera = camera;
  handle.topPanel = topPanelRect_;
  handle.bottomPanel = hud_.bottomPanel != nullptr ? hud_.bottomPanel->_rectTransform : nullptr;
  handle.canvas = hud_.hudCanvas;
  handle.margin = settings_.cameraMargin;
  handle.captionBand = settings_.captionBand;
  handle.offsetFieldPosition = settings_.offsetFieldPosition;
  handle.offsetFollowsBoard = settings_.offsetFollowsBoard;
  handle.speed = settings_.cameraSpeed;
  handle.cameraShaker = &shaker;
  // The target starts at the camera's current position, so there is no distance to glide until a
  // new target is set.
  if (camera != nullptr)
    handle.targetPosition = camera->transform().position();
  hud_.cameraHandle = &handle;

  if (ScoreManager* scoring = objects_.scoreManager) {
    // Placed on the scoring object itself, so the link goes away together with what it serves.
    scoring->gameObject().AddComponent<ScoringCameraLink>().scoring = scoring;
    // Looks the shaker up on each call instead of capturing it, so a shake asked for after the
    // shaker is gone does nothing.
    scoring->shakeCamera = [] {
      if (CameraShakeHandler* live = CameraShakeHandler::Instance)
        live->Shake();
    };
  }
}

// Builds one settings row: caption on the left, switch on the right. `key` serves as both the
// English caption and its translation key, and `toggle` is the function that changes the stored
// preference.
Switch& HudBuilder::BuildSwitchRow(GameObject& dialog, std::string name, float y,
                                   const std::string& key, bool (*toggle)()) {
  GameObject& row = UiObject(scene_, std::move(name), dialog, At({0.5f, 1}, {0, y}, {700, 90}));
  Label("Caption", row, At({0, 0.5f}, {}, {380, 70}), key,
        {.size = 38, .alignment = TextAlignment::Left}, key);
  const Vec2 size = settings_.switchSize;
  const float knob = settings_.knobWidth;
  // The switch ends half a knob short of the row's right edge and the track runs half a knob past
  // the switch. With a knob of 80 and a switch 160 wide, the track is 200 wide and ends exactly at
  // the row's edge.
  GameObject& object = UiObject(scene_, "Switch", row, At({1, 0.5f}, {-knob / 2, 0}, size));
  GameObject& track =
      UiObject(scene_, "Track", object, At({0, 0.5f}, {}, {size.x + knob / 2, size.y}));
  AddImage(track, settings_.switchTrackPicture);
  GameObject& knobObject = UiObject(scene_, "Knob", object, At({0, 0.5f}, {}, {knob, size.y}));
  AddImage(knobObject, settings_.switchKnobPicture);
  Switch& view = object.AddComponent<Switch>();
  view.knob = knobObject.GetComponent<RectTransform>();
  // The state text sits left of the track.
  view.label = &Label("State", object,
                      {.anchorMin = {0, 0.5f},
                       .anchorMax = {0, 0.5f},
                       .pivot = {1, 0.5f},
                       .position = {-20, 0},
                       .size = {140, 56}},
                      "", {.size = 30, .alignment = TextAlignment::Right});
  view.timeToLerp = settings_.switchGlide;
  engine::ObjectRef<Switch> viewRef(view);
  // One press flips the picture and then the preference. The two are changed separately, so they
  // agree just as long as the switch showed the stored value beforehand. The preference changes
  // even if the view is gone.
  AddButton(object, [viewRef, toggle] {
    if (Switch* live = viewRef.get())
      live->Toggle();
    toggle();
  });
  return view;
}

// Builds the settings and exit dialog on its own canvas, scaled like the HUD's. A separate canvas
// lets the dialog and its dimmed background be switched on and off as one, without touching the
// HUD.
void HudBuilder::BuildExitDialog() {
  GameObject& root = scene_.CreateObject("ExitCanvas");
  root.AddComponent<RectTransform>();
  engine::Canvas& canvas = root.AddComponent<engine::Canvas>();
  canvas.referenceResolution = settings_.referenceResolution;
  canvas.matchWidthOrHeight = settings_.matchWidthOrHeight;
  canvas.screenMatchMode = settings_.screenMatchMode;
  // Puts the dialog above canvases with a lower sorting order.
  canvas.sortingOrder = 10;
  canvas.UpdateLayout();
  hud_.exitCanvas = &canvas;

  // The dimming keeps the default press setting, so while the canvas is enabled it stops presses
  // from reaching what lies behind it.
  AddImage(UiObject(scene_, "Dim", root, Stretch()), "", settings_.exitDimColor);
  GameObject& dialog =
      UiObject(scene_, "ExitDialog", root, At({0.5f, 0.5f}, {}, settings_.exitDialogSize));
  AddImage(dialog, settings_.exitDialogPicture);
  // Hidden below the screen.
  RectLerper& slide =
      AddSlide(dialog, {0, -(settings_.referenceResolution.y + 100)}, {0, 0}, 0.35f);
  Label("Title", dialog, At({0.5f, 1}, {0, -50}, {700, 80}), "Settings", {.size = 56}, "Settings");
  ExitManager& exit = dialog.AddComponent<ExitManager>();
  exit.rectLerper = &slide;
  // The rows are 90 high and 110 apart, which leaves 20 units between them. A further row would
  // have to push the question at -520 down.
  exit.musicSwitch = &BuildSwitchRow(dialog, "MusicRow", -170, "Music", &ToggleMusicPreference);
  exit.soundSwitch = &BuildSwitchRow(dialog, "SoundRow", -280, "Sound", &ToggleSoundPreference);
  exit.vibrationSwitch =
      &BuildSwitchRow(dialog, "VibrationRow", -390, "Vibration", &ToggleVibrationPreference);
  Label("Question", dialog, At({0.5f, 1}, {0, -520}, {720, 130}), "Do you want to leave the game?",
        {.size = 40, .wrap = true}, "Do you want to leave the game?");

  engine::ObjectRef<ExitManager> exitRef(exit);
  struct Choice {
    const char* name;
    float x;
    void (ExitManager::*action)();
  };
  // The name gives the object's name, the caption and its translation key. Buttons 320 wide at
  // -190 and 190 leave a gap of 60 between them.
  for (const Choice& choice : {Choice{"Exit", -190, &ExitManager::OnExitClick},
                               Choice{"Close", 190, &ExitManager::OnCloseClick}}) {
    GameObject& button = UiObject(scene_, std::string(choice.name) + "Button", dialog,
                                  At({0.5f, 0}, {choice.x, 70}, {320, 110}));
    AddImage(button, settings_.buttonPicture);
    // The member pointer is copied into the callback, because `choice` refers to a list that is
    // gone after the loop.
    AddButton(button, [exitRef, action = choice.action] {
      if (ExitManager* live = exitRef.get())
        (live->*action)();
    });
    Label("Text", button, Stretch(), choice.name, {.size = 40}, choice.name);
  }

  // The dialog's canvas is drawn, and the board refuses touches, from the start of a
  // slide until the dialog is back at rest out of sight.
  engine::ObjectRef<engine::Canvas> canvasRef(canvas);
  slide.OnLerpStart.Subscribe([canvasRef] {
    if (engine::Canvas* live = canvasRef.get())
      live->SetEnabled(true);
  });
  slide.OnLerpComplete.Subscribe([canvasRef] {
    if (engine::Canvas* live = canvasRef.get())
      live->SetEnabled(false);
  });
  // Starts disabled, as the dialog is at rest; the slide's start event enables it.
  canvas.SetEnabled(false);
  hud_.exitManager = &exit;
  // The receiver is looked up once, here, so it must be in the scene before the HUD is built to
  // learn about this canvas.
  if (InputReceiver* input = scene_.FindObjectOfType<InputReceiver>())
    input->exit_canvas = &canvas;
}

// Runs the building steps in the order their shared pointers and the stacking require. Without a
// UI manager it builds nothing and returns the result with its default values; a missing player,
// clock, board or score manager just leaves out the parts that depend on it.
HudObjects HudBuilder::Build() {
  ui_ = objects_.uiManager;
  if (ui_ == nullptr)
    return hud_;
  GameObject& canvasObject = ui_->gameObject();
  hud_.hudCanvas = &PrepareHudCanvas();
  BuildTint(canvasObject);

  RectLerper& top = BuildTopPanel(canvasObject);
  RectLerper& bottom = BuildBottomPanel(canvasObject);
  hud_.topPanel = &top;
  hud_.bottomPanel = &bottom;
  // The UI manager gets both panels' movers together, since they make up the HUD that slides in.
  ui_->gameUI = {&top, &bottom};
  if (objects_.myPlayer != nullptr)
    BuildSeatPanel(*objects_.myPlayer, top.gameObject(), true);
  if (objects_.opponent != nullptr)
    BuildSeatPanel(*objects_.opponent, top.gameObject(), false);
  if (objects_.turnTimer != nullptr) {
    GameObject& clock = objects_.turnTimer->gameObject();
    clock.SetParent(&top.gameObject(), false);
    // Keeps the clock's own size and changes just its place, 40 units above the top panel's bottom
    // edge. The clock must already have a RectTransform.
    Layout(clock, At({0.5f, 0}, {0, 40}, clock.GetComponent<RectTransform>()->sizeDelta));
  }
  BuildPrize(canvasObject, top.gameObject());

  GameObject* fieldParent =
      objects_.candyBoard != nullptr ? objects_.candyBoard->fieldParent : nullptr;
  // The board's pivot sits at this anchor's height (y 0) once the board is built.
  GameObject& fieldAnchor = scene_.CreateObject("FieldRect", fieldParent);
  BuildNudges(canvasObject, fieldAnchor);
  // The open prize panel covers the turn caption and the bottom nudge.
  if (hud_.prizePool != nullptr) {
    // The order of these two calls matters: the outside surface goes on top first and the panel
    // then goes above it. The other way round, the surface would lie over the open panel.
    prizeOutside_->transform().SetAsLastSibling();
    hud_.prizePool->transform().SetAsLastSibling();
  }
  BuildCamera();

  // Flying points pass over the panels; the loading overlay covers everything.
  if (objects_.scoreManager != nullptr)
    objects_.scoreManager->transform().SetAsLastSibling();
  // Has to follow the restacking above, since a later SetAsLastSibling would lift that object over
  // the overlay.
  BuildLoadingMenu(canvasObject);

  BuildExitDialog();
  hud_.eventSystem = &scene_.CreateObject("EventSystem").AddComponent<engine::UiEventSystem>();
  return hud_;
}

}  // namespace

// The builder lives for this one expression. The returned struct points at objects and components
// that belong to the scene, so its pointers are good just as long as those exist; with no UI
// manager it comes back unfilled.
HudObjects BuildHudObjects(Scene& scene, const MatchSceneObjects& objects,
                           const HudSceneSettings& settings) {
  return HudBuilder(scene, objects, settings).Build();
}

}  // namespace duomatch
