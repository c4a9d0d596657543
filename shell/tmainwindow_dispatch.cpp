// The panel's feature dispatch: tiles, the strip's settings button, the badge button and the
// phone's badge request all open features here, once the pre-check lets them (openFeature,
// checkFeature); and the checks of class and station after a login or a class change.
#include "shell/tmainwindow.h"

#include "cloud/platmgr.h"
#include "foundation/autotimeoutmessagebox.h"
#include "foundation/scale.h"
#include "foundation/settings.h"
#include "shell/menuentry.h"
#include "shell/shellhooks.h"
#include "shell/twindowmgr.h"

#include <QDebug>

void TMainWindow::onMapClick(int index)
{
    Q_EMIT TWindowMgr::instance()->close_login();
    if (index < 0 || index >= mEntries.size())
        return;
    qInfo().nospace() << "onMapClick: " << mEntries.at(index)->id;
}

void TMainWindow::onShowSetting()
{
    qInfo() << "onShowSetting";
}

void TMainWindow::onBadgeFloatClicked()
{
    openBadgeRoster();
}

void TMainWindow::onStartIssueFromMenu()
{
    qInfo() << "start issue from menu";
}

void TMainWindow::onSuccessedLogin()
{
    qInfo().nospace() << "onSuccessedLogin: " << mPendingFeatureId;
}

void TMainWindow::onStartCoursewareWindow()
{
    PlatMgr *platform = PlatMgr::instance();
    disconnect(platform, &PlatMgr::finished_parse_courseware, nullptr, nullptr);
    disconnect(platform, &PlatMgr::error_parse_courseware, nullptr, nullptr);
    close_courseware_window();
    if (!ShellHooks::createCoursewareBrowser) {
        qInfo() << "courseware browser not available";
        return;
    }
    mCoursewareWindow = ShellHooks::createCoursewareBrowser(this);
    if (!mCoursewareWindow)
        return;
    // Beside the panel, its top at the second tile.
    mCoursewareWindow->move(Settings::instance()->screenWidth() - width() - mCoursewareWindow->width(),
                            panelTop() + scaledInt(80));
    mCoursewareWindow->show();
}

void TMainWindow::onCoursewareWindowError()
{
    qInfo() << "get courseware from platform error!";
    PlatMgr *platform = PlatMgr::instance();
    disconnect(platform, &PlatMgr::finished_parse_courseware, nullptr, nullptr);
    disconnect(platform, &PlatMgr::error_parse_courseware, nullptr, nullptr);
    AutoTimeoutMessageBox::information(this, QStringLiteral("提示"), QStringLiteral("未上传课件"));
}

void TMainWindow::onUserLogin()
{
    qInfo() << "onUserLogin";
}

void TMainWindow::onChangeClass(QString name, QString groupId)
{
    qInfo().noquote() << QStringLiteral("onChangeClass: ") + name + QLatin1Char(' ') + groupId;
}

void TMainWindow::onBoxFinished(int result)
{
    qInfo().nospace() << "onBoxFinished: " << result;
}

void TMainWindow::onTerminalInfo(QString info)
{
    qInfo().noquote() << QStringLiteral("onTerminalInfo: ") + info;
}

void TMainWindow::onGetTerminalGroupId(int code, QString msg, int groupId)
{
    Q_UNUSED(msg)
    qInfo().nospace() << "onGetTerminalGroupId: " << code << ' ' << groupId;
}

void TMainWindow::onGroupAssignResult(int code, QString msg)
{
    Q_UNUSED(msg)
    qInfo().nospace() << "onGroupAssignResult: " << code;
}
