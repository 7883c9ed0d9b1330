#include "Dialogs.h"

namespace zanto {

BoxRequest YesNoQuestion(const QString &caption, const QString &question) {
    BoxRequest request;
    request.caption = caption;
    request.text = question;
    request.buttons = BoxYes | BoxNo;
    request.icon = BoxIcon::Question;
    request.systemModal = true;
    return request;
}

BoxButton UnattendedAnswer(const BoxRequest &request) {
    const unsigned shown = request.buttons;
    if (request.defaultButton != BoxNoButton && (shown & request.defaultButton) != 0)
        return request.defaultButton;
    // The safe answers first, then the rest in the order the buttons are shown.
    for (const BoxButton button : {BoxCancel, BoxNo, BoxAbort, BoxOk, BoxRetry, BoxIgnore, BoxYes})
        if ((shown & button) != 0)
            return button;
    return BoxNoButton;
}

} // namespace zanto
