#include "EngineOptions.h"

#include <QRegularExpression>

namespace zanto {

namespace {

constexpr int MaxFrames = 1'000'000;
constexpr int MaxSide = 16384;

EngineOptions Unknown(const QString &argument) {
    EngineOptions options;
    options.mode = EngineOptions::Mode::Unknown;
    options.message = QStringLiteral("ZANTO.SCR: unknown switch \"%1\", nothing to do").arg(argument);
    return options;
}

EngineOptions BadValue(const QString &name, const QString &value) {
    EngineOptions options;
    options.mode = EngineOptions::Mode::BadValue;
    options.message = QStringLiteral("ZANTO.SCR: bad value \"%1\" for %2").arg(value, name);
    return options;
}

bool ParseSize(const QString &text, QSize &size) {
    static const QRegularExpression pattern(QStringLiteral("^(\\d{1,5})[xX](\\d{1,5})$"));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return false;
    const int w = match.captured(1).toInt();
    const int h = match.captured(2).toInt();
    if (w < 1 || h < 1 || w > MaxSide || h > MaxSide)
        return false;
    size = QSize(w, h);
    return true;
}

EngineOptions ParseRender(const QStringList &arguments) {
    EngineOptions options;
    options.mode = EngineOptions::Mode::Render;
    RenderOptions &render = options.render;
    for (qsizetype i = 0; i < arguments.size(); i += 2) {
        const QString &name = arguments[i];
        if (i + 1 >= arguments.size())
            return BadValue(name, QString());
        const QString &value = arguments[i + 1];
        bool ok = false;
        if (name == QLatin1String("--render")) {
            render.folder = value;
            ok = !value.isEmpty();
        } else if (name == QLatin1String("--frames")) {
            render.frames = value.toInt(&ok);
            ok = ok && render.frames >= 1 && render.frames <= MaxFrames;
        } else if (name == QLatin1String("--size")) {
            ok = ParseSize(value, render.size);
        } else if (name == QLatin1String("--fps")) {
            render.fps = value.toDouble(&ok);
            ok = ok && render.fps >= 1.0 && render.fps <= 1000.0;
        } else if (name == QLatin1String("--seed")) {
            render.seed = value.toULongLong(&ok);
        } else {
            return Unknown(name);
        }
        if (!ok)
            return BadValue(name, value);
    }
    if (render.folder.isEmpty())
        return BadValue(QStringLiteral("--render"), QString());
    return options;
}

} // namespace

EngineOptions ParseEngineOptions(const QStringList &arguments) {
    if (arguments.isEmpty())
        return {};
    const QString first = arguments.first().toLower();
    if (first == QLatin1String("-s") || first == QLatin1String("/s")) {
        if (arguments.size() > 1)
            return Unknown(arguments[1]);
        return {};
    }
    if (first.startsWith(QLatin1String("--")))
        return ParseRender(arguments);
    return Unknown(arguments.first());
}

} // namespace zanto
