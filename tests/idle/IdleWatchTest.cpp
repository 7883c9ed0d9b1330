// The idle mode's decisions with a stand-in idle source and a stand-in show (a process that waits): when
// it shows, what keeps it from showing, what ends the show; the delay it takes and the command it runs.
#include "IdleWatch.h"
#include "IdleMonitor.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

namespace zanto::test {
namespace {

using namespace std::chrono_literals;

// Tests fire the idle signals by hand by emitting Idled and Resumed on this object. Watch accepts
// whatever delay it is given and starts no timer, so no real idle time has to pass.
class StandInMonitor : public IdleMonitor {
public:
    bool Watch(std::chrono::milliseconds) override { return true; }
    QString Name() const override { return QStringLiteral("stand-in"); }
};

struct Session {
    bool inhibited = false;
    bool locked = false;
    QString host;
};

// One reason not to show, with the exact line the watch has to note for it.
struct Refusal {
    const char *what;
    Session session;
    bool installed;
    const char *note;
};

class IdleWatchTest : public testing::Test {
protected:
    // The show is "sleep 30", far longer than the 2 s a test allows for its end, so a show that
    // ends in time was ended by the watch. Without an installed saver the program stays empty.
    ShowCommand WaitingShow(bool installed = true) {
        ShowCommand show;
        if (installed)
            show.program = QStringLiteral("sleep");
        show.arguments = {QStringLiteral("30")};
        show.folder = folder_.Path();
        show.environment = QProcessEnvironment::systemEnvironment();
        return show;
    }
    // The session is copied into the fixture because callers pass temporaries. The lambdas read
    // that copy when they are called, so a later call of this method also changes what earlier
    // conditions answer.
    IdleConditions ConditionsOf(const Session &session) {
        session_ = session;
        return {[this] { return session_.inhibited; }, [this] { return session_.locked; },
                [this] { return session_.host; }};
    }

    // The monitor and the session are fixture members so that they outlive the watch, which is a
    // local of the test body.
    TempFolder folder_;
    StandInMonitor monitor_;
    Session session_;
};

TEST_F(IdleWatchTest, IdleShowsTheSaverAndInputEndsIt) {
    IdleWatch watch(monitor_, ConditionsOf({}), WaitingShow());
    QStringList notes;
    QObject::connect(&watch, &IdleWatch::Note, [&notes](const QString &line) { notes.append(line); });
    emit monitor_.Idled();
    // The start is reported through a note, so the second idle waits for it; otherwise it could
    // arrive before there is a show to repeat.
    ASSERT_TRUE(
        WaitUntil([&] { return notes.join(QLatin1Char('\n')).contains(QStringLiteral("show started")); }));
    // A second idle while it shows starts no second show.
    emit monitor_.Idled();
    EXPECT_EQ(notes.filter(QStringLiteral("show started")).size(), 1);
    emit monitor_.Resumed();
    EXPECT_TRUE(WaitUntil([&] { return !watch.Showing(); }, 2s));
    EXPECT_TRUE(notes.contains(QStringLiteral("show ended")));
    // The watch goes on: the next idle shows again.
    emit monitor_.Idled();
    EXPECT_TRUE(WaitUntil([&] { return watch.Showing(); }));
}

TEST_F(IdleWatchTest, NothingIsShownWhileTheSessionSaysNo) {
    // The first three rows each set a single obstacle with a saver installed; the last has a free
    // session but no saver.
    const Refusal refusals[] = {
        {"another host",
         {false, false, QStringLiteral("xscreensaver")},
         true,
         "idle, but the saver host xscreensaver runs"},
        {"locked", {false, true, {}}, true, "idle, but the session is locked"},
        {"inhibited", {true, false, {}}, true, "idle, but idle is inhibited"},
        {"no saver", {}, false, "idle, but no saver is installed"},
    };
    for (const Refusal &refusal : refusals) {
        IdleWatch watch(monitor_, ConditionsOf(refusal.session), WaitingShow(refusal.installed));
        QStringList notes;
        QObject::connect(&watch, &IdleWatch::Note, [&notes](const QString &line) { notes.append(line); });
        emit monitor_.Idled();
        EXPECT_FALSE(watch.Showing()) << refusal.what;
        // Comparing the whole list also proves that a refusal is noted exactly once.
        EXPECT_EQ(notes, QStringList{QString::fromLatin1(refusal.note)}) << refusal.what;
    }
}

TEST_F(IdleWatchTest, TheDelayIsTheDesktopsElseTheSaversElseFiveMinutes) {
    // Both sides are compared as milliseconds: 120s from the desktop gives 120000 although the
    // file says 10 minutes. A missing, zero or negative IdleMinutes falls through to 5 minutes,
    // 300000.
    const struct {
        std::optional<std::chrono::seconds> desktop;
        const char *settings; // empty: no settings file
        std::chrono::milliseconds delay;
    } cases[] = {
        {120s, "[INDEX]\r\nIdleMinutes=10\r\n", 120s},
        {std::nullopt, "[INDEX]\r\nIdleMinutes=10\r\n", 10min},
        {std::nullopt, "[INDEX]\r\nSpeed=0\r\n", 5min},
        {std::nullopt, "[INDEX]\r\nIdleMinutes=0\r\n", 5min},
        {std::nullopt, "[INDEX]\r\nIdleMinutes=-3\r\n", 5min},
        {std::nullopt, "", 5min},
    };
    for (const auto &c : cases) {
        TempFolder windows;
        if (*c.settings != '\0')
            WriteBytes(windows / QStringLiteral("ZANTO.INI"), c.settings);
        EXPECT_EQ(IdleDelay(c.desktop, windows.Path()).count(), c.delay.count()) << c.settings;
    }
}

TEST_F(IdleWatchTest, TheShowIsTheInstalledEngineFullScreenOnTheSessionsOwnPlatform) {
    TempFolder windows;
    QProcessEnvironment session;
    session.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    EXPECT_TRUE(InstalledSaverShow(windows.Path(), session).program.isEmpty()) << "no saver installed";

    // The same folder gave an empty program a moment ago; putting ZANTO.SCR there is what makes
    // the saver count as installed.
    WriteBytes(windows / QStringLiteral("ZANTO.SCR"), "engine");
    const ShowCommand x11 = InstalledSaverShow(windows.Path(), session);
    EXPECT_EQ(x11.program, windows / QStringLiteral("ZANTO.SCR"));
    EXPECT_EQ(x11.arguments, QStringList{QStringLiteral("-s")});
    EXPECT_EQ(x11.folder, windows.Path());
    // The session's own "offscreen" must not reach the show, which would then be invisible.
    EXPECT_EQ(x11.environment.value(QStringLiteral("QT_QPA_PLATFORM")), QStringLiteral("xcb"));

    // With a Wayland display named, the value becomes a list that Qt tries in order: Wayland
    // first, then X11.
    session.insert(QStringLiteral("WAYLAND_DISPLAY"), QStringLiteral("wayland-0"));
    EXPECT_EQ(
        InstalledSaverShow(windows.Path(), session).environment.value(QStringLiteral("QT_QPA_PLATFORM")),
        QStringLiteral("wayland;xcb"));
}

} // namespace
} // namespace zanto::test
