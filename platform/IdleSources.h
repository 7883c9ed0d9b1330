#pragma once
// Opening the idle sources that a session may offer.
#include "IdleMonitor.h"

#include <memory>

namespace zanto {

// The first source that the session offers, in this order: GNOME's idle monitor (on the session bus,
// owned by a peer of this user), the Wayland compositor's idle protocol (when WAYLAND_DISPLAY names
// one), the X server's idle counter (when DISPLAY names one). Null when there is none.
std::unique_ptr<IdleMonitor> OpenIdleMonitor();

std::unique_ptr<IdleMonitor> OpenMutterIdleMonitor();
std::unique_ptr<IdleMonitor> OpenWaylandIdleMonitor();
std::unique_ptr<IdleMonitor> OpenXIdleMonitor();

} // namespace zanto
