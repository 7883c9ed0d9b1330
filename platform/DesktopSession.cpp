/*
 * Combines three sources: calls and signals on the session bus, the process folders under /proc,
 * and the output of gsettings. The constructor exports the object and asks for the saver name;
 * from then on Inhibit fills a table of cookies, and UnInhibit or the holder's departure from the
 * bus empties it. IdleInhibited reads that table before it asks GNOME, while Locked asks the saver
 * services afresh at each call and LockStarted passes on their signal. The queries block their
 * caller, and a failed or late reply counts as "no".
 */
#include "DesktopSession.h"

#include "ReadOnlyFile.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDBusServiceWatcher>
#include <QDir>
#include <QFileInfo>
#include <QProcess>

#include <unistd.h>

namespace zanto {
namespace {

const QString FreedesktopSaver = QStringLiteral("org.freedesktop.ScreenSaver");
const QString GnomeSaver = QStringLiteral("org.gnome.ScreenSaver");
const QString GnomeSession = QStringLiteral("org.gnome.SessionManager");
// GNOME's session manager: the inhibit flag "idle".
constexpr uint GnomeInhibitIdle = 8;

// The saver hosts that show their own savers when the user is idle (process names as the kernel keeps
// them, at most 15 characters).
const QStringList SaverHostNames = {QStringLiteral("xscreensaver"), QStringLiteral("mate-screensav"),
                                    QStringLiteral("xfce4-screensav"), QStringLiteral("cinnamon-screen")};

// The object path of the screen saver services: their name with slashes.
QString ObjectPathOf(const QString &service) {
    // Works on a copy because replace edits in place: "org.gnome.ScreenSaver" gives
    // "/org/gnome/ScreenSaver".
    return QLatin1Char('/') + QString(service).replace(QLatin1Char('.'), QLatin1Char('/'));
}

// The X display that a process of this user was started on (its DISPLAY), empty when none.
QByteArray DisplayOf(const QString &processFolder) {
    const std::optional<QByteArray> environment =
        ReadRegularFile(processFolder + QStringLiteral("/environ"), qint64(1) << 20);
    if (!environment)
        return {};
    // The entries are separated by null bytes. "DISPLAY=" is eight characters long, so
    // "DISPLAY=:0" yields ":0".
    for (const QByteArray &entry : environment->split('\0')) {
        if (entry.startsWith("DISPLAY="))
            return entry.mid(8);
    }
    return {};
}

} // namespace

DesktopSession::DesktopSession() : bus_(QDBusConnection::sessionBus()) {
    if (!bus_.isConnected())
        return;
    // Without a bus peers_ stays null; Inhibit uses it only for a caller that came over the bus.
    peers_ = new QDBusServiceWatcher(this);
    peers_->setConnection(bus_);
    peers_->setWatchMode(QDBusServiceWatcher::WatchForUnregistration);
    connect(peers_, &QDBusServiceWatcher::serviceUnregistered, this, &DesktopSession::DropInhibitorsOf);
    // Programs inhibit idle on either of the two paths in use.
    for (const QString &path :
         {QStringLiteral("/org/freedesktop/ScreenSaver"), QStringLiteral("/ScreenSaver")})
        bus_.registerObject(path, this,
                            QDBusConnection::ExportScriptableSlots | QDBusConnection::ExportAllSlots);
    // When another program already owns the name, it keeps it, and Locked then asks that owner.
    bus_.registerService(FreedesktopSaver);
    for (const QString &service : {GnomeSaver, FreedesktopSaver})
        bus_.connect(service, ObjectPathOf(service), service, QStringLiteral("ActiveChanged"), this,
                     SLOT(OnActiveChanged(bool)));
}

DesktopSession::~DesktopSession() {
    // The session bus connection is shared by the whole process, so the name would otherwise
    // outlive this object.
    if (bus_.isConnected())
        bus_.unregisterService(FreedesktopSaver);
}

// True when the service has an owner that is another connection than ours and runs under this
// user's id. Callers check this before a method call, which could otherwise start an absent
// service or, for the saver name, come back to this object.
bool DesktopSession::OwnedBySessionPeer(const QString &service) const {
    if (!bus_.isConnected() || bus_.interface() == nullptr)
        return false;
    const QDBusReply<QString> owner = bus_.interface()->serviceOwner(service);
    if (!owner.isValid() || owner.value() == bus_.baseService())
        return false;
    const QDBusReply<uint> uid = bus_.interface()->serviceUid(service);
    return uid.isValid() && uid.value() == ::getuid();
}

bool DesktopSession::IdleInhibited() const {
    if (!inhibitors_.isEmpty())
        return true;
    if (!OwnedBySessionPeer(GnomeSession))
        return false;
    QDBusMessage call =
        QDBusMessage::createMethodCall(GnomeSession, QStringLiteral("/org/gnome/SessionManager"),
                                       GnomeSession, QStringLiteral("IsInhibited"));
    call << GnomeInhibitIdle;
    // Waits at most 2000 ms; an error or a timeout makes the reply invalid.
    const QDBusReply<bool> inhibited = bus_.call(call, QDBus::Block, 2000);
    return inhibited.isValid() && inhibited.value();
}

// One active service is enough. Two silent owners can hold the caller for about four seconds, two
// for each call.
bool DesktopSession::Locked() const {
    for (const QString &service : {GnomeSaver, FreedesktopSaver}) {
        if (!OwnedBySessionPeer(service))
            continue;
        const QDBusMessage call = QDBusMessage::createMethodCall(service, ObjectPathOf(service), service,
                                                                 QStringLiteral("GetActive"));
        const QDBusReply<bool> active = bus_.call(call, QDBus::Block, 2000);
        if (active.isValid() && active.value())
            return true;
    }
    return false;
}

QString DesktopSession::RunningSaverHost() const {
    // The hosts are X clients: one counts when it runs on this session's X display, and none does in a
    // session without one.
    const QByteArray display = qgetenv("DISPLAY");
    if (display.isEmpty())
        return {};
    const QStringList processes = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &process : processes) {
        bool number = false;
        // Process folders have numeric names; others, such as "self" and "sys", fail the
        // conversion and are skipped.
        process.toUInt(&number);
        const QString folder = QStringLiteral("/proc/") + process;
        if (!number || QFileInfo(folder).ownerId() != ::getuid())
            continue;
        const std::optional<QByteArray> name = ReadRegularFile(folder + QStringLiteral("/comm"), 64);
        // A process can end between the listing and this read.
        if (!name)
            continue;
        // The kernel ends the name with a newline, which would spoil the comparison.
        const QString plain = QString::fromUtf8(name->trimmed());
        if (SaverHostNames.contains(plain) && DisplayOf(folder) == display)
            return plain;
    }
    return {};
}

uint DesktopSession::Inhibit(const QString &, const QString &) {
    // For a bus call this is the caller's unique connection name; a direct call from this process
    // records an empty holder.
    const QString peer = calledFromDBus() ? message().service() : QString();
    const uint cookie = nextCookie_++;
    inhibitors_.insert(cookie, peer);
    // The watch frees the inhibitors of a program that exits or crashes without calling UnInhibit.
    if (!peer.isEmpty())
        peers_->addWatchedService(peer);
    return cookie;
}

// An unknown cookie is ignored. The watch on the peer stays, since it may hold other cookies.
void DesktopSession::UnInhibit(uint cookie) {
    // Only the peer that holds an inhibitor can take it back.
    const auto held = inhibitors_.constFind(cookie);
    if (held != inhibitors_.constEnd() && (!calledFromDBus() || held.value() == message().service()))
        inhibitors_.erase(held);
}

// Drops every cookie of the departed peer: if ":1.42" held 3 and 5, both go.
void DesktopSession::DropInhibitorsOf(const QString &peer) {
    inhibitors_.removeIf([&peer](const auto &held) { return held.value() == peer; });
    peers_->removeWatchedService(peer);
}

// Only the start of a lock is passed on; its end shows when Locked is next asked.
void DesktopSession::OnActiveChanged(bool active) {
    if (active)
        emit LockStarted();
}

std::optional<std::chrono::seconds> DesktopIdleDelay() {
    // The schema is there when GNOME's settings are installed; gsettings then answers at once.
    QProcess gsettings;
    gsettings.start(
        QStringLiteral("gsettings"),
        {QStringLiteral("get"), QStringLiteral("org.gnome.desktop.session"), QStringLiteral("idle-delay")});
    // A program that cannot be started also makes waitForFinished return false, so a desktop
    // without gsettings gives no value.
    if (!gsettings.waitForFinished(5000) || gsettings.exitStatus() != QProcess::NormalExit ||
        gsettings.exitCode() != 0)
        return std::nullopt;
    // "uint32 300"
    const QList<QByteArray> words = gsettings.readAllStandardOutput().simplified().split(' ');
    bool number = false;
    // Takes the last word, "300" in the example. Empty output fails the conversion and gives no
    // value, whereas "uint32 0" returns zero seconds.
    const uint seconds = words.value(words.size() - 1).toUInt(&number);
    if (!number)
        return std::nullopt;
    return std::chrono::seconds(seconds);
}

} // namespace zanto
