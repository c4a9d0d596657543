// The login form: tabs, account fields, remembered accounts and the login press, and what the
// window shows of the login's answers and its class loading.
#include "shell/loginwindow.h"

#include "cloud/platmgr.h"
#include "foundation/autotimeoutmessagebox.h"
#include "foundation/classcontext.h"
#include "foundation/datadir.h"
#include "foundation/menualiasmap.h"
#include "foundation/modalquestion.h"
#include "foundation/progressbar.h"
#include "foundation/roundtitlebar.h"
#include "foundation/scale.h"
#include "foundation/screenplacement.h"
#include "foundation/storedfile.h"
#include "shell/loginclassboxes.h"
#include "shell/loginqrpanel.h"
#include "shell/loginusetime.h"
#include "shell/pcclass.h"
#include "shell/schoolselectdialog.h"
#include "shell/twindowmgr.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QComboBox>
#include <QDebug>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QShortcut>

namespace {

// Which tab the next login window opens on: 0 password, 1 QR code.
int g_lastLoginType = 0;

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

    mUseTime = new LoginUseTime(mForm, mServices.settings, mFlow, this);
    mQrPanel = new LoginQrPanel(mForm, mFlow, this);
    auto *classBoxes = new LoginClassBoxes(mForm, mFlow, this);
    connect(classBoxes, &LoginClassBoxes::busy, this, &LoginWindow::setBusy);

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
        mUseTime->applyUntilChosen();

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
    connect(flow, &LoginFlow::qr_confirmed, this, &LoginWindow::onQrConfirmed);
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
        mUseTime->moveTo(mForm.accountFrame, 50, 150);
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
        mUseTime->moveTo(mForm.widget, 50, 60);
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
    mUseTime->moveTo(mForm.accountFrame, 50, 160);
    mForm.editUserName->clear();
    mForm.editPassword->clear();
}

void LoginWindow::on_toolButton_clicked()
{
    close();
}

// ---- Login --------------------------------------------------------------------------------------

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
    mUseTime->apply();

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

// ---- What the flow tells -----------------------------------------------------------------------

void LoginWindow::onLoginRefused(const QString &msg, bool platformConfigured)
{
    QPointer<LoginWindow> self(this);
    setBusy(false);
    // What to configure, and where, stays until it is read; other failures close by themselves.
    if (!platformConfigured)
        ModalQuestion::ask(this, QMessageBox::Warning, QStringLiteral("登录结果"),
                           QStringLiteral("登录失败:") + msg, QMessageBox::Ok, QMessageBox::Ok);
    else
        AutoTimeoutMessageBox::warning(this, QStringLiteral("登录结果"), QStringLiteral("登录失败:") + msg);
    if (self)
        mForm.btnLogin->setEnabled(true);
}

void LoginWindow::onLoginAccepted()
{
    if (mFlow.loginKind() == LoginFlow::LoginKind::Password)
        rememberAccount(mForm.editUserName->text().trimmed(), mForm.editPassword->text().trimmed());
}

void LoginWindow::onSchoolWanted(const QStringList &names)
{
    QPointer<SchoolSelectDialog> dialog =
        new SchoolSelectDialog(QStringLiteral("请选择所在校区"), names, this);
    // Closed meanwhile (another login window opened): the dialog went with the window, and the
    // flow with it.
    if (ModalQuestion::exec(dialog, {this}) == ModalQuestion::Gone || !dialog)
        return;
    // Escape and OK alike: the school shown is taken.
    mFlow.takeSchool(dialog->currentIndex());
}

void LoginWindow::onRefused(LoginFlow::Refusal why)
{
    QPointer<LoginWindow> self(this);
    switch (why) {
    case LoginFlow::Refusal::NoSchools:
    case LoginFlow::Refusal::InvalidSchool:
        AutoTimeoutMessageBox::warning(this, QStringLiteral("错误"),
                                       why == LoginFlow::Refusal::NoSchools ? QStringLiteral("学校列表为空")
                                                                            : QStringLiteral("学校无效"));
        if (self)
            setBusy(false);
        return;
    case LoginFlow::Refusal::AgentNotAuthorised:
        setBusy(false);
        AutoTimeoutMessageBox::information(nullptr, QStringLiteral("提示"),
                                           QStringLiteral("您未被授权颁发") +
                                               MenuAliasMap::instance()->alias(QStringLiteral("小红花")));
        return;
    case LoginFlow::Refusal::ConfigNoSchools:
    case LoginFlow::Refusal::ConfigBadSchools: {
        const QString problem = why == LoginFlow::Refusal::ConfigBadSchools
                                    ? QStringLiteral("您可管理的班级数据存在问题")
                                    : QStringLiteral("您暂时无可管理的班级，请在平台添加");
        qWarning().noquote() << QStringLiteral("class configuration: ") + problem;
        // The form comes back for another login (nothing is busy when the caller's session had
        // no school to offer).
        setBusy(false);
        AutoTimeoutMessageBox::warning(this, QStringLiteral("提示"), problem);
        return;
    }
    case LoginFlow::Refusal::ConfigNoClasses:
        setBusy(false);
        AutoTimeoutMessageBox::warning(this, QStringLiteral("提示"),
                                       QStringLiteral("您可管理的班级列表为空"));
        return;
    }
}

void LoginWindow::onFailed(const QString &title, const QString &text)
{
    setBusy(false);
    AutoTimeoutMessageBox::warning(this, title, text);
}

void LoginWindow::onLoaded()
{
    close();
    Q_EMIT logged_in();
}

void LoginWindow::onQrConfirmed()
{
    mUseTime->apply();
    mQrPanel->showStatus(QStringLiteral("登录成功，正在获取数据"));
    setBusy(true);
}

void LoginWindow::onClassTaken(const QString &name, const QString &classId, const QString &rosterPath)
{
    Q_UNUSED(rosterPath)
    Q_EMIT config_class(name, classId);
}
