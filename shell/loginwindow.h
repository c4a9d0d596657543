#pragma once

#include "foundation/settings.h"
#include "foundation/shadowwindow.h"
#include "shell/classdataload.h"
#include "shell/featureservices.h"
#include "shell/loginwindowform.h"

#include <QList>
#include <QString>
#include <QStringList>

class PlatMgr;
class QTimer;

// The teacher's login form: password, QR-code and agent tabs over one account frame, a use-time
// panel that sets how long the lesson runs before the class-over reminder, and the school and
// class boxes of the class-configuration mode. After the platform accepted a login the window
// settles the school, loads the class's data and closes only once every request has answered
// (loginwindow_loading.cpp); a failed request leaves it open for another attempt.
//
// The QR tab (loginwindow_qrcode.cpp) fetches a one-time key and its picture and asks the platform
// once a second whether the phone app has confirmed it; a confirmation is a login like any other.
// In class-configuration mode (loginwindow_config.cpp) the teacher picks school and class instead,
// and the window closes on the confirm.
//
// At most one login window is open: each new one closes the others through TWindowMgr.
class LoginWindow : public ShadowWindow
{
    Q_OBJECT
public:
    // The task mask is complete when all fourteen request bits are set.
    static constexpr int kAllTasks = ClassDataLoad::kLoginTasks;

    // configMode: the teacher binds this PC to a class instead of loading one. reuseSession: the
    // caller already holds a session; in login mode the window then neither reads the remembered
    // accounts nor takes Return and Enter nor opens a tab itself.
    explicit LoginWindow(const FeatureServices &services, bool configMode = false, bool reuseSession = false,
                         QWidget *parent = nullptr);

    // Prefills the account: the first remembered account while no class is configured, else the
    // teacher of the lesson under way (or the next or last one today).
    void fillDefaultAccount();
    // Puts the account first in the remembered list (one entry per name) and saves the first ten.
    void rememberAccount(const QString &name, const QString &password);
    void setBusy(bool busy);

    // The answered requests of the data loading, one bit each.
    int taskMask() const { return mLoad.mask(); }

    // How long the QR tab waits after a "not scanned yet" answer before it asks again; 1000 ms
    // unless a test sets another. Read by each window as it is built.
    static void setQrPollInterval(int ms);
    static int qrPollInterval();

Q_SIGNALS:
    void config_class(QString name, QString groupId);
    void student_download(QString path);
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
    void on_groupTime_buttonToggled(int id, bool checked);
    void on_buttonSubUseTime_clicked();
    void on_buttonAddUseTime_clicked();
    void on_groupType_buttonToggled(int id, bool checked);
    void on_toolButton_clicked();
    void onUserLogin(QString user, QString password);

    // The QR tab.
    void on_btnReGetQRCode_clicked();
    void onCreateKeyResult(int code, QString keyOrMsg);
    void onGetQRcodeResult(int code, QString text);
    void onScanKeyResult(int code, QString msg);
    void onTimeoutToScanQRCode();

    // Class configuration.
    void on_schoolBox_currentIndexChanged(int index);
    void on_btnConfirm_clicked();

    // The platform's answers during the data loading.
    void onLoginResult(int code, QString msg);
    void onGetGroupListResult(int code, QString msg);
    void onGetStudentListResult(int code, QString path, bool changed, QString classId);
    void onGetTeacherIdResult(int code, QString msg);
    void checkTaskMask();

private:
    void connectForm();
    void connectPlatform();
    void applyUseTimeSetting();
    void layoutForMode();
    void showTab(QPushButton *tab);
    void moveUseTimePanel(QWidget *parent, int x, int y);
    void showMinutes();
    // The class-out seconds that the use-time choice gives.
    int classOutSeconds() const;
    void writeGroupType(const QString &account) const;
    void sendLogin(const QString &account, const QString &password);

    // QR tab (loginwindow_qrcode.cpp).
    enum class QrStep {
        // Nothing asked yet.
        Idle,
        FetchingKey,
        FetchingPicture,
        // A code is on show: a scan request is out or the poll timer runs.
        Polling,
        // The phone confirmed: the login's data loading is under way.
        Confirmed,
        // Failed, expired or not obtained: only the refresh button goes on.
        Stopped,
    };
    void fetchQrCode();
    void sendScanKey();
    void showQrStatus(const QString &text);
    void stopQrBusy();
    // The code is of no further use: the status says why (when given) and refresh is offered.
    void stopQrCode(const QString &text);
    // A login that a confirmed code started has failed: the tab offers a new code.
    void endQrLogin();

    // Class configuration (loginwindow_config.cpp).
    // The teacher's schools into schoolBox; false (after the warning) when there is none to offer.
    bool fillSchoolList(bool atConstruction);
    void onConfigGroupListResult(int code, const QString &msg);
    // The roster of the class confirmed: in use, the class is taken; failed, nothing changes.
    void onConfigStudentListResult(int code, const QString &path, const QString &classId);
    void takeConfiguredClass(const QString &rosterPath);

    // Data loading (loginwindow_loading.cpp).
    void startAgentLoading();
    void startTeacherLoading();
    // Settles mSchoolId from the settings or the teacher's schools; false when the login ends.
    bool chooseSchool();
    // At a logout: the requests still out belong to the session it ended.
    void forgetEndedSessionRequests();
    // Failure of a task with a message: the form comes back and the warning shows.
    void failTask(const QString &title, const QString &text);
    // The ids of a class list answer; false after its failure was shown.
    bool groupIdsOf(int code, const QString &msg, QStringList &ids);

    LoginWindowForm mForm;
    bool mConfigMode = false;
    PlatMgr *mPlatMgr = nullptr;
    QString mClassId;
    QList<UsedAccount> mUsedAccounts;
    bool mAgentLogin = false;
    bool mReuseSession = false;
    int mSchoolId = -1;
    int mGroupType = 0;
    int mUseMinutes = 50;

    // A login of this window is on its way to the platform; other login answers are not its own.
    bool mLoginPending = false;
    // A login answer started the loading and it has neither completed nor been given up.
    // The data loading's requests and task mask. Only answers of the session in use count, and
    // only while a loading is on: a late answer of an earlier attempt or one to another window's
    // request neither completes nor fails this attempt.
    FeatureServices mServices;
    ClassDataLoad mLoad;

    QString mQrKey;
    QTimer *mQrPollTimer = nullptr;
    bool mQrShown = false;
    QrStep mQrStep = QrStep::Idle;
    // A scan request of this window is on its way.
    bool mScanPending = false;

    // Class configuration: the school ids behind schoolBox's entries and the class ids behind
    // classBox's (entry i + 1), as they were when the boxes were filled, so that a later reply to
    // someone else's request cannot change which class an entry stands for.
    QStringList mConfigSchoolIds;
    QStringList mConfigClassIds;
    // The school and class confirmed last, taken once the class's roster is in use.
    struct ConfigChoice
    {
        QString schoolId;
        QString schoolName;
        QString classId;
        QString className;
    };
    ConfigChoice mConfigChoice;
};
