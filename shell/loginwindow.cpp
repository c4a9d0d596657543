// The login form: tabs, account fields, remembered accounts, the use-time panel and the login
// press. What the flow tells of the platform's answers is in loginwindow_loading.cpp.
#include "shell/loginwindow.h"

#include "cloud/platmgr.h"
#include "foundation/autotimeoutmessagebox.h"
#include "foundation/classcontext.h"
#include "foundation/datadir.h"
#include "foundation/progressbar.h"
#include "foundation/roundtitlebar.h"
#include "foundation/scale.h"
#include "foundation/screenplacement.h"
#include "foundation/storedfile.h"
#include "shell/pcclass.h"
#include "shell/twindowmgr.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QComboBox>
#include <QDebug>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QShortcut>

namespace {

// Which tab the next login window opens on: 0 password, 1 QR code.
int g_lastLoginType = 0;

constexpr int kLoginMinUseMinutes = 30;
constexpr int kLoginMaxUseMinutes = 500;

// Class configuration after a login: how far the login button (into the use-time panel's
// place) and the school and class rows move up, and where the QR tab's frame stands, clear of them.
constexpr int kConfigLoginRise = 80;
constexpr int kConfigClassRise = 60;
constexpr int kConfigQrFrameTop = 50;

} // namespace

LoginWindow::LoginWindow(const FeatureServices &services, bool configMode, bool reuseSession, QWidget *parent)
    : ShadowWindow(parent), mServices(services), mFlow(services, configMode), mConfigMode(configMode),
      mReuseSession(reuseSession)
{
    setObjectName(QStringLiteral("LoginWindow"));
    // One login window at a time: the ones already open go first.
    TWindowMgr *windows = TWindowMgr::instance();
    Q_EMIT windows->close_login();
    connect(windows, &TWindowMgr::close_login, this, &QWidget::close);

    g_lastLoginType = mServices.settings.lastLoginType();
    connectFlow();

    setWindowFlags(windowFlags() & ~Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_DeleteOnClose);

    mForm.setupUi(mPanel);
    connectForm();
    mForm.title_bar->setTitle(QStringLiteral("Tavoro"));
    mForm.title_bar->setDraggable(true);
    // The frameless window draws its own title bar; this names it to the desktop (a task bar, a
    // window list).
    setWindowTitle(QStringLiteral("登录"));

    applyUseTimeSetting();

    if (mConfigMode) {
        // No agent may bind the PC to a class: two tabs, centred.
        mForm.btnAgentLogin->hide();
        mForm.checkedAgentLogin->hide();
        mForm.btnAccountLogin->setGeometry(scaledRect(QRect(32, 15, 120, 30)));
        mForm.btnQRCodeLogin->setGeometry(scaledRect(QRect(168, 15, 120, 30)));
        mForm.checkedAccountLogin->move(scaledInt(72), scaledInt(45));
        mForm.checkedQRCodeLogin->move(scaledInt(208), scaledInt(45));
    }

    mForm.accountFrame->hide();
    for (ProgressBar *busy : {mForm.progressBar, mForm.qrcodeProgressBar}) {
        busy->setPixmap(QPixmap(QStringLiteral(":/images/loading.png"))
                            .scaled(busy->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
        busy->hide();
    }
    mForm.btnReGetQRCode->hide();

    mForm.btnAccountLogin->setChecked(true);
    mForm.qrcodeFrame->hide();
    mForm.accountFrame->show();

    layoutForMode();
    // In the middle of the screen's usable area: without a place of its own some window managers
    // (xfwm4) put a new window at the top-left corner.
    const QRect area = ScreenPlacement::usableArea();
    move(area.x() + (area.width() - width()) / 2, area.y() + (area.height() - height()) / 2);
    // Escape leaves the window as its close button does.
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    escape->setContext(Qt::WindowShortcut);
    connect(escape, &QShortcut::activated, this, &QWidget::close);

    if (!mReuseSession) {
        mServices.settings.loadUsedAccounts(mUsedAccounts);
        mForm.btnUsedAccount->setVisible(!mUsedAccounts.isEmpty());
        for (const QKeySequence &key : {QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)}) {
            auto *shortcut = new QShortcut(key, this);
            shortcut->setContext(Qt::WindowShortcut);
            // Return presses the focused button (a tab reached with Tab), else logs in.
            connect(shortcut, &QShortcut::activated, this, [this] {
                auto *button = qobject_cast<QAbstractButton *>(focusWidget());
                if (button && button != mForm.btnLogin)
                    button->click();
                else
                    on_btnLogin_clicked();
            });
        }
        if (g_lastLoginType != 0)
            on_btnQRCodeLogin_clicked();
        else
            on_btnAccountLogin_clicked();
    }

    // Until the teacher chooses, the lesson runs to its end.
    if (!mConfigMode)
        mFlow.applyUseTime(0, mUseMinutes);

    if (mConfigMode && mReuseSession)
        mFlow.offerSchools(true);
}

void LoginWindow::connectForm()
{
    connect(mForm.title_bar, &RoundTitleBar::close_clicked, this, &LoginWindow::on_toolButton_clicked);
    connect(mForm.btnAccountLogin, &QPushButton::clicked, this, &LoginWindow::on_btnAccountLogin_clicked);
    connect(mForm.btnQRCodeLogin, &QPushButton::clicked, this, &LoginWindow::on_btnQRCodeLogin_clicked);
    connect(mForm.btnAgentLogin, &QPushButton::clicked, this, &LoginWindow::on_btnAgentLogin_clicked);
    connect(mForm.btnLogin, &QPushButton::clicked, this, &LoginWindow::on_btnLogin_clicked);
    connect(mForm.btnUsedAccount, &QPushButton::clicked, this, &LoginWindow::on_btnUsedAccount_clicked);
    connect(mForm.groupTime, &QButtonGroup::idToggled, this, &LoginWindow::on_groupTime_buttonToggled);
    connect(mForm.buttonSubUseTime, &QPushButton::clicked, this, &LoginWindow::on_buttonSubUseTime_clicked);
    connect(mForm.buttonAddUseTime, &QPushButton::clicked, this, &LoginWindow::on_buttonAddUseTime_clicked);
    connect(mForm.btnReGetQRCode, &QPushButton::clicked, this, &LoginWindow::on_btnReGetQRCode_clicked);
    connect(mForm.schoolBox, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &LoginWindow::on_schoolBox_currentIndexChanged);
    connect(mForm.btnConfirm, &QPushButton::clicked, this, &LoginWindow::on_btnConfirm_clicked);
}

void LoginWindow::connectFlow()
{
    LoginFlow *flow = &mFlow;
    connect(flow, &LoginFlow::login_refused, this, &LoginWindow::onLoginRefused);
    connect(flow, &LoginFlow::login_accepted, this, &LoginWindow::onLoginAccepted);
    connect(flow, &LoginFlow::school_wanted, this, &LoginWindow::onSchoolWanted);
    connect(flow, &LoginFlow::refused, this, &LoginWindow::onRefused);
    connect(flow, &LoginFlow::failed, this, &LoginWindow::onFailed);
    connect(flow, &LoginFlow::loaded, this, &LoginWindow::onLoaded);
    connect(flow, &LoginFlow::qr_fetching, this, &LoginWindow::onQrFetching);
    connect(flow, &LoginFlow::qr_shown, this, &LoginWindow::onQrShown);
    connect(flow, &LoginFlow::qr_stopped, this, &LoginWindow::onQrStopped);
    connect(flow, &LoginFlow::qr_confirmed, this, &LoginWindow::onQrConfirmed);
    connect(flow, &LoginFlow::schools_offered, this, &LoginWindow::onSchoolsOffered);
    connect(flow, &LoginFlow::classes_offered, this, &LoginWindow::onClassesOffered);
    connect(flow, &LoginFlow::class_taken, this, &LoginWindow::onClassTaken);
    // The answers of the class's data come after the window has gone.
    connect(flow, &LoginFlow::class_configured, this, &QWidget::close);
}

LoginWindow *LoginWindow::openClassChoice(const FeatureServices &services)
{
    const PlatMgr &platform = services.platform;
    auto *login = new LoginWindow(services, true, platform.loggedIn() && !platform.agentLogin(), nullptr);
    login->setWindowModality(Qt::WindowModal);
    login->show();
    return login;
}

void LoginWindow::applyUseTimeSetting()
{
    const int select = mServices.settings.loginTimeUseSelect();
    QRadioButton *checked = select == 1   ? mForm.radioMyGroup
                            : select == 2 ? mForm.radioLongTime
                                          : mForm.radioClassTime;
    // Checked before the group's toggles reach the window: reading the setting writes nothing.
    const QSignalBlocker blocker(mForm.groupTime);
    checked->setChecked(true);
    mForm.buttonSubUseTime->setEnabled(select == 1);
    mForm.buttonAddUseTime->setEnabled(select == 1);
    mUseMinutes = mServices.settings.loginTimeUseMy();
    showMinutes();
}

void LoginWindow::layoutForMode()
{
    const int width = scaledInt(440) + 20;
    if (!mConfigMode) {
        mForm.schoolBox->hide();
        mForm.classBox->hide();
        mForm.btnConfirm->hide();
        resize(width, scaledInt(578 - 110) + 20);
    } else if (!mReuseSession) {
        // No use-time panel here: the login button takes its place under the fields, the school
        // and class rows follow 20 below it (the QR tab's code stands clear of them, see
        // on_btnQRCodeLogin_clicked); the window is as much lower.
        mForm.useTimePanel->hide();
        const QList<QWidget *> risingLogin{mForm.btnLogin, mForm.progressBar};
        for (QWidget *w : risingLogin)
            w->move(w->x(), w->y() - scaledInt(kConfigLoginRise));
        const QList<QWidget *> classParts{mForm.schoolBox, mForm.classBox, mForm.btnConfirm};
        for (QWidget *w : classParts) {
            w->move(w->x(), w->y() - scaledInt(kConfigClassRise));
            w->raise();
        }
        resize(width, scaledInt(578 - kConfigClassRise) + 20);
    } else {
        mForm.title_bar->setTitle(QStringLiteral("请选择校区和班级"));
        const QList<QWidget *> loginParts{
            mForm.btnAccountLogin,     mForm.btnQRCodeLogin,     mForm.btnAgentLogin,
            mForm.checkedAccountLogin, mForm.checkedQRCodeLogin, mForm.checkedAgentLogin,
            mForm.accountFrame,        mForm.qrcodeFrame,        mForm.btnLogin};
        for (QWidget *w : loginParts)
            w->hide();
        const QList<QWidget *> classParts{mForm.schoolBox, mForm.classBox, mForm.btnConfirm};
        for (QWidget *w : classParts)
            w->move(w->x(), w->y() - scaledInt(320));
        resize(width, scaledInt(578 - 300) + 20);
        mForm.useTimePanel->hide();
    }
    mForm.form->resize(scaledInt(440), height() - 20);
}

void LoginWindow::fillDefaultAccount()
{
    if (mServices.pcClass.groupId().isEmpty()) {
        if (!mUsedAccounts.isEmpty())
            mForm.editUserName->setText(mUsedAccounts.first().name);
    } else {
        mForm.editUserName->setText(mFlow.lessonTeacher());
    }
}

// ---- Tabs ---------------------------------------------------------------------------------------

void LoginWindow::showTab(QPushButton *tab)
{
    const QList<QPair<QPushButton *, QLabel *>> tabs{{mForm.btnAccountLogin, mForm.checkedAccountLogin},
                                                     {mForm.btnQRCodeLogin, mForm.checkedQRCodeLogin},
                                                     {mForm.btnAgentLogin, mForm.checkedAgentLogin}};
    for (const auto &t : tabs) {
        t.first->setChecked(t.first == tab);
        t.second->setVisible(t.first == tab && !t.first->isHidden());
    }
}

void LoginWindow::moveUseTimePanel(QWidget *parent, int x, int y)
{
    QWidget *panel = mForm.useTimePanel;
    if (panel->parentWidget() != parent)
        panel->setParent(parent);
    panel->move(scaledInt(x), scaledInt(y));
    panel->show();
}

void LoginWindow::on_btnAccountLogin_clicked()
{
    mFlow.setAgentLogin(false);
    mForm.accountFrame->show();
    mForm.qrcodeFrame->hide();
    showTab(mForm.btnAccountLogin);
    mForm.editUserName->setPlaceholderText(QStringLiteral("输入账号"));
    // An empty list would open an empty menu: the arrow shows only with something to choose.
    mForm.btnUsedAccount->setVisible(!mUsedAccounts.isEmpty());
    mForm.editUserName->setFocus();
    if (!mConfigMode) {
        moveUseTimePanel(mForm.accountFrame, 50, 150);
        mForm.editUserName->clear();
        mForm.editPassword->clear();
    }
}

void LoginWindow::on_btnQRCodeLogin_clicked()
{
    mFlow.setAgentLogin(false);
    showTab(mForm.btnQRCodeLogin);
    if (mForm.qrcodeFrame->isVisibleTo(this))
        return;
    mForm.accountFrame->hide();
    mForm.qrcodeFrame->show();
    if (!mConfigMode)
        moveUseTimePanel(mForm.widget, 50, 60);
    else
        mForm.qrcodeFrame->move(0, scaledInt(kConfigQrFrameTop));
    mFlow.offerQrCode();
}

void LoginWindow::on_btnAgentLogin_clicked()
{
    mFlow.setAgentLogin(true);
    mForm.accountFrame->show();
    mForm.qrcodeFrame->hide();
    showTab(mForm.btnAgentLogin);
    mForm.editUserName->setPlaceholderText(QStringLiteral("输入代理人账号"));
    mForm.btnUsedAccount->hide();
    mForm.editUserName->setFocus();
    moveUseTimePanel(mForm.accountFrame, 50, 160);
    mForm.editUserName->clear();
    mForm.editPassword->clear();
}

void LoginWindow::on_toolButton_clicked()
{
    close();
}

// ---- Login --------------------------------------------------------------------------------------

void LoginWindow::applyUseTime()
{
    mFlow.applyUseTime(mServices.settings.loginTimeUseSelect(), mUseMinutes);
}

void LoginWindow::writeGroupType(const QString &account) const
{
    QSettings ini(DataDir::instance()->path + QStringLiteral("/group_config.ini"), QSettings::IniFormat);
    ini.beginGroup(account);
    ini.setValue(QStringLiteral("group_type"), int(ClassContext::PublicGroup));
    ini.endGroup();
    StoredFile::syncSettings(ini);
}

void LoginWindow::on_btnLogin_clicked()
{
    // Return and Enter reach here while a login is pending too.
    if (!mForm.btnLogin->isEnabled())
        return;
    // Even a login stopped below keeps the use-time choice for the next one.
    applyUseTime();

    const QString account = mForm.editUserName->text().trimmed();
    const QString password = mForm.editPassword->text();
    mFlow.beginAttempt();

    if (!mFlow.agentLogin()) {
        if (account.isEmpty()) {
            mForm.editUserName->setFocus();
            return;
        }
        if (password.isEmpty()) {
            mForm.editPassword->setFocus();
            return;
        }
        if (!mConfigMode)
            writeGroupType(account);
        mFlow.logInTeacher(account, password);
        setBusy(true);
        return;
    }

    if (mConfigMode) {
        AutoTimeoutMessageBox::warning(this, QStringLiteral("警告"), QStringLiteral("代理人无权配置班级"));
        return;
    }
    if (!mFlow.classConfigured()) {
        AutoTimeoutMessageBox::information(nullptr, QStringLiteral("提示"),
                                           QStringLiteral("当前未设置班级，请先设置班级"));
        return;
    }
    if (account.isEmpty()) {
        mForm.editUserName->setFocus();
        return;
    }
    mFlow.logInAgent(account, password);
    setBusy(true);
}

void LoginWindow::setBusy(bool busy)
{
    for (ProgressBar *indicator : {mForm.progressBar, mForm.qrcodeProgressBar}) {
        indicator->setVisible(busy);
        if (busy)
            indicator->start();
        else
            indicator->stop();
    }
    const QList<QWidget *> controls{
        mForm.btnAccountLogin, mForm.btnQRCodeLogin, mForm.btnConfirm, mForm.btnLogin, mForm.btnUsedAccount,
        mForm.editUserName,    mForm.editPassword,   mForm.schoolBox,  mForm.classBox, mForm.useTimePanel};
    for (QWidget *w : controls)
        w->setEnabled(!busy);
}

// ---- Remembered accounts ------------------------------------------------------------------------

void LoginWindow::rememberAccount(const QString &name, const QString &password)
{
    for (int i = 0; i < mUsedAccounts.size(); ++i) {
        if (mUsedAccounts.at(i).name == name) {
            mUsedAccounts.removeAt(i);
            break;
        }
    }
    mUsedAccounts.prepend({name, password});
    mServices.settings.saveUsedAccounts(mUsedAccounts);
    // The list on disk holds ten; so does the menu.
    while (mUsedAccounts.size() > 10)
        mUsedAccounts.removeLast();
}

void LoginWindow::on_btnUsedAccount_clicked()
{
    auto *menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->setStyleSheet(
        QStringLiteral("QMenu { background-color:white; border:1px solid rgba(128,128,128,80); }"
                       "QMenu::item { font-family:Microsoft YaHei; font-size:%1px; color:black;"
                       " padding:10px 30px; margin:1px; background:transparent; }"
                       "QMenu::item:selected { background-color:#E6F7F1; }")
            .arg(scaledFontPixelSize(18)));
    for (int i = 0; i < mUsedAccounts.size(); ++i) {
        QAction *action = menu->addAction(mUsedAccounts.at(i).name);
        connect(action, &QAction::triggered, this, [this, i] { onUsedAccountMapped(i); });
    }
    menu->setFixedWidth(mForm.btnUsedAccount->width() + mForm.editUserName->width());
    const QWidget *field = mForm.editUserName;
    menu->popup(mForm.accountFrame->mapToGlobal(field->geometry().bottomLeft()));
}

void LoginWindow::onUsedAccountMapped(int index)
{
    if (index < 0 || index >= mUsedAccounts.size())
        return;
    const QString name = mUsedAccounts.at(index).name;
    if (mForm.editUserName->text() == name)
        return;
    // A remembered password never goes back into the form.
    mForm.editUserName->setText(name);
    mForm.editPassword->clear();
    mForm.editPassword->setFocus();
}

// ---- Use time -----------------------------------------------------------------------------------

void LoginWindow::showMinutes()
{
    mForm.labelMinutes->setText(QStringLiteral("%1分钟").arg(mUseMinutes));
}

void LoginWindow::on_groupTime_buttonToggled(int id, bool checked)
{
    if (!checked)
        return;
    mServices.settings.setLoginTimeUseSelect(id);
    mForm.buttonSubUseTime->setEnabled(id == 1);
    mForm.buttonAddUseTime->setEnabled(id == 1);
}

void LoginWindow::on_buttonAddUseTime_clicked()
{
    if (mUseMinutes >= kLoginMaxUseMinutes)
        return;
    mUseMinutes = qMin(kLoginMaxUseMinutes, mUseMinutes + (mUseMinutes < 100 ? 10 : 30));
    showMinutes();
    mServices.settings.setLoginTimeUseMy(mUseMinutes);
}

void LoginWindow::on_buttonSubUseTime_clicked()
{
    if (mUseMinutes <= kLoginMinUseMinutes)
        return;
    mUseMinutes -= 10;
    showMinutes();
    mServices.settings.setLoginTimeUseMy(mUseMinutes);
}
