#include "shell/paneltoolsmenu.h"

#include "foundation/askedwindow.h"
#include "foundation/studentdata.h"
#include "shell/featureregistry.h"
#include "shell/panelfeatures.h"

#include <QDebug>

PanelToolsMenu::~PanelToolsMenu()
{
    // Made without a parent: it goes with the panel.
    delete mWindow;
}

void PanelToolsMenu::toggle(int right, int bottom)
{
    if (mWindow && mServices.studentData.r4412School && !mBuiltWithR4412) {
        // Built before the school was known to have the R4412 devices: without their buttons.
        delete mWindow;
        mWindow = nullptr;
    }
    if (mWindow && mWindow->isVisible()) {
        mWindow->hide();
        return;
    }
    if (!mWindow) {
        auto *menu = featureInterface<ToolsMenu>();
        if (!menu) {
            qInfo() << "tools not available yet";
            return;
        }
        mWindow = menu->create(mPanel, mServices);
        if (!mWindow)
            return;
        mBuiltWithR4412 = mServices.studentData.r4412School;
    }
    mWindow->move(right - mWindow->width(), bottom - mWindow->height());
    AskedWindow::show(mWindow);
}
