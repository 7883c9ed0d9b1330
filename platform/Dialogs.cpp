#include "Dialogs.h"

#include <array>

namespace zanto {

namespace {

std::unique_ptr<Dialogs> &DialogsSlot() {
    static std::unique_ptr<Dialogs> current = std::make_unique<ScriptedDialogs>();
    return current;
}

// The button a box answers with when nobody chooses: its default, else the first one shown.
BoxButton FirstButton(const BoxRequest &request) {
    if (request.defaultButton != BoxNoButton && (request.buttons & request.defaultButton) != 0)
        return request.defaultButton;
    static constexpr std::array order{BoxOk, BoxYes, BoxNo, BoxAbort, BoxRetry, BoxIgnore, BoxCancel};
    for (BoxButton button : order)
        if ((request.buttons & button) != 0)
            return button;
    return BoxNoButton;
}

} // namespace

Dialogs &CurrentDialogs() {
    return *DialogsSlot();
}

std::unique_ptr<Dialogs> InstallDialogs(std::unique_ptr<Dialogs> dialogs) {
    if (!dialogs)
        dialogs = std::make_unique<ScriptedDialogs>();
    std::unique_ptr<Dialogs> previous = std::move(DialogsSlot());
    DialogsSlot() = std::move(dialogs);
    return previous;
}

BoxButton ScriptedDialogs::ShowBox(const BoxRequest &request) {
    boxes.push_back(request);
    if (answers.empty())
        return FirstButton(request);
    const BoxButton answer = answers.front();
    answers.pop_front();
    return answer;
}

QStringList ScriptedDialogs::OpenPictures(const OpenPicturesRequest &request) {
    pictureRequests.push_back(request);
    if (pictureAnswers.empty())
        return {};
    QStringList files = std::move(pictureAnswers.front());
    pictureAnswers.pop_front();
    return files;
}

void ScriptedDialogs::ShowHelpContents(const QString &helpFile) {
    helpCalls.push_back({helpFile, QString(), false});
    helpOpen = true;
}

void ScriptedDialogs::ShowHelpTopic(const QString &helpFile, const QString &topic) {
    helpCalls.push_back({helpFile, topic, false});
    helpOpen = true;
}

void ScriptedDialogs::CloseHelp() {
    helpCalls.push_back({QString(), QString(), true});
    helpOpen = false;
}

ScopedScriptedDialogs::ScopedScriptedDialogs() {
    auto scripted = std::make_unique<ScriptedDialogs>();
    current_ = scripted.get();
    previous_ = InstallDialogs(std::move(scripted));
}

ScopedScriptedDialogs::~ScopedScriptedDialogs() {
    InstallDialogs(std::move(previous_));
}

} // namespace zanto
