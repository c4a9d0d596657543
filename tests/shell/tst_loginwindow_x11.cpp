// Under a real X server: the login window in each of its faces (a QR code on show, the schools and
// classes of the class configuration), the school and authoriser choices and the class choice's
// pop-up, grabbed from the screen the test runs on (every school screen: see the build's test
// list), sized for it as in the program. The pictures are kept as build artefacts for a person to
// look at.
#include "logintest.h"

#include "cloud/classdataapi.h"
#include "cloud/platmgr.h"

#include "foundation/scale.h"
#include "shell/authorizerselectdialog.h"
#include "shell/loginwindow.h"
#include "shell/schoolselectdialog.h"
#include "shell/tclassselectwindow.h"
#include "testwaits.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

QString artifactPath(const QString &name)
{
    const QString dir = TestEnv::binaryDir() + QStringLiteral("/artifacts");
    QDir().mkpath(dir);
    return dir + QLatin1Char('/') + name;
}

// The screen under the window (and a margin), once the window has been painted.
QImage grabFromScreen(const QWidget *window, int margin = 20)
{
    QTest::qWait(300);
    const QRect r = window->frameGeometry().adjusted(-margin, -margin, margin, margin);
    return QGuiApplication::primaryScreen()->grabWindow(0, r.x(), r.y(), r.width(), r.height()).toImage();
}

// Whether the picture holds more than a couple of colours: a window that drew nothing does not.
bool looksDrawn(const QImage &image)
{
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); y += 3) {
        for (int x = 0; x < image.width(); x += 3)
            colours.insert(image.pixel(x, y));
    }
    return colours.size() > 20;
}

} // namespace

class TestLoginWindowX11 : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void loginWindow_data();
    void loginWindow();
    void schoolDialog();
    void authorizerDialog();
    void classSelectWindow_data();
    void classSelectWindow();

private:
    // The screen the test runs on, in the program's pixels (at a scale of 1.5, 1920 x 1080 is
    // 1280 x 720); the windows are sized for it as in the program.
    static QSize screenSize() { return QGuiApplication::primaryScreen()->geometry().size(); }
    // The sample teacher logged in with the schools of the class configuration's faces.
    void logInWithSchools();

    std::unique_ptr<LoginTest> mTest;
    std::unique_ptr<MessageBoxWatcher> mBoxes;
};

void TestLoginWindowX11::initTestCase()
{
    Q_INIT_RESOURCE(answer);
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    mTest = std::make_unique<LoginTest>();
    mBoxes = std::make_unique<MessageBoxWatcher>();
}

void TestLoginWindowX11::init()
{
    mTest->reset();
    mBoxes->clear();
}

void TestLoginWindowX11::logInWithSchools()
{
    QJsonObject teacher = LoginTest::teacherObject(1001, 2, 2001);
    teacher.insert(QStringLiteral("childrenSchoolIds"),
                   QJsonArray{QStringLiteral("10"), QStringLiteral("9")});
    teacher.insert(QStringLiteral("childrenSchoolNames"),
                   QJsonArray{QStringLiteral("示范小学北校区"), QStringLiteral("示范小学")});
    mTest->platform.addAccount(QStringLiteral("liuyang"), QStringLiteral("s3cret"), teacher);
    QSignalSpy login(PlatMgr::instance(), &PlatMgr::login_result);
    PlatMgr::instance()->login(QStringLiteral("liuyang"), QStringLiteral("s3cret"));
    QVERIFY(login.wait(20000));
}

void TestLoginWindowX11::loginWindow_data()
{
    QTest::addColumn<QString>("face");
    for (const char *face : {"password", "agent", "qrcode", "qrcode_expired", "qrcode_failed", "accounts",
                             "busy", "config", "config_qrcode", "config_reuse"})
        QTest::newRow(face) << QString::fromLatin1(face);
}

void TestLoginWindowX11::loginWindow()
{
    const int screenWidth = screenSize().width();
    QFETCH(QString, face);

    setScaleRates(96, screenWidth);
    Settings::instance()->saveUsedAccounts({{QStringLiteral("wangli"), QStringLiteral("pw")},
                                            {QStringLiteral("zhaoqiang"), QStringLiteral("pw")}});
    const bool config = face.startsWith(QLatin1String("config"));
    if (face == QLatin1String("config_reuse"))
        logInWithSchools();
    LoginWindow window(FeatureServices::ofProgram(), config, face == QLatin1String("config_reuse"), nullptr);
    window.setAttribute(Qt::WA_DeleteOnClose, false);
    window.move(100, 100);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window, kWindowWaitMs));
    auto *user = window.findChild<QLineEdit *>(QStringLiteral("editUserName"));
    auto *password = window.findChild<QLineEdit *>(QStringLiteral("editPassword"));
    if (face == QLatin1String("agent"))
        window.on_btnAgentLogin_clicked();
    if (face == QLatin1String("qrcode_expired"))
        mTest->platform.setCode(FakePlatform::Cmd, QStringLiteral("/scankey.htm"), -2,
                                QStringLiteral("二维码已失效"));
    if (face == QLatin1String("qrcode_failed"))
        mTest->platform.setCode(FakePlatform::Cmd, QStringLiteral("/createkey.htm"), 1009,
                                QStringLiteral("服务繁忙"));
    if (face.contains(QLatin1String("qrcode"))) {
        window.on_btnQRCodeLogin_clicked();
        const char *shown = face.endsWith(QLatin1String("qrcode")) ? "labelQRCode" : "btnReGetQRCode";
        QTRY_VERIFY_WITH_TIMEOUT(window.findChild<QWidget *>(QLatin1String(shown))->isVisible(), 20000);
    }
    if (face == QLatin1String("config_reuse"))
        QTRY_VERIFY_WITH_TIMEOUT(window.findChild<QComboBox *>(QStringLiteral("classBox"))->count() > 1,
                                 20000);
    if (face == QLatin1String("config") || face == QLatin1String("config_qrcode")) {
        window.findChild<QComboBox *>(QStringLiteral("schoolBox"))->addItem(QStringLiteral("示范小学"));
        window.findChild<QComboBox *>(QStringLiteral("classBox"))->addItem(QStringLiteral("请选择班级"));
    }
    if (face == QLatin1String("password") || face == QLatin1String("busy")) {
        user->setText(QStringLiteral("wangli"));
        password->setText(QStringLiteral("123456"));
    }
    if (face == QLatin1String("busy"))
        window.setBusy(true);
    if (face == QLatin1String("accounts"))
        QTest::mouseClick(window.findChild<QWidget *>(QStringLiteral("btnUsedAccount")), Qt::LeftButton);

    QImage image = grabFromScreen(&window, face == QLatin1String("accounts") ? 160 : 20);
    const QString path = artifactPath(QStringLiteral("loginwindow_%1_%2.png").arg(face).arg(screenWidth));
    QVERIFY(image.save(path));
    QVERIFY2(looksDrawn(image), qPrintable(path));
    qInfo().noquote() << "screenshot in" << path;
    if (auto *menu = window.findChild<QMenu *>())
        menu->close();
}

void TestLoginWindowX11::schoolDialog()
{
    const int screenWidth = screenSize().width();
    setScaleRates(96, screenWidth);
    SchoolSelectDialog dialog(QStringLiteral("请选择所在校区"),
                              {QStringLiteral("示范小学"), QStringLiteral("示范小学北校区")}, nullptr);
    QImage image;
    QTimer::singleShot(0, &dialog, [&] {
        QVERIFY(QTest::qWaitForWindowExposed(&dialog, kWindowWaitMs));
        image = grabFromScreen(&dialog, 40);
        dialog.accept();
    });
    dialog.exec();
    const QString path = artifactPath(QStringLiteral("schooldialog_%1.png").arg(screenWidth));
    QVERIFY(image.save(path));
    QVERIFY2(looksDrawn(image), qPrintable(path));
    qInfo().noquote() << "screenshot in" << path;
}

void TestLoginWindowX11::authorizerDialog()
{
    setScaleRates(96, 1920);
    Authorizer a;
    a.userId = 1002;
    a.realName = QStringLiteral("赵强");
    Authorizer b;
    b.userId = 1003;
    b.realName = QStringLiteral("孙丽");
    AuthorizerSelectDialog dialog(*PlatMgr::instance(), {a, b}, nullptr);
    dialog.setWindowTitle(QStringLiteral("请选择"));
    QImage image;
    QTimer::singleShot(0, &dialog, [&] {
        QVERIFY(QTest::qWaitForWindowExposed(&dialog, kWindowWaitMs));
        image = grabFromScreen(&dialog, 40);
        dialog.reject();
    });
    dialog.exec();
    const QString path = artifactPath(QStringLiteral("authorizerdialog.png"));
    QVERIFY(image.save(path));
    QVERIFY2(looksDrawn(image), qPrintable(path));
}

void TestLoginWindowX11::classSelectWindow_data()
{
    QTest::addColumn<QString>("face");
    for (const char *face : {"list", "busy", "short"})
        QTest::newRow(face) << QString::fromLatin1(face);
}

// The pop-up as the status strip opens it: the teacher's classes of every stage with the current
// one checked, the team rows and the button; busy after a confirm; scrolled on a short screen.
void TestLoginWindowX11::classSelectWindow()
{
    const int screenWidth = screenSize().width();
    const int screenHeight = screenSize().height();
    QFETCH(QString, face);

    setScaleRates(96, screenWidth);
    logInWithSchools();
    QSignalSpy classes(PlatMgr::instance()->classes(), &ClassDataApi::get_group_list_result);
    PlatMgr::instance()->classes()->get_group_list(10);
    QVERIFY(classes.wait(20000));
    ClassContext::instance()->classId = QStringLiteral("212");
    ClassContext::instance()->setGroupType(ClassContext::PublicGroup);

    const int maxHeight = face == QLatin1String("short") ? scaledInt(260) : screenHeight - scaledInt(200);
    // Something behind the pop-up to see its translucent panel against; shown first, since a
    // window that opens later closes a pop-up.
    QWidget backdrop;
    backdrop.setStyleSheet(QStringLiteral("background:#3A6EA5;"));
    backdrop.setGeometry(260, 110, scaledInt(150) + 80, qMin(maxHeight, screenHeight - 200) + 80);
    backdrop.show();
    QVERIFY(QTest::qWaitForWindowExposed(&backdrop, kWindowWaitMs));
    QPointer<TClassSelectWindow> window =
        new TClassSelectWindow(FeatureServices::ofProgram(), maxHeight, nullptr);
    window->move(300, 150);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window, kWindowWaitMs));
    if (face == QLatin1String("busy")) {
        // Answers slow enough to photograph the turning picture.
        mTest->platform.setDelay(FakePlatform::Platform, QStringLiteral("/badge/list.htm"), 3000);
        QTest::mouseClick(window->findChild<QPushButton *>(QStringLiteral("btnConfirm")), Qt::LeftButton);
    }
    QVERIFY(window && window->isVisible());
    QImage image = grabFromScreen(window, 40);
    const QString path = artifactPath(QStringLiteral("classselect_%1_%2.png").arg(face).arg(screenWidth));
    QVERIFY(image.save(path));
    QVERIFY2(looksDrawn(image), qPrintable(path));
    qInfo().noquote() << "screenshot in" << path;
    delete window;
}

QTEST_MAIN(TestLoginWindowX11)
#include "tst_loginwindow_x11.moc"
