#pragma once
// The error that ends a handler. It carries the text the user sees; the wrapper every handler of the
// wizard runs in (RunHandler) catches it and shows it in the general error box.
#include <QString>
#include <QStringList>
#include <exception>
#include <string>

namespace zanto {

class WizError : public std::exception {
public:
    explicit WizError(QString text) : text_(std::move(text)), utf8_(text_.toStdString()) {}
    const QString &Text() const noexcept { return text_; }
    const char *what() const noexcept override { return utf8_.c_str(); }

private:
    QString text_;
    std::string utf8_;
};

// Ends the program with an exit code; thrown where the program must stop before its message loop runs.
struct ProgramExit {
    int code;
};

// Caption of the general error box and of the framework's own question boxes.
inline constexpr const char *ApplicationTitle = "ZANTO Wizard";

// The text of the general error box: a full stop is added when the last character comes after
// the full stop in character-code order.
QString ErrorBoxText(const QString &text);

// "Unable to write to <path>": the refusal of a settings-file write.
QString UnableToWriteText(const QString &path);

// Fills each "%s" of a catalogue text with the next argument, in order. Placeholders beyond the
// arguments stay as they are; the text is never used as a printf format.
QString FillPlaceholders(const QString &text, const QStringList &args);

} // namespace zanto
