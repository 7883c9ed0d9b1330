#include "IdleSources.h"

namespace zanto {

std::unique_ptr<IdleMonitor> OpenIdleMonitor() {
    for (auto open : {OpenMutterIdleMonitor, OpenWaylandIdleMonitor, OpenXIdleMonitor}) {
        if (auto monitor = open())
            return monitor;
    }
    return nullptr;
}

} // namespace zanto
