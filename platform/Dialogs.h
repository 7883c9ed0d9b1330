#pragma once
// Every box the wizard shows goes through one Dialogs service: message boxes, the picture-open
// dialog and the help viewer. The wizard installs the Qt form (pages/QtDialogs); tests install
// ScriptedDialogs, which records each box and answers from a queue.
#include <QString>
#include <QStringList>
#include <deque>
#include <memory>
#include <vector>

namespace zanto {

enum class BoxIcon { None, Error, Warning, Information, Question };

enum BoxButton : unsigned {
    BoxNoButton = 0,
    BoxOk = 0x01,
    BoxCancel = 0x02,
    BoxAbort = 0x04,
    BoxRetry = 0x08,
    BoxIgnore = 0x10,
    BoxYes = 0x20,
    BoxNo = 0x40,
};

struct BoxRequest {
    QString caption;
    QString text;
    unsigned buttons = BoxOk;           // BoxButton bits, shown in the order Ok, Yes, No, Abort, Retry, Ignore, Cancel
    BoxIcon icon = BoxIcon::None;
    BoxButton defaultButton = BoxNoButton; // BoxNoButton: the first button
    bool systemModal = false;
};

// What the picture-open dialog asks for.
struct OpenPicturesRequest {
    QString title;
    QString folder;        // folder to start in; empty: the current one
    QString filterName;    // e.g. "Bitmaps"
    QString filterPattern; // e.g. "*.BMP", matched without regard to case
};

class Dialogs {
public:
    virtual ~Dialogs() = default;
    // Shows a modal box and returns the button chosen (BoxNoButton when closed otherwise).
    virtual BoxButton ShowBox(const BoxRequest &request) = 0;
    // Full paths of the chosen files; empty when cancelled.
    virtual QStringList OpenPictures(const OpenPicturesRequest &request) = 0;
    // Help viewer: the contents (top) of the help file, or a topic (anchor) in it.
    virtual void ShowHelpContents(const QString &helpFile) = 0;
    virtual void ShowHelpTopic(const QString &helpFile, const QString &topic) = 0;
    virtual void CloseHelp() = 0;
};

// The service in use. Before any is installed, a ScriptedDialogs that answers every box with its
// default is in use, so nothing blocks without a display.
Dialogs &CurrentDialogs();
// Installs a service; returns the previous one.
std::unique_ptr<Dialogs> InstallDialogs(std::unique_ptr<Dialogs> dialogs);

// Test form: records every call and answers boxes from a queue (the default button, or the first
// button, when the queue is empty), and pictures from a queue of lists.
class ScriptedDialogs : public Dialogs {
public:
    struct HelpCall {
        QString helpFile;
        QString topic; // empty: contents
        bool close = false;
    };

    BoxButton ShowBox(const BoxRequest &request) override;
    QStringList OpenPictures(const OpenPicturesRequest &request) override;
    void ShowHelpContents(const QString &helpFile) override;
    void ShowHelpTopic(const QString &helpFile, const QString &topic) override;
    void CloseHelp() override;

    void QueueAnswer(BoxButton answer) { answers.push_back(answer); }
    void QueuePictures(QStringList files) { pictureAnswers.push_back(std::move(files)); }

    std::deque<BoxButton> answers;
    std::deque<QStringList> pictureAnswers;
    std::vector<BoxRequest> boxes;
    std::vector<OpenPicturesRequest> pictureRequests;
    std::vector<HelpCall> helpCalls;
    bool helpOpen = false;
};

// Installs a ScriptedDialogs for the lifetime of the object and gives access to it (tests).
class ScopedScriptedDialogs {
public:
    ScopedScriptedDialogs();
    ~ScopedScriptedDialogs();
    ScopedScriptedDialogs(const ScopedScriptedDialogs &) = delete;
    ScopedScriptedDialogs &operator=(const ScopedScriptedDialogs &) = delete;
    ScriptedDialogs &operator*() const { return *current_; }
    ScriptedDialogs *operator->() const { return current_; }

private:
    ScriptedDialogs *current_;
    std::unique_ptr<Dialogs> previous_;
};

} // namespace zanto
