#pragma once
// What the copy page does for the copy engine, minus the drawing: it answers yes and lets messages
// through.
#include "CopyEngine.h"

#include <QCoreApplication>

namespace zanto::bench {

class QuietPage : public CopyObserver {
public:
    void ShowActivity(const QString &) override {}
    void ShowFileName(const QString &) override {}
    void ShowProgress(std::int64_t, std::int64_t) override {}
    void BringToFront() override {}
    BoxButton Ask(CopyBox, const BoxRequest &) override { return BoxYes; }
    void ProcessMessages() override { QCoreApplication::processEvents(); }
};

} // namespace zanto::bench
