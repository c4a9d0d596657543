// The panel's feature dispatch: tiles, the strip's settings button, the badge button and the
// phone's badge request all open features here, once the pre-check lets them (openFeature,
// checkFeature); and the checks of class and station after a login or a class change.
#include "shell/tmainwindow.h"

#include "cloud/platmgr.h"
#include "cloud/teacherinfo.h"
#include "foundation/autotimeoutmessagebox.h"
#include "foundation/classcontext.h"
#include "foundation/menualiasmap.h"
#include "foundation/progressdialog.h"
#include "foundation/scale.h"
#include "foundation/settings.h"
#include "foundation/studentdata.h"
#include "shell/authorizerselectdialog.h"
#include "shell/loginwindow.h"
#include "shell/menuentry.h"
#include "shell/shellclock.h"
#include "shell/shellhooks.h"
#include "shell/stationgate.h"
#include "shell/tfloatwindow.h"
#include "shell/tsettingwindow.h"
#include "shell/tstatuswindow.h"
#include "shell/twindowmgr.h"
#include "shell/updater.h"
#include "shell/updatercommandline.h"
#include "station/keyvaluepairs.h"
#include "station/r2208comunicator.h"
#include "station/stationconfig.h"

#include <QDebug>
#include <QMessageBox>
#include <QTimer>

namespace {

enum Feature {
    kAttendance = 1,
    kCourseware = 2,
    kQuickQuestion = 3,
    kClassTest = 4,
    kGroupCompete = 5,
    kBadges = 6,
    kSettings = 7,
    kQuit = 8,
    kTools = 9,
    kRollCall = 10,
};

// The business id under which an agent may award badges for the teacher they act for.
constexpr int kBadgeBusinessId = 1;
// The school year starts on 1 September; around it a class may have passed to another teacher.
constexpr int kSchoolYearMargin = 17;

QString dispatchTip()
{
    return QStringLiteral("提示");
}

QString dispatchError()
{
    return QStringLiteral("错误");
}

QString agentRefusal()
{
    return QStringLiteral("代理人只能颁发") + MenuAliasMap::instance()->alias(QStringLiteral("小红花"));
}

QString noStudentsText()
{
    return QStringLiteral("当前班级下无学生，请先在平台上添加学生");
}

int panelW()
{
    return Settings::instance()->screenWidth();
}

int panelH()
{
    return Settings::instance()->usableScreenHeight();
}

// A group id as the settings or a class choice give it: 0 when empty or not a number.
int groupNumber(const QString &groupId)
{
    bool ok = false;
    const int id = groupId.toInt(&ok);
    return ok ? id : 0;
}

// The questions of class and station: they keep the teacher's attention without a parent.
QMessageBox *consistencyQuestion(const QString &text)
{
    auto *box = new QMessageBox(QMessageBox::Information, dispatchTip(), text,
                                QMessageBox::Yes | QMessageBox::No, nullptr,
                                Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    box->setAttribute(Qt::WA_DeleteOnClose);
    return box;
}

} // namespace

// ---- Entries ---------------------------------------------------------------------------------

void TMainWindow::onMapClick(int index)
{
    Q_EMIT TWindowMgr::instance()->close_login();
    if (index < 0 || index >= mEntries.size())
        return;
    openFeature(mEntries.at(index)->id);
}

void TMainWindow::onShowSetting()
{
    openFeature(kSettings);
}

void TMainWindow::onBadgeFloatClicked()
{
    openFeature(kBadges);
}

void TMainWindow::onStartIssueFromMenu()
{
    openFeature(kBadges);
}

void TMainWindow::onSuccessedLogin()
{
    // The processor's papers belonged to the previous login.
    if (mExamProcessor) {
        mExamProcessor->deleteLater();
        mExamProcessor = nullptr;
    }
    openFeature(mPendingFeatureId);
}

ProgressDialog *TMainWindow::connectDialog() const
{
    return mConnectDialog;
}

// ---- Pre-check -------------------------------------------------------------------------------

bool TMainWindow::checkFeature(int id, bool needCards, bool needStation)
{
    if (needStation) {
        if (!StationGate::usable())
            return false;
        mPendingFeatureId = id;
        if (StationGate::connect(this, mConnectDialog) != StationGate::Ready)
            return false;
    }

    PlatMgr *platform = PlatMgr::instance();
    if (!platform->loggedIn()) {
        auto *login = new LoginWindow(false, false, nullptr);
        login->fillDefaultAccount();
        connect(login, &LoginWindow::successed_login, this, &TMainWindow::onSuccessedLogin);
        connect(login, &LoginWindow::user_login, this, &TMainWindow::onUserLogin);
        mPendingFeatureId = id;
        login->show();
        return false;
    }

    if (id != kBadges && platform->teacherInfo().isTeacher == 0) {
        AutoTimeoutMessageBox::information(nullptr, dispatchTip(), agentRefusal());
        return false;
    }
    const QList<Student> &students = StudentData::instance()->students;
    const QString classId = ClassContext::instance()->classId;
    qInfo().noquote() << QStringLiteral("groupId: ") + classId;
    if (classId.isEmpty()) {
        AutoTimeoutMessageBox::information(nullptr, dispatchTip(), QStringLiteral("请选择班级"));
        Q_EMIT please_select_class();
        return false;
    }
    if (students.isEmpty() && (id == kBadges || needCards)) {
        AutoTimeoutMessageBox::critical(nullptr, dispatchError(), noStudentsText());
        return false;
    }
    if (!needCards)
        return true;
    const bool anyCard =
        std::any_of(students.cbegin(), students.cend(), [](const Student &s) { return !s.macs.isEmpty(); });
    if (!anyCard) {
        AutoTimeoutMessageBox::critical(nullptr, dispatchError(), QStringLiteral("当前班级学生未配卡"));
        return false;
    }
    return true;
}

// ---- Dispatch --------------------------------------------------------------------------------

void TMainWindow::showFeatureWindow(QWidget *window, const char *feature, int x, int y)
{
    if (!window) {
        qInfo().noquote() << QString::fromLatin1(feature) + QStringLiteral(" not available yet");
        return;
    }
    window->move(x, y);
    window->show();
    onHide();
}

void TMainWindow::openFeature(int id)
{
    mHideTimer->stop();
    if (id != kBadges && mAgentMode) {
        AutoTimeoutMessageBox::information(nullptr, dispatchTip(), agentRefusal());
        return;
    }
    const int w = panelW();
    const int h = panelH();
    switch (id) {
    case kAttendance:
        if (!checkFeature(id, true, true))
            return;
        Q_EMIT close_old_win();
        if (ShellHooks::openAttendance) {
            QWidget *window = ShellHooks::openAttendance(this);
            showFeatureWindow(window, "attendance", w - (window ? window->width() : 0), h - scaledInt(820));
        } else {
            showFeatureWindow(nullptr, "attendance", 0, 0);
        }
        return;
    case kCourseware:
        openCourseware();
        return;
    case kQuickQuestion:
        if (!checkFeature(id, true, true))
            return;
        Q_EMIT close_old_win();
        if (!ShellHooks::openQuickQuestion) {
            qInfo() << "quick question not available yet";
            return;
        }
        ShellHooks::openQuickQuestion(this);
        onHide();
        return;
    case kClassTest:
        if (Settings::instance()->useOldVersionExam()) {
            openPaperExam();
            return;
        }
        if (!checkFeature(id, true, false))
            return;
        Q_EMIT close_old_win();
        if (!ShellHooks::openQuestionBankExam) {
            qInfo() << "question-bank test not available yet";
            return;
        }
        ShellHooks::openQuestionBankExam(this);
        onHide();
        return;
    case kGroupCompete:
        if (!checkFeature(id, true, true))
            return;
        Q_EMIT close_old_win();
        if (ShellHooks::openGroupCompete) {
            QWidget *window = ShellHooks::openGroupCompete(this);
            showFeatureWindow(window, "group competition", w - (window ? window->width() : 0),
                              h - scaledInt(820));
        } else {
            showFeatureWindow(nullptr, "group competition", 0, 0);
        }
        return;
    case kBadges:
        if (checkFeature(id, false, false))
            openBadges();
        return;
    case kSettings:
        Q_EMIT close_old_win();
        openSettings();
        return;
    case kQuit:
        qInfo() << "quit from the panel";
        mRestart->quit();
        return;
    case kTools:
        toggleTools();
        return;
    case kRollCall:
        openRollCall();
        return;
    default:
        return;
    }
}

void TMainWindow::openCourseware()
{
    if (close_courseware_window()) {
        qInfo() << "已经打开，关闭窗口。";
        return;
    }
    if (!checkFeature(kCourseware, false, false)) {
        qInfo() << "没登录，等待登录。";
        return;
    }
    qInfo() << "已经登陆，下载数据。";
    // Only the panel's own receivers are replaced: other windows may wait for the same tree.
    PlatMgr *platform = PlatMgr::instance();
    disconnect(platform, &PlatMgr::finished_parse_courseware, this, &TMainWindow::onStartCoursewareWindow);
    disconnect(platform, &PlatMgr::error_parse_courseware, this, &TMainWindow::onCoursewareWindowError);
    connect(platform, &PlatMgr::finished_parse_courseware, this, &TMainWindow::onStartCoursewareWindow);
    connect(platform, &PlatMgr::error_parse_courseware, this, &TMainWindow::onCoursewareWindowError);
    platform->get_my_courseware();
}

void TMainWindow::openPaperExam()
{
    if (!checkFeature(kClassTest, true, true))
        return;
    if (!ShellHooks::createPaperExam || !ShellHooks::showPaperList) {
        qInfo() << "paper class test not available yet";
        return;
    }
    if (!mExamProcessor) {
        mExamProcessor = ShellHooks::createPaperExam(this);
        if (!mExamProcessor)
            return;
    }
    // The list's arrow points at the middle of the fourth tile.
    ShellHooks::showPaperList(mExamProcessor, panelTop() + 3 * scaledInt(80) + scaledInt(40));
}

void TMainWindow::openBadges()
{
    PlatMgr *platform = PlatMgr::instance();
    const TeacherInfo teacher = platform->teacherInfo();
    if (teacher.isTeacher == 0) {
        QList<Authorizer> candidates;
        for (const Authorizer &authorizer : teacher.authorizers) {
            if (authorizer.userAgentBusinessIds.contains(kBadgeBusinessId))
                candidates.append(authorizer);
        }
        if (candidates.size() > 1) {
            AuthorizerSelectDialog dialog(candidates, nullptr);
            dialog.setWindowTitle(QStringLiteral("请选择"));
            if (dialog.exec() != QDialog::Accepted)
                return;
        } else if (candidates.size() == 1) {
            platform->choose_authorizer(candidates.first().userId);
        }
    }
    openBadgeRoster();
    // The panel makes room for the roster it was opened from.
    if (!mEdgeHandle->isVisible())
        onHide();
}

void TMainWindow::openSettings()
{
    auto *window = new TSettingWindow(nullptr);
    window->setIPodConnectStatus(mPhoneConnected);
    connect(this, &TMainWindow::ipod_connected, window, &TSettingWindow::setIPodConnectStatus);
    connect(window, &TSettingWindow::show_qrencode, this, &TMainWindow::show_qrencode);
    connect(this, &TMainWindow::close_old_win, window, &TSettingWindow::close);
    connect(window, &TSettingWindow::screen_size_changed, this, &TMainWindow::onScreenSizeChanged);
    connect(window, &TSettingWindow::check_update, mUpdater, &Updater::start);
    connect(window, &TSettingWindow::data_dir_changed, this, &TMainWindow::onDataDirChanged);
    connect(mUpdater, &Updater::new_version, window, &TSettingWindow::onFindNewVersion);
    connect(mUpdater, &Updater::no_new_version, window, &TSettingWindow::onNoNewVersion);
    connect(mUpdater, &Updater::check_version_failed, window, &TSettingWindow::onCheckVersionFailed);
    connect(window, &TSettingWindow::config_class, this, &TMainWindow::onChangeClass);
    window->move((panelW() - window->width()) / 2, panelH() - window->height() - scaledInt(50));
    window->show();
}

void TMainWindow::toggleTools()
{
    if (mToolsWindow && StudentData::instance()->r4412School && !mToolsBuiltWithR4412) {
        // Built before the school was known to have the R4412 devices: without their buttons.
        delete mToolsWindow;
        mToolsWindow = nullptr;
    }
    if (mToolsWindow && mToolsWindow->isVisible()) {
        mToolsWindow->hide();
        return;
    }
    if (!mToolsWindow) {
        if (!ShellHooks::createToolsWindow) {
            qInfo() << "tools not available yet";
            return;
        }
        mToolsWindow = ShellHooks::createToolsWindow(this);
        if (!mToolsWindow)
            return;
        mToolsBuiltWithR4412 = StudentData::instance()->r4412School;
    }
    // Left of the panel, its bottom at the middle of the eighth tile.
    mToolsWindow->move(panelW() - mToolsWindow->width() - width(),
                       panelTop() + 7 * scaledInt(80) + scaledInt(40) - mToolsWindow->height());
    mToolsWindow->show();
}

void TMainWindow::openRollCall()
{
    // The roll call works from the local roster, so a configured class does without a login.
    if (PlatMgr::instance()->loggedIn()) {
        if (ClassContext::instance()->classId.isEmpty()) {
            AutoTimeoutMessageBox::information(nullptr, dispatchTip(), QStringLiteral("请选择班级"));
            return;
        }
    } else if (Settings::instance()->groupId().isEmpty()) {
        AutoTimeoutMessageBox::information(nullptr, dispatchTip(),
                                           QStringLiteral("当前未设置班级，请先设置班级或登录选择班级"));
        return;
    }
    if (StudentData::instance()->students.isEmpty()) {
        AutoTimeoutMessageBox::critical(nullptr, dispatchError(), noStudentsText());
        return;
    }
    Q_EMIT close_old_win();
    if (!ShellHooks::openRollCall) {
        showFeatureWindow(nullptr, "random roll call", 0, 0);
        return;
    }
    QWidget *window = ShellHooks::openRollCall(this);
    showFeatureWindow(window, "random roll call", panelW() - (window ? window->width() : 0),
                      panelH() - (window ? window->height() : 0));
}

// ---- Courseware request ----------------------------------------------------------------------

void TMainWindow::onStartCoursewareWindow()
{
    PlatMgr *platform = PlatMgr::instance();
    disconnect(platform, &PlatMgr::finished_parse_courseware, this, &TMainWindow::onStartCoursewareWindow);
    disconnect(platform, &PlatMgr::error_parse_courseware, this, &TMainWindow::onCoursewareWindowError);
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
    disconnect(platform, &PlatMgr::finished_parse_courseware, this, &TMainWindow::onStartCoursewareWindow);
    disconnect(platform, &PlatMgr::error_parse_courseware, this, &TMainWindow::onCoursewareWindowError);
    AutoTimeoutMessageBox::information(this, dispatchTip(), QStringLiteral("未上传课件"));
}

// ---- Class and station consistency -----------------------------------------------------------

void TMainWindow::onUserLogin()
{
    Settings *settings = Settings::instance();
    const int classId = groupNumber(settings->groupId());
    const QString className = settings->className();
    if (classId != 0)
        askSchoolYearClass(classId, className);

    if (mStationGroupId != 0 && classId != 0 && classId != mStationGroupId) {
        QMessageBox *box = consistencyQuestion(
            QStringLiteral("当前班级(%1)和数据基站配置的班级(%2)不一致，这将影响学生卡答题等功能的使用，\n"
                           "是否现在数据基站切换到(%3)？")
                .arg(className, mStationClassName, className));
        connect(box, &QMessageBox::finished, this, &TMainWindow::onBoxFinished);
        // The login goes on while the question waits (a message box is modal unless told).
        box->setModal(false);
        box->show();
    }
}

void TMainWindow::askSchoolYearClass(int classId, const QString &className)
{
    const QDate today = ShellClock::today();
    const QDate firstOfSeptember(today.year(), 9, 1);
    const QDate lo = firstOfSeptember.addDays(-kSchoolYearMargin);
    const QDate hi = firstOfSeptember.addDays(kSchoolYearMargin);
    qInfo().noquote() << QStringLiteral("min: ") + lo.toString(Qt::ISODate) + QStringLiteral(" Max: ") +
                             hi.toString(Qt::ISODate);
    if (today < lo || today > hi)
        return;
    PlatMgr *platform = PlatMgr::instance();
    QStringList ids;
    platform->group_ids(ids);
    qInfo().noquote() << QStringLiteral("groupIds: ") + ids.join(QLatin1Char(','));
    for (const QString &id : qAsConst(ids)) {
        if (groupNumber(id) == classId)
            return;
    }
    const int asked =
        Settings::instance()->increaseModifyClassTip(today.year(), classId, platform->login_user_id());
    if (asked >= 3)
        return;
    QMessageBox *box = consistencyQuestion(
        QStringLiteral("新学年到了，当前班级(%1)不在您的管理范围内，\n是否需要重新设置当前班级？").arg(className));
    if (box->exec() != QMessageBox::Yes)
        return;
    auto *login = new LoginWindow(true, platform->loggedIn() && !platform->agentLogin(), nullptr);
    login->setWindowModality(Qt::WindowModal);
    connect(login, &LoginWindow::config_class, this, &TMainWindow::onChangeClass);
    login->show();
}

void TMainWindow::onBoxFinished(int result)
{
    qInfo().nospace() << "onBoxFinished: " << result;
    if (result != QMessageBox::Yes)
        return;
    qInfo() << "Yes";
    // The class configured now, which the teacher may have changed while the question waited.
    PlatMgr::instance()->group_assign(groupNumber(Settings::instance()->groupId()), {mTerminalId});
}

void TMainWindow::onChangeClass(QString name, QString groupId)
{
    qInfo().noquote() << QStringLiteral("onChangeClass: ") + name + QLatin1Char(' ') + groupId;
    // The class board and the feature aliases follow the class.
    startBoardFetcher(groupId);
    PlatMgr::instance()->get_app_menu(groupNumber(groupId));
    if (mStatusWindow)
        mStatusWindow->setCurrentName(name);
    const int newId = groupNumber(groupId);
    if (mStationGroupId == 0 || newId == 0 || newId == mStationGroupId)
        return;
    const int answer = QMessageBox::information(
        nullptr, dispatchTip(),
        QStringLiteral("班级已切换成功！\n数据基站配置的班级为：%1，与您设置的班级不一致，这将影响学生卡答题等功能的使用，\n"
                       "是否现在将数据基站也切换到(%2)？")
            .arg(mStationClassName, name),
        QMessageBox::Yes | QMessageBox::No);
    if (answer == QMessageBox::Yes)
        PlatMgr::instance()->group_assign(newId, {mTerminalId});
}

void TMainWindow::onTerminalInfo(QString info)
{
    qInfo().noquote() << QStringLiteral("onTerminalInfo: ") + info;
    QMap<QString, QString> pairs;
    parseKeyValuePairs(info, pairs);
    mTerminalId = pairs.value(QStringLiteral("id"));
    if (!mTerminalId.isEmpty())
        PlatMgr::instance()->get_terminal_groupid(mTerminalId);
    mStation->setStationBtName(pairs.value(QStringLiteral("bt_name")));
}

void TMainWindow::onGetTerminalGroupId(int code, QString msg, int groupId)
{
    qInfo().nospace() << "onGetTerminalGroupId: " << code << ' ' << groupId;
    // A failed query keeps the class known before.
    if (code != 0 || groupId == 0)
        return;
    mStationClassName = msg;
    mStationGroupId = groupId;
}

void TMainWindow::onGroupAssignResult(int code, QString msg)
{
    qInfo().nospace() << "onGroupAssignResult: " << code;
    if (code == 0)
        AutoTimeoutMessageBox::information(nullptr, dispatchTip(),
                                           QStringLiteral("数据基站分组切换成功，需要几分钟生效，请稍后使用数据基站"));
    else
        AutoTimeoutMessageBox::warning(nullptr, QStringLiteral("警告"),
                                       QStringLiteral("数据基站分组切换失败(%1)").arg(msg));
}
