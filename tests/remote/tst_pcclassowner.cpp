// The PC's class as the whole program sees it, panel and hub together as the program joins them:
// whichever way it is changed (清除班级 in the settings window the tray opens or the one the panel
// opens, a class chosen at the PC, a phone's /install), the strip shows it, an open settings window
// shows it, install_info.conf holds it and a phone's search is answered with it.
#include "foundation/datadir.h"
#include "foundation/ilabel.h"
#include "foundation/scale.h"
#include "foundation/settings.h"
#include "hubkit.h"
#include "loopback.h"
#include "messageboxwatcher.h"
#include "rawhttpclient.h"
#include "remote/mainwindow.h"
#include "remote/traymenu.h"
#include "shell/pcclass.h"
#include "shell/tmainwindow.h"
#include "shell/tsettingwindow.h"
#include "shell/tstatuswindow.h"
#include "testenv.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QSettings>
#include <QtTest>

#include <chrono>
#include <memory>

using namespace std::chrono_literals;

namespace {

QList<TSettingWindow *> openSettingWindows()
{
    QList<TSettingWindow *> out;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (auto *window = qobject_cast<TSettingWindow *>(w); window && window->isVisible())
            out << window;
    }
    return out;
}

} // namespace

class TestPcClassOwner : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestEnv> mEnv;
    MessageBoxWatcher *mBoxes = nullptr;
    quint16 mDiscoveryPort = 0;

    // What the program shows and tells of the PC's class: the strip's label, a phone's answer, the
    // settings file.
    struct Seen
    {
        QString strip;
        QByteArray discovery;
        QString stored;
    };
    Seen seen(TMainWindow &panel, int port)
    {
        Seen out;
        out.strip = panel.statusWindow()->findChild<ILabel *>(QStringLiteral("className"))->text();
        out.discovery = discoveryAnswer(mDiscoveryPort);
        out.discovery.replace("&port=" + QByteArray::number(port), "");
        out.stored = QSettings(Settings::instance()->installInfoFile(), QSettings::IniFormat)
                         .value(QStringLiteral("install/groupId"))
                         .toString();
        qInfo().noquote() << QStringLiteral("strip \"%1\", discovery \"%2\", install_info.conf \"%3\"")
                                 .arg(out.strip, QString::fromUtf8(out.discovery), out.stored);
        return out;
    }

private Q_SLOTS:
    void initTestCase()
    {
        Q_INIT_RESOURCE(answer);
        mEnv = std::make_unique<TestEnv>();
        setScaleRates(96, 1920);
        // The start-up version checks go to a closed loopback port.
        mEnv->setAppIni(QStringLiteral("version.ini"), QStringLiteral("upgrade/url"),
                        QStringLiteral("http://127.0.0.1:%1/appversion.htm").arg(freeTcpPort()));
        TMainWindow::setHideDelay(1h);
        TMainWindow::setConnectDelay(1h);
        mBoxes = new MessageBoxWatcher(this);
    }

    void everyWayReachesEveryone()
    {
        PcClass(*Settings::instance()).set(QStringLiteral("三年级三班"), QStringLiteral("103"), PcClass::AtThePc);
        TMainWindow panel(FeatureServices::ofProgram());
        std::unique_ptr<MainWindow> hub = hubkit::makeHub(&mDiscoveryPort);
        hub->joinPanel(panel);
        const int port = hub->httpPort();
        QCOMPARE(seen(panel, port).discovery, QStringLiteral("VESMAL:name=三年级三班&groupId=103").toUtf8());

        // The tray's "设置" opens the panel's settings window; 清除班级 there reaches everyone.
        for (QAction *action : hub->trayMenu()->actions()) {
            if (action->text() == QStringLiteral("设置"))
                action->trigger();
        }
        QTRY_COMPARE(openSettingWindows().size(), 1);
        TSettingWindow *fromTray = openSettingWindows().first();
        QTest::mouseClick(fromTray->form().btnClearClass, Qt::LeftButton);
        Seen now = seen(panel, port);
        QCOMPARE(now.strip, QString());
        QCOMPARE(now.discovery, QByteArray("VESMAL:name=&groupId="));
        QCOMPARE(now.stored, QString());

        // The panel's own "设置": still one window; a class chosen at the PC reaches everyone.
        panel.onShowSetting();
        QTRY_COMPARE(openSettingWindows().size(), 1);
        TSettingWindow *fromPanel = openSettingWindows().first();
        FeatureServices::ofProgram().pcClass.set(QStringLiteral("三年级一班"), QStringLiteral("101"), PcClass::AtThePc);
        now = seen(panel, port);
        QCOMPARE(now.strip, QStringLiteral("三年级一班"));
        QCOMPARE(now.discovery, QStringLiteral("VESMAL:name=三年级一班&groupId=101").toUtf8());
        QCOMPARE(now.stored, QStringLiteral("101"));
        QCOMPARE(fromPanel->form().labelClassName->text(), QStringLiteral("三年级一班"));

        // A phone's /install: the strip and the open window follow too.
        QVERIFY(!RawHttpClient::exchange(
                     quint16(port),
                     PhoneRequest::get("/install?name=" + PhoneRequest::pct(QStringLiteral("四年级二班")) +
                                       "&groupId=104"))
                     .isEmpty());
        QTRY_COMPARE(panel.statusWindow()->findChild<ILabel *>(QStringLiteral("className"))->text(),
                     QStringLiteral("四年级二班"));
        now = seen(panel, port);
        QCOMPARE(now.discovery, QStringLiteral("VESMAL:name=四年级二班&groupId=104").toUtf8());
        QCOMPARE(now.stored, QStringLiteral("104"));
        QCOMPARE(fromPanel->form().labelClassName->text(), QStringLiteral("四年级二班"));
        fromPanel->close();
    }
};

QTEST_MAIN(TestPcClassOwner)
#include "tst_pcclassowner.moc"
