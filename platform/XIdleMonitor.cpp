// The X server's idle counter (the MIT-SCREEN-SAVER extension). The counter is asked when the delay
// can first have passed, so nothing runs while the user works; once idle, it is asked once a second
// until input has reset it.
#include "IdleSources.h"

#include <QTimer>
#include <QtGlobal>

#include <algorithm>
#include <cstdlib>
#include <xcb/screensaver.h>
#include <xcb/xcb.h>

namespace zanto {
namespace {

using std::chrono::milliseconds;

class XIdleMonitor final : public IdleMonitor {
    Q_OBJECT
public:
    XIdleMonitor(xcb_connection_t *connection, xcb_window_t root) : connection_(connection), root_(root) {
        timer_.setSingleShot(true);
        timer_.setTimerType(Qt::CoarseTimer);
        connect(&timer_, &QTimer::timeout, this, &XIdleMonitor::Check);
    }
    ~XIdleMonitor() override { xcb_disconnect(connection_); }

    bool Watch(milliseconds delay) override {
        delay_ = delay;
        Check();
        return !lost_;
    }

    QString Name() const override { return QStringLiteral("X server idle counter"); }

private:
    // The time since the last input, or a negative one when the server is gone.
    milliseconds IdleTime() {
        xcb_screensaver_query_info_reply_t *reply = xcb_screensaver_query_info_reply(
            connection_, xcb_screensaver_query_info(connection_, root_), nullptr);
        if (reply == nullptr)
            return milliseconds(-1);
        const milliseconds idle(reply->ms_since_user_input);
        std::free(reply);
        return idle;
    }

    void Check() {
        const milliseconds idle = IdleTime();
        if (idle.count() < 0) {
            lost_ = true;
            emit Lost();
            return;
        }
        if (idle_ && idle < lastIdle_) {
            idle_ = false;
            emit Resumed();
        } else if (!idle_ && idle >= delay_) {
            idle_ = true;
            emit Idled();
        }
        lastIdle_ = idle;
        const milliseconds second(1000);
        timer_.start(idle_ ? second : std::max(second, delay_ - idle));
    }

    xcb_connection_t *connection_;
    xcb_window_t root_;
    QTimer timer_;
    milliseconds delay_{0};
    milliseconds lastIdle_{0};
    bool idle_ = false;
    bool lost_ = false;
};

} // namespace

std::unique_ptr<IdleMonitor> OpenXIdleMonitor() {
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        return nullptr;
    int screenNumber = 0;
    xcb_connection_t *connection = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(connection) != 0) {
        xcb_disconnect(connection);
        return nullptr;
    }
    const xcb_query_extension_reply_t *extension = xcb_get_extension_data(connection, &xcb_screensaver_id);
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int i = 0; i < screenNumber && screens.rem > 0; ++i)
        xcb_screen_next(&screens);
    if (extension == nullptr || !extension->present || screens.rem == 0) {
        xcb_disconnect(connection);
        return nullptr;
    }
    return std::make_unique<XIdleMonitor>(connection, screens.data->root);
}

} // namespace zanto

#include "XIdleMonitor.moc"
