/*
 * Reduces a key press to one character code: fixed keys first, then Ctrl with a letter, then the
 * text the event carries.
 */
#include "KeyPress.h"

#include <QKeyEvent>

namespace zanto {

std::optional<char16_t> TypedCharacter(const QKeyEvent &event) {
    switch (event.key()) {
    case Qt::Key_Backspace:
        return KeyBackspace;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return char16_t(9);
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return KeyEnter;
    case Qt::Key_Escape:
        return KeyEscape;
    case Qt::Key_Delete:
        return std::nullopt;
    default:
        break;
    }
    const Qt::KeyboardModifiers modifiers = event.modifiers();
    // Ctrl with Alt is AltGr on some keyboards: that types a printable character.
    if ((modifiers & Qt::ControlModifier) && !(modifiers & Qt::AltModifier)) {
        // Counted from the key, not the text: V is the 22nd letter, so Ctrl+V gives 22.
        if (event.key() >= Qt::Key_A && event.key() <= Qt::Key_Z)
            return char16_t(event.key() - Qt::Key_A + 1);
        return std::nullopt;
    }
    const QString text = event.text();
    // 127 is the delete control character, which types nothing.
    if (text.isEmpty() || text.front().unicode() == 127)
        return std::nullopt;
    return text.front().unicode();
}

} // namespace zanto
