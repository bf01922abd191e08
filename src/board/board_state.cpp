// Board state strings, the server's colours and the creation of the board's pieces.

#include <charconv>
#include <stdexcept>
#include <string>

#include "board/board_host.h"
#include "board/board_piece.h"
#include "board/field_board.h"
#include "board/game_properties.h"
#include "board/square.h"
#include "engine/sprite_renderer.h"

namespace duomatch {
namespace {

// The longest value, -2147483648, takes 11 characters, so 12 always suffice and the error code
// needs no check. to_chars writes no terminator, hence the append up to `end`.
void AppendColor(std::string& out, std::int32_t color) {
  char digits[12];
  const auto [end, ec] = std::to_chars(digits, digits + sizeof digits, color);
  out.append(digits, end);
}

// The server's colour for square `n`; throws on a missing or non-digit character.
std::int32_t ServerColor(std::span<const char> colors, std::size_t n) {
  if (n >= colors.size()) {
    throw std::out_of_range("board state string of " + std::to_string(colors.size()) +
                            " characters has no colour for square " + std::to_string(n));
  }
  const char c = colors[n];
  if (c < '0' || c > '9') {
    throw std::invalid_argument("board state character " +
                                std::to_string(static_cast<int>(static_cast<unsigned char>(c))) +
                                " for square " + std::to_string(n) + " is not a colour digit");
  }
  return c - '0';
}

}  // namespace

// The common filter for the board state, the sync and the recolouring, so that they agree on which
// squares take part.
bool FieldBoard::IsPlayable(const Square& square) {
  return !square.IsNone() && square.CanGoInto() && !square.IsHaveSolidAbove();
}

// Includes pieces on squares that are not playable, unlike getCurrentBoardState. The reference is
// to a member buffer that the next call overwrites.
const std::string& FieldBoard::GetBoardString() {
  stringBuilder.clear();
  if (squaresArray.empty()) {
    stringBuilder = "empty";
    return stringBuilder;
  }
  for (const Square* square : squaresArray) {
    if (square == nullptr) {
      continue;
    }
    if (const BoardPiece* piece = square->item()) {
      AppendColor(stringBuilder, piece->color());
    }
  }
  return stringBuilder;
}

// Skipped squares leave no mark in the string, so a character's position is not the index of its
// square.
std::string FieldBoard::getCurrentBoardState() const {
  std::string state;
  for (const Square* square : squaresArray) {
    if (square == nullptr || !IsPlayable(*square)) {
      continue;
    }
    if (const BoardPiece* piece = square->item()) {
      AppendColor(state, piece->color());
    }
  }
  return state;
}

// Repaints pieces to the server's colours and returns whether none had to change. `colors` is
// indexed by square, holes included, so it needs a character for each. If it is shorter, the
// result is false and no piece is touched.
bool FieldBoard::CheckIfBoardIsInSync(std::span<const char> colors) {
  _oldBoardState.clear();
  GameProperties* game = host().Game();
  if (game != nullptr) {
    game->oldBoardStateBeforeSync = std::string();
  }
  if (colors.size() < squaresArray.size()) {
    return false;
  }
  bool inSync = true;
  for (std::size_t n = 0; n < squaresArray.size(); ++n) {
    Square* square = squaresArray[n];
    BoardPiece* piece = square != nullptr ? square->item() : nullptr;
    if (piece == nullptr || !IsPlayable(*square)) {
      continue;
    }
    // Recorded before the repaint, so the string holds the old colours. A piece of colour 2 facing
    // a server '1' adds "2", becomes 1 and makes the result false.
    AppendColor(_oldBoardState, piece->color());
    const std::int32_t server = ServerColor(colors, n);
    if (piece->color() != server) {
      piece->SetColor(server);
      inSync = false;
    }
    // The placeholder colour never matches, whoever paints it.
    piece->Combinable = server != kPlaceholderColor;
  }
  if (game != nullptr) {
    game->oldBoardStateBeforeSync = _oldBoardState;
  }
  return inSync;
}

// Gives server colours only to plain pieces that still have the placeholder colour. The length is
// not tested up front: ServerColor throws at the first such square beyond the end.
void FieldBoard::ReplenishItems(std::span<const char> colors) {
  for (std::size_t n = 0; n < squaresArray.size(); ++n) {
    Square* square = squaresArray[n];
    BoardPiece* piece = square != nullptr ? square->item() : nullptr;
    if (piece == nullptr || !IsPlayable(*square) || piece->currentType != ItemsTypes::NONE ||
        piece->color() != kPlaceholderColor) {
      continue;
    }
    const std::int32_t server = ServerColor(colors, n);
    piece->SetColor(server);
    if (engine::SpriteRenderer* picture = piece->GetSpriteRenderer()) {
      picture->color = currentColor;
    }
    piece->Combinable = server != kPlaceholderColor;
  }
}

// A colour of -1 leaves the choice to the local random colours.
BoardPiece* FieldBoard::GenSimpleItem(bool falling, Square& square) {
  return square.GenItem(falling, ItemsTypes::NONE, -1, nullptr);
}

// Fills squares that have no piece. With `falling` unset it places what the level prescribes;
// otherwise it makes simple pieces and also passes over squares under a solid.
void FieldBoard::GenerateNewItems(bool falling) {
  for (const std::optional<SquareBlocks>& d : fieldData->levelSquares) {
    if (d && d->item.ItemType == ItemsTypes::INGREDIENT) {
      IngredientsByEditor = true;
    }
  }
  for (std::size_t n = 0; n < squaresArray.size(); ++n) {
    Square* square = squaresArray[n];
    if (square->IsNone() || !square->CanGoInto() || square->item() != nullptr ||
        (falling && square->IsHaveSolidAbove())) {
      continue;
    }
    if (!falling) {
      // Throws if the level data has no entry for this square, so it must cover each square filled
      // here.
      const ItemForEditor& placed = fieldData->levelSquares.at(n).value().item;
      if (placed.Texture || placed.ItemType != ItemsTypes::NONE) {
        if (BoardPiece* piece = square->GenItem(false, placed.ItemType, placed.Color, &placed)) {
          piece->tutorialItem = true;
          piece->itemForEditor = placed;
          square->SetItem(piece);
        }
      } else if (BoardPiece* piece =
                     square->GenItem(false, ItemsTypes::NONE, placed.Color, &placed)) {
        square->SetItem(piece);
      }
    }
    // Reached when falling, or when the level's piece could not be made.
    if (square->item() == nullptr) {
      GenSimpleItem(falling, *square);
    }
    if (BoardPiece* piece = square->item()) {
      // Directs the piece's fall events to this board, which keeps the count of falling pieces.
      piece->fallListener = this;
    }
  }
}

// Redraws colours in place; pieces of a special type keep theirs.
void FieldBoard::RegenItems(bool /*falling*/) {
  for (Square* square : squaresArray) {
    BoardPiece* piece = square != nullptr ? square->item() : nullptr;
    if (piece != nullptr && IsPlayable(*square) && piece->currentType == ItemsTypes::NONE) {
      piece->GenColor();
    }
  }
}

}  // namespace duomatch
