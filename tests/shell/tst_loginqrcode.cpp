// The login window's QR tab against the fake platform: the key, its picture and the poll once a
// second until the phone app confirms; what the tab shows for every other answer and for a code
// it could not get; the refresh button; tab switches; the login that a confirmation starts.
#include "logintest.h"

#include "cloud/platmgr.h"
#include "cloud/qrloginapi.h"
#include "shell/loginwindow.h"

#include <QElapsedTimer>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include <chrono>
#include <memory>

using namespace std::chrono_literals;

namespace {

const QString kCreateKey = QStringLiteral("/createkey.htm");
const QString kGetQrcode = QStringLiteral("/getqrcode.htm");
const QString kScanKey = QStringLiteral("/scankey.htm");
// The client's reply time-out in the time-out cases: long enough that the fake platform has the
// request before it fires however loaded the machine is, against a reply that never comes.
constexpr int kClientTimeOutMs = 2000;
constexpr int kNeverAnswered = -1;

// The status line as the teacher reads it: empty while hidden.
QString qrStatus(const QWidget *window)
{
    auto *label = part<QLabel>(window, "labelQRCodeStatus");
    return label->isVisible() ? label->text() : QString();
}

bool codeOnShow(const QWidget *window)
{
    auto *label = part<QLabel>(window, "labelQRCode");
    return label->isVisible() && !label->pixmap(Qt::ReturnByValue).isNull();
}

bool refreshOffered(const QWidget *window)
{
    return part(window, "btnReGetQRCode")->isVisible();
}

} // namespace

class TestLoginQrCode : public QObject, private LoginRig
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void confirmedAfterTwoWaits();
    void scanAnswersThatEndThePolling_data();
    void scanAnswersThatEndThePolling();
    void codeNotObtained_data();
    void codeNotObtained();
    void tabSwitchesKeepTheCode();
    void confirmedWhileAnotherTabShows_data();
    void confirmedWhileAnotherTabShows();
    void failedLoadingOffersANewCode();

private:
    // A login window on its QR tab (the tab fetches its first code by itself).
    QPointer<LoginWindow> openQrTab();
    int count(const QString &path) const { return mTest->platform.count(FakePlatform::Cmd, path); }
};

void TestLoginQrCode::initTestCase()
{
    startRig();
}

void TestLoginQrCode::init()
{
    clearRig();
    mTest->platform.setAutoScanAfter(0);
}

void TestLoginQrCode::cleanup()
{
    PlatMgr::instance()->setReplyTimeout(20s);
    mTest->platform.setAutoScanAfter(0);
    mTest->reset();
}

QPointer<LoginWindow> TestLoginQrCode::openQrTab()
{
    auto *window = new LoginWindow(FeatureServices::ofProgram(), false, false, nullptr);
    window->show();
    click(window, "btnQRCodeLogin");
    return window;
}

// Two "not scanned yet" answers, then the confirmation: three polls a second apart, the login and
// its data loading, and the next window opens on the QR tab.
void TestLoginQrCode::confirmedAfterTwoWaits()
{
    mTest->platform.setAutoScanAfter(3);
    // The use-time choice sets the class-out time of a confirmed code as of a password login.
    Settings::instance()->setLoginTimeUseSelect(2);
    QList<qint64> pollTimes;
    QElapsedTimer clock;
    clock.start();
    // Owns the connections to the locals below.
    QObject watch;
    connect(&mTest->platform, &FakePlatform::requestReceived, &watch, [&](const FakePlatform::Request &r) {
        if (r.path == kScanKey)
            pollTimes.append(clock.elapsed());
    });
    QPointer<LoginWindow> window = openQrTab();
    QCOMPARE(qrStatus(window), QStringLiteral("正在获取二维码"));
    QVERIFY(part(window, "qrcodeProgressBar")->isVisible());

    // What the tab says when the platform's login answer comes, before the loading has begun.
    QString statusAtLogin;
    bool busyAtLogin = false;
    connect(PlatMgr::instance(), &PlatMgr::login_result, &watch, [&] {
        if (window) {
            statusAtLogin = qrStatus(window);
            busyAtLogin = !part(window, "btnQRCodeLogin")->isEnabled();
        }
    });
    QSignalSpy successed(window.data(), &LoginWindow::logged_in);
    QTRY_VERIFY_WITH_TIMEOUT(codeOnShow(window), 20000);
    QVERIFY(!part(window, "qrcodeProgressBar")->isVisible());
    QVERIFY(successed.wait(30000));

    QCOMPARE(statusAtLogin, QStringLiteral("登录成功，正在获取数据"));
    QVERIFY(busyAtLogin);
    QString classOut;
    for (const QString &line : mLog->lines()) {
        if (line.startsWith(QLatin1String("setClassOutTime: ")))
            classOut = line;
    }
    QCOMPARE(classOut, QStringLiteral("setClassOutTime: -1"));
    QCOMPARE(pollTimes.size(), 3);
    for (int i = 1; i < pollTimes.size(); ++i) {
        const qint64 gap = pollTimes.at(i) - pollTimes.at(i - 1);
        QVERIFY2(gap >= 900 && gap < 5000, qPrintable(QString::number(gap)));
    }
    QCOMPARE(count(kCreateKey), 1);
    QCOMPARE(count(kGetQrcode), 1);
    // The data loading of a login followed: the teacher's classes among it.
    QCOMPARE(mTest->platform.count(FakePlatform::Platform, QStringLiteral("/group/list.htm")), 1);
    QTRY_VERIFY(!window);
    QCOMPARE(Settings::instance()->lastLoginType(), 1);
    // A QR-code login remembers no account.
    QList<UsedAccount> remembered;
    Settings::instance()->loadUsedAccounts(remembered);
    QVERIFY(remembered.isEmpty());

    // The key stands for the login: no log line names it.
    const QString key = mTest->platform.last(FakePlatform::Cmd, kScanKey).value(QStringLiteral("key"));
    QVERIFY(!key.isEmpty());
    for (const QString &line : mLog->lines())
        QVERIFY2(!line.contains(key), qPrintable(line));

    LoginWindow next(FeatureServices::ofProgram());
    next.setAttribute(Qt::WA_DeleteOnClose, false);
    next.show();
    QVERIFY(part(&next, "qrcodeFrame")->isVisible());
    QVERIFY(part(&next, "checkedQRCodeLogin")->isVisible());
    QVERIFY(!part(&next, "accountFrame")->isVisible());
}

void TestLoginQrCode::confirmedWhileAnotherTabShows_data()
{
    QTest::addColumn<QString>("tab");
    QTest::newRow("agent tab") << QStringLiteral("btnAgentLogin");
    QTest::newRow("password tab") << QStringLiteral("btnAccountLogin");
}

// The teacher scans the code, then touches another tab (and types there) before the phone
// confirms: the confirmation is still the teacher's own login, loaded as such, and no account is
// remembered from the form.
void TestLoginQrCode::confirmedWhileAnotherTabShows()
{
    QFETCH(QString, tab);
    mTest->platform.setAutoScanAfter(2);
    QPointer<LoginWindow> window = openQrTab();
    QTRY_VERIFY_WITH_TIMEOUT(codeOnShow(window), 20000);
    QSignalSpy successed(window.data(), &LoginWindow::logged_in);
    click(window, tab.toLatin1().constData());
    part<QLineEdit>(window, "editUserName")->setText(QStringLiteral("someone_else"));
    part<QLineEdit>(window, "editPassword")->setText(QStringLiteral("typed"));
    QVERIFY(successed.wait(30000));

    QVERIFY(!PlatMgr::instance()->agentLogin());
    QVERIFY(PlatMgr::instance()->loggedIn());
    QCOMPARE(Settings::instance()->lastLoginType(), 1);
    QList<UsedAccount> remembered;
    Settings::instance()->loadUsedAccounts(remembered);
    QVERIFY(remembered.isEmpty());
}

void TestLoginQrCode::scanAnswersThatEndThePolling_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("replyTimeoutMs");
    QTest::addColumn<QString>("status");

    const auto answer = [](int code, const char *msg) {
        return FakePlatform::Reply::code(code, QString::fromUtf8(msg)).body;
    };
    QTest::newRow("expired") << answer(-2, "二维码已失效") << 0 << "二维码已过期";
    QTest::newRow("failed") << answer(-1, "扫码失败") << 0 << "登录失败:扫码失败";
    QTest::newRow("an answer of no known meaning") << answer(7, "未知状态") << 0 << "登录失败:未知状态";
    QTest::newRow("the client's time-out") << QByteArray() << kClientTimeOutMs << "登录失败:网络超时";
    // An empty reply must not pass for a confirmation.
    QTest::newRow("empty reply") << QByteArray("") << 0 << "登录失败:网络连接失败";
    QTest::newRow("no JSON") << QByteArray("<html>busy</html>") << 0 << "登录失败:数据错误";
}

// Every answer but "waiting" and "confirmed" ends the polling: its text and the refresh button,
// no further poll, no login. Tab switches then fetch nothing; the refresh button does.
void TestLoginQrCode::scanAnswersThatEndThePolling()
{
    QFETCH(QByteArray, body);
    QFETCH(int, replyTimeoutMs);
    QFETCH(QString, status);

    if (replyTimeoutMs > 0) {
        PlatMgr::instance()->setReplyTimeout(std::chrono::milliseconds(replyTimeoutMs));
        mTest->platform.setDelay(FakePlatform::Cmd, kScanKey, kNeverAnswered);
    } else {
        mTest->platform.setBody(FakePlatform::Cmd, kScanKey, body);
    }
    QSignalSpy logins(PlatMgr::instance(), &PlatMgr::login_result);
    QStringList statuses;
    QPointer<LoginWindow> window = openQrTab();
    QObject watch;
    connect(PlatMgr::instance()->qrLogin(), &QrLoginApi::scan_key_result, &watch, [&] {
        QTimer::singleShot(0, &watch, [&] {
            if (window)
                statuses.append(qrStatus(window));
        });
    });

    QTRY_VERIFY_WITH_TIMEOUT(refreshOffered(window), 20000);
    QCOMPARE(qrStatus(window), status);
    QCOMPARE(count(kScanKey), 1);
    // Longer than a poll interval: nothing more is asked.
    QTest::qWait(LoginFlow::qrPollInterval() + 1500);
    QCOMPARE(count(kScanKey), 1);
    QCOMPARE(logins.count(), 0);
    QVERIFY(!statuses.contains(QStringLiteral("登录成功，正在获取数据")));
    QVERIFY(part(window, "btnQRCodeLogin")->isEnabled());

    click(window, "btnAccountLogin");
    click(window, "btnQRCodeLogin");
    QTest::qWait(200);
    QCOMPARE(count(kCreateKey), 1);
    QCOMPARE(qrStatus(window), status);

    mTest->platform.clearFaults();
    PlatMgr::instance()->setReplyTimeout(20s);
    click(window, "btnReGetQRCode");
    QVERIFY(!refreshOffered(window));
    QTRY_COMPARE_WITH_TIMEOUT(count(kScanKey), 2, 20000);
    QCOMPARE(count(kCreateKey), 2);
    QTRY_VERIFY(codeOnShow(window));
    QCOMPARE(qrStatus(window), QString());
}

void TestLoginQrCode::codeNotObtained_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("fault");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("status");
    QTest::addColumn<bool>("codeCounted");

    enum { Body, Status404, TimeOut };
    QTest::newRow("key refused") << kCreateKey << int(Body)
                                 << FakePlatform::Reply::code(1009, QStringLiteral("服务繁忙")).body
                                 << "获取二维码失败:服务繁忙" << false;
    QTest::newRow("key, empty reply")
        << kCreateKey << int(Body) << QByteArray("") << "获取二维码失败:网络连接失败" << false;
    QTest::newRow("key, client's time-out")
        << kCreateKey << int(TimeOut) << QByteArray() << "获取二维码失败:网络超时" << false;
    QTest::newRow("picture missing") << kGetQrcode << int(Status404) << QByteArray()
                                     << "获取二维码失败:下载二维码失败" << false;
    QTest::newRow("picture unreadable")
        << kGetQrcode << int(Body) << QByteArray("not a picture") << "获取二维码失败:" << true;
}

// A key or picture that did not come: the failure, the refresh button, no poll. Until a code has
// been taken for shown, coming back to the tab tries again by itself.
void TestLoginQrCode::codeNotObtained()
{
    QFETCH(QString, path);
    QFETCH(int, fault);
    QFETCH(QByteArray, body);
    QFETCH(QString, status);
    QFETCH(bool, codeCounted);

    if (fault == 0)
        mTest->platform.setBody(FakePlatform::Cmd, path, body);
    else if (fault == 1)
        mTest->platform.setStatus(FakePlatform::Cmd, path, 404);
    else {
        PlatMgr::instance()->setReplyTimeout(std::chrono::milliseconds(kClientTimeOutMs));
        mTest->platform.setDelay(FakePlatform::Cmd, path, kNeverAnswered);
    }
    QPointer<LoginWindow> window = openQrTab();
    QTRY_VERIFY_WITH_TIMEOUT(refreshOffered(window), 20000);
    QCOMPARE(qrStatus(window), status);
    QVERIFY(!part(window, "qrcodeProgressBar")->isVisible());
    QVERIFY(!codeOnShow(window));
    QTest::qWait(300);
    QCOMPARE(count(kScanKey), 0);

    mTest->platform.clearFaults();
    PlatMgr::instance()->setReplyTimeout(20s);
    click(window, "btnAccountLogin");
    click(window, "btnQRCodeLogin");
    if (codeCounted) {
        QTest::qWait(200);
        QCOMPARE(count(kCreateKey), 1);
        click(window, "btnReGetQRCode");
    }
    QTRY_VERIFY_WITH_TIMEOUT(codeOnShow(window), 20000);
    QCOMPARE(count(kCreateKey), 2);
    QTRY_COMPARE_WITH_TIMEOUT(count(kScanKey), 1, 20000);
}

// A code on show survives tab switches and goes on being polled from the password tab, where a
// confirmation still logs the teacher in.
void TestLoginQrCode::tabSwitchesKeepTheCode()
{
    LoginFlow::setQrPollInterval(300);
    QPointer<LoginWindow> window = openQrTab();
    LoginFlow::setQrPollInterval(1000);
    QTRY_VERIFY_WITH_TIMEOUT(codeOnShow(window), 20000);
    const QPixmap shown = part<QLabel>(window, "labelQRCode")->pixmap(Qt::ReturnByValue);

    click(window, "btnAccountLogin");
    QVERIFY(part(window, "accountFrame")->isVisible());
    const int polls = count(kScanKey);
    QTRY_VERIFY_WITH_TIMEOUT(count(kScanKey) >= polls + 2, 20000);
    click(window, "btnQRCodeLogin");
    QVERIFY(codeOnShow(window));
    QCOMPARE(part<QLabel>(window, "labelQRCode")->pixmap(Qt::ReturnByValue).cacheKey(), shown.cacheKey());
    QCOMPARE(count(kCreateKey), 1);
    QCOMPARE(count(kGetQrcode), 1);

    click(window, "btnAccountLogin");
    QSignalSpy successed(window.data(), &LoginWindow::logged_in);
    const QString key = mTest->platform.last(FakePlatform::Cmd, kScanKey).value(QStringLiteral("key"));
    mTest->platform.scanKey(key);
    QVERIFY(successed.wait(30000));
    QCOMPARE(Settings::instance()->lastLoginType(), 1);
    QCOMPARE(count(kCreateKey), 1);
    for (const QString &line : mLog->lines())
        QVERIFY2(!line.contains(key), qPrintable(line));
}

// A loading that fails after the confirmation leaves no "getting the data" behind: the tab offers
// a new code.
void TestLoginQrCode::failedLoadingOffersANewCode()
{
    mTest->platform.setAutoScanAfter(1);
    mTest->platform.setCode(FakePlatform::Platform, QStringLiteral("/group/list.htm"), 1010,
                            QStringLiteral("出错了"));
    QPointer<LoginWindow> window = openQrTab();
    QVERIFY(mBoxes->waitForBoxes(1, 30000));
    QCOMPARE(mBoxes->last().message, QStringLiteral("获取数据失败:出错了"));
    QTRY_VERIFY(refreshOffered(window));
    QCOMPARE(qrStatus(window), QString());
    QVERIFY(part(window, "btnQRCodeLogin")->isEnabled());
    QVERIFY(!part(window, "qrcodeProgressBar")->isVisible());

    mTest->platform.clearFaults();
    mTest->platform.setAutoScanAfter(0);
    click(window, "btnReGetQRCode");
    QTRY_COMPARE_WITH_TIMEOUT(count(kCreateKey), 2, 20000);
    QTRY_VERIFY_WITH_TIMEOUT(codeOnShow(window), 20000);
}

QTEST_MAIN(TestLoginQrCode)
#include "tst_loginqrcode.moc"
