#pragma once

#include "foundation/settings.h"
#include "foundation/shadowwindow.h"
#include "shell/featureservices.h"
#include "shell/loginflow.h"
#include "shell/loginwindowform.h"

#include <QList>
#include <QString>
#include <QStringList>

class LoginQrPanel;
class LoginUseTime;

// The teacher's login form: password, QR-code and agent tabs over one account frame, a use-time
// panel that sets how long the lesson runs before the class-over reminder (LoginUseTime), and the
// school and class boxes of the class-configuration mode (LoginClassBoxes). The exchange with the
// platform is LoginFlow's: the window forwards the presses to it and shows what it tells. After
// the platform accepted a login the window stays busy until the class's data is in and then
// closes; a failed request leaves it open for another attempt.
//
// The QR tab (LoginQrPanel) shows the one-time code the flow fetched and how its poll goes. In
// class-configuration mode the teacher picks school and class instead, and the window closes on
// the confirm once the class is taken.
//
// At most one login window is open: each new one closes the others through TWindowMgr.
class LoginWindow : public ShadowWindow
{
    Q_OBJECT
public:
    // The task mask is complete when all fourteen request bits are set.
    static constexpr int kAllTasks = LoginFlow::kAllTasks;

    // configMode: the teacher binds this PC to a class instead of loading one. reuseSession: the
    // caller already holds a session; in login mode the window then neither reads the remembered
    // accounts nor takes Return and Enter nor opens a tab itself.
    explicit LoginWindow(const FeatureServices &services, bool configMode = false, bool reuseSession = false,
                         QWidget *parent = nullptr);

    // The class choice that binds this PC to a class (the settings' "设置班级", the new-school-year
    // question): made here alone. A teacher's own session is good for choosing campus and class;
    // an agent may not bind the PC to a class, and without a session there is nobody to ask for
    // classes: the window asks for a login first. Window-modal, shown; the class chosen becomes
    // the PC's class (PcClass).
    static LoginWindow *openClassChoice(const FeatureServices &services);

    // Prefills the account: the first remembered account while no class is configured, else the
    // teacher of the lesson under way (or the next or last one today).
    void fillDefaultAccount();
    // Puts the account first in the remembered list (one entry per name) and saves the first ten.
    void rememberAccount(const QString &name, const QString &password);
    void setBusy(bool busy);

    // The answered requests of the data loading, one bit each.
    int taskMask() const { return mFlow.taskMask(); }

Q_SIGNALS:
    void config_class(QString name, QString groupId);
    // The login and its class load are done: emitted once per login.
    void logged_in();
    // Connected by the hub; the window never emits it.
    void start_issue();

public Q_SLOTS:
    void on_btnAccountLogin_clicked();
    void on_btnQRCodeLogin_clicked();
    void on_btnAgentLogin_clicked();
    void on_btnLogin_clicked();
    void on_btnUsedAccount_clicked();
    void onUsedAccountMapped(int index);
    void on_toolButton_clicked();

private:
    void connectForm();
    void connectFlow();
    void layoutForMode();
    void showTab(QPushButton *tab);
    void writeGroupType(const QString &account) const;

    // What the flow tells of the login.
    void onLoginRefused(const QString &msg, bool platformConfigured);
    void onLoginAccepted();
    void onSchoolWanted(const QStringList &names);
    void onRefused(LoginFlow::Refusal why);
    void onFailed(const QString &title, const QString &text);
    void onLoaded();

    void onQrConfirmed();
    void onClassTaken(const QString &name, const QString &classId, const QString &rosterPath);

    LoginWindowForm mForm;
    FeatureServices mServices;
    LoginFlow mFlow;
    bool mConfigMode = false;
    bool mReuseSession = false;
    QList<UsedAccount> mUsedAccounts;
    // Over mForm's widgets, made once it is built.
    LoginUseTime *mUseTime = nullptr;
    LoginQrPanel *mQrPanel = nullptr;
};
