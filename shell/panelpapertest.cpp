/*
 * Shows the exam paper list through a processor that is made on first use and reused until it is
 * forgotten.
 */
#include "shell/panelpapertest.h"

#include "foundation/scale.h"
#include "shell/featureregistry.h"
#include "shell/panelfeatures.h"
#include "shell/tmainwindow.h"

#include <QDebug>

void PanelPaperTest::open()
{
    auto *paper = featureInterface<PaperClassTest>();
    if (!paper) {
        qInfo() << "paper class test not available yet";
        return;
    }
    if (!mProcessor) {
        mProcessor = paper->create(mPanel, mServices);
        if (!mProcessor)
            return;
    }
    // The list's arrow points at the middle of the fourth tile.
    paper->showPaperList(mPanel.panelTop() + 3 * scaledInt(80) + scaledInt(40));
}

void PanelPaperTest::forgetProcessor()
{
    if (mProcessor) {
        // Deletion waits for the event loop, so the pointer is cleared at once and the next open()
        // makes a new processor.
        mProcessor->deleteLater();
        mProcessor = nullptr;
    }
}
