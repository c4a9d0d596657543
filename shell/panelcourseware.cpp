/*
 * Runs the courseware feature as a toggle around a request: a tap closes an open browser or else
 * asks for the tree, and the answer comes back through the panel's slots. Once the tree is there,
 * openBrowser() creates the window and places it. The window is held by a guarded pointer, so a
 * browser destroyed elsewhere counts as closed.
 */
#include "shell/panelcourseware.h"

#include "cloud/coursewareapi.h"
#include "cloud/platmgr.h"
#include "foundation/askedwindow.h"
#include "foundation/autotimeoutmessagebox.h"
#include "foundation/scale.h"
#include "foundation/screenplacement.h"
#include "shell/coursewaretreerequest.h"
#include "shell/featureregistry.h"
#include "shell/panelfeatures.h"
#include "shell/tmainwindow.h"

#include <QDebug>

PanelCourseware::PanelCourseware(TMainWindow &panel, const FeatureServices &services)
    : mPanel(panel), mServices(services),
      mTree(new CoursewareTreeRequest(*services.platform.courseware(), &panel))
{
    QObject::connect(mTree, &CoursewareTreeRequest::ready, &panel, &TMainWindow::onStartCoursewareWindow);
    QObject::connect(mTree, &CoursewareTreeRequest::failed, &panel, &TMainWindow::onCoursewareWindowError);
}

void PanelCourseware::toggle()
{
    // Closing doubles as the test: true means this tap was meant to close.
    if (close()) {
        qInfo() << "已经打开，关闭窗口。";
        return;
    }
    if (!mPanel.checkFeature(FeatureId::kCourseware, FeatureChecks().loggedIn())) {
        qInfo() << "没登录，等待登录。";
        return;
    }
    qInfo() << "已经登陆，下载数据。";
    mTree->ask();
}

bool PanelCourseware::close(bool cleanUp)
{
    // Read before the pointer is cleared, or the answer would always be false.
    const bool wasOpen = mWindow;
    if (mWindow) {
        mWindow->close();
        mWindow = nullptr;
    }
    // Runs even when no browser was open.
    if (cleanUp)
        mServices.platform.courseware()->cleanup_courseware_files();
    return wasOpen;
}

void PanelCourseware::openBrowser()
{
    close();
    auto *browser = featureInterface<CoursewareBrowser>();
    if (!browser) {
        qInfo() << "courseware browser not available";
        return;
    }
    // A null result leaves nothing open, so the next tap asks for the tree again.
    mWindow = browser->create(mPanel, mServices);
    if (!mWindow)
        return;
    // Beside the panel, its top at the second tile.
    const QRect area = ScreenPlacement::usableArea();
    // The browser's right edge meets the panel's left: in an area 1920 wide from 0, a panel of 100
    // and a browser of 800 give x = 1020.
    mWindow->move(area.x() + area.width() - mPanel.width() - mWindow->width(),
                  mPanel.panelTop() + scaledInt(80));
    AskedWindow::show(mWindow);
}

void PanelCourseware::tellFailure()
{
    qInfo() << "get courseware from platform error!";
    AutoTimeoutMessageBox::information(&mPanel, QStringLiteral("提示"), QStringLiteral("未上传课件"));
}
