#pragma once
// The character that a key press types, as the key rules of the fields see it.
#include <optional>

class QKeyEvent;

namespace zanto {

inline constexpr char16_t KeyBackspace = 8;
inline constexpr char16_t KeyEnter = 13;
inline constexpr char16_t KeyEscape = 27;

// Backspace 8, Tab 9, Enter 13, Escape 27; Ctrl with a letter gives its control character (1 to 26,
// the paste command Ctrl+V among them). Nothing for keys that type no character: arrows, Delete,
// function keys, modifiers alone.
std::optional<char16_t> TypedCharacter(const QKeyEvent &event);

} // namespace zanto
