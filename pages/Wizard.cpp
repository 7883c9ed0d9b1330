#include "Wizard.h"

#include "CopyDir.h"
#include "Define.h"
#include "DirSel.h"
#include "Edit.h"
#include "Install.h"
#include "New.h"
#include "Order.h"
#include "SelAction.h"
#include "Select.h"
#include "Starting.h"

#include "Handler.h"
#include "WizError.h"
#include "WizGlobals.h"

namespace zanto {

Wizard::Wizard(WizGlobals &globals) : globals_(globals) {}

Wizard::~Wizard() {
    // Pages go in reverse order of creation.
    while (!owned_.empty())
        owned_.pop_back();
}

template <typename Page> Page *Wizard::Create() {
    auto page = std::make_unique<Page>(*this, globals_);
    Page *raw = page.get();
    owned_.push_back(std::move(page));
    all_.push_back(raw);
    try {
        raw->FormCreate();
    } catch (const WizError &error) {
        ShowErrorReport(globals_.dialogs, error.Text());
    }
    return raw;
}

void Wizard::CreatePages() {
    FormStarting = Create<TFormStarting>();
    FormNew = Create<TFormNew>();
    FormDefine = Create<TFormDefine>();
    FormSelectSaver = Create<TFormSelectSaver>();
    FormEdit = Create<TFormEdit>();
    FormInstall = Create<TFormInstall>();
    FormCopyDir = Create<TFormCopyDir>();
    FormSelAction = Create<TFormSelAction>();
    FormOrderBMP = Create<TFormOrderBMP>();
    FormDirSelect = Create<TFormDirSelect>();
}

bool Wizard::IsMainWindow(const TFormTemplate *page) const {
    return page != nullptr && page == static_cast<const TFormTemplate *>(FormStarting);
}

void Wizard::BringToFront() {
    for (auto it = all_.rbegin(); it != all_.rend(); ++it) {
        if ((*it)->isVisible()) {
            (*it)->raise();
            (*it)->activateWindow();
            return;
        }
    }
    if (FormStarting)
        FormStarting->ShowPage();
}

} // namespace zanto
