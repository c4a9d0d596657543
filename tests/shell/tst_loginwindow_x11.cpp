// Under a real X server: the login window in each of its faces and the school and authoriser
// choices, grabbed from the screen at the full design width and at a small screen's scale. The
// pictures are kept as build artefacts for a person to look at.
#include "logintest.h"

#include "foundation/scale.h"
#include "shell/authorizerselectdialog.h"
#include "shell/loginwindow.h"
#include "shell/schoolselectdialog.h"

#include <QDir>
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
    void schoolDialog_data();
    void schoolDialog();
    void authorizerDialog();

private:
    std::unique_ptr<LoginTest> mTest;
};

void TestLoginWindowX11::initTestCase()
{
    Q_INIT_RESOURCE(answer);
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    mTest = std::make_unique<LoginTest>();
}

void TestLoginWindowX11::init()
{
    mTest->reset();
}

void TestLoginWindowX11::loginWindow_data()
{
    QTest::addColumn<int>("screenWidth");
    QTest::addColumn<QString>("face");
    for (int width : {1920, 1024}) {
        for (const char *face : {"password", "agent", "qrcode", "accounts", "busy", "config", "config_reuse"})
            QTest::addRow("%s %d", face, width) << width << QString::fromLatin1(face);
    }
}

void TestLoginWindowX11::loginWindow()
{
    QFETCH(int, screenWidth);
    QFETCH(QString, face);

    setScaleRates(96, screenWidth);
    Settings::instance()->saveUsedAccounts({{QStringLiteral("wangli"), QStringLiteral("pw")},
                                            {QStringLiteral("zhaoqiang"), QStringLiteral("pw")}});
    const bool config = face.startsWith(QLatin1String("config"));
    LoginWindow window(config, face == QLatin1String("config_reuse"), nullptr);
    window.setAttribute(Qt::WA_DeleteOnClose, false);
    window.move(100, 100);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto *user = window.findChild<QLineEdit *>(QStringLiteral("editUserName"));
    auto *password = window.findChild<QLineEdit *>(QStringLiteral("editPassword"));
    if (face == QLatin1String("agent"))
        window.on_btnAgentLogin_clicked();
    if (face == QLatin1String("qrcode"))
        window.on_btnQRCodeLogin_clicked();
    if (face == QLatin1String("config")) {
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

void TestLoginWindowX11::schoolDialog_data()
{
    QTest::addColumn<int>("screenWidth");
    QTest::newRow("1920") << 1920;
    QTest::newRow("1024") << 1024;
}

void TestLoginWindowX11::schoolDialog()
{
    QFETCH(int, screenWidth);
    setScaleRates(96, screenWidth);
    SchoolSelectDialog dialog(QStringLiteral("请选择所在校区"),
                              {QStringLiteral("示范小学"), QStringLiteral("示范小学北校区")}, nullptr);
    QImage image;
    QTimer::singleShot(0, &dialog, [&] {
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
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
    AuthorizerSelectDialog dialog({a, b}, nullptr);
    dialog.setWindowTitle(QStringLiteral("请选择"));
    QImage image;
    QTimer::singleShot(0, &dialog, [&] {
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        image = grabFromScreen(&dialog, 40);
        dialog.reject();
    });
    dialog.exec();
    const QString path = artifactPath(QStringLiteral("authorizerdialog.png"));
    QVERIFY(image.save(path));
    QVERIFY2(looksDrawn(image), qPrintable(path));
}

QTEST_MAIN(TestLoginWindowX11)
#include "tst_loginwindow_x11.moc"
