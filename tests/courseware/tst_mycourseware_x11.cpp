// The courseware browser on a real X screen with the sample teacher's list: two files already
// here, one downloading and one waiting. The screen is kept among the build's artefacts, named
// after the screen's size.
#include "cloud/coursewareapi.h"
#include "cloud/platmgr.h"
#include "courseware/mycourseware.h"
#include "fakeplatform.h"
#include "foundation/datadir.h"
#include "foundation/scale.h"
#include "foundation/settings.h"
#include "sampleschool.h"
#include "testenv.h"
#include "testwaits.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QScreen>
#include <QSignalSpy>
#include <QTreeWidget>
#include <QtTest>

using namespace std::chrono_literals;

// Logs the sample teacher in to the fake platform, fetches the courseware list through PlatMgr and
// shows the browser on the primary screen, then saves one picture of the whole screen and one of
// the widget alone. The order matters: the server address, the scale rates and the local files are
// all in place before PlatMgr is first used, and the list is parsed before the browser is built.
class TestMyCourseWareX11 : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void sampleTreeOnScreen()
    {
        Q_INIT_RESOURCE(answer);
        TestEnv env;
        FakePlatform platform;
        QVERIFY(platform.listen());
        // The answer for file 3 is held back for 60 s, far beyond the 300 ms before the pictures,
        // so its download cannot have finished when they are taken.
        platform.setDelay(FakePlatform::Platform, QStringLiteral("/courseware/file/3"), 60000);
        env.setAppIni(QStringLiteral("server.ini"), QStringLiteral("url/base_url"), platform.baseUrl());
        const QSize screen = QGuiApplication::primaryScreen()->size();
        setScaleRates(96, screen.width());
        Settings::instance()->setScreenSize(screen.width(), screen.height());

        const QString folder =
            DataDir::instance()->filesPath() + QLatin1Char('/') +
            QString::fromLatin1(QCryptographicHash::hash("wangli", QCryptographicHash::Md5).toHex());
        QVERIFY(QDir().mkpath(folder));
        const QList<QPair<QString, int>> present{{QStringLiteral("春.pptx"), 2048},
                                                 {QStringLiteral("夏.docx"), 1500}};
        for (int i = 0; i < present.size(); ++i) {
            QFile file(folder + QLatin1Char('/') + present.at(i).first);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(FakePlatform::courseWareFile(i + 1, present.at(i).second));
        }

        PlatMgr *mgr = PlatMgr::instance();
        mgr->setReplyTimeout(10s);
        QVERIFY(logInSampleTeacher(mgr));
        // The spy must exist before the request, or a quick answer could be missed.
        QSignalSpy parsed(mgr->courseware(), &CourseWareApi::finished_parse_courseware);
        mgr->courseware()->get_my_courseware();
        QVERIFY(parsed.wait(15000));

        auto *browser = new MyCourseWare(FeatureServices::ofProgram());
        browser->treeWidget()->expandAll();
        browser->show();
        QVERIFY(QTest::qWaitForWindowExposed(browser, kWindowWaitMs));
        // Inside the screen, as the panel would place it beside itself.
        QVERIFY(QRect(QPoint(0, 0), screen).contains(browser->frameGeometry()));
        QTest::qWait(300);

        const QString artefacts = QStringLiteral(COURSEWARE_ARTIFACTS);
        QVERIFY(QDir().mkpath(artefacts));
        // A 1920 by 1080 screen gives courseware_browser_1920x1080_screen.png and
        // courseware_browser_1920x1080.png, so runs at other sizes do not overwrite each other.
        const QString name =
            QStringLiteral("/courseware_browser_%1x%2").arg(screen.width()).arg(screen.height());
        // Window 0 means the whole screen, with whatever else is on it; grab() below renders the
        // widget by itself.
        QVERIFY(QGuiApplication::primaryScreen()->grabWindow(0).save(artefacts + name +
                                                                     QStringLiteral("_screen.png")));
        QVERIFY(browser->grab().save(artefacts + name + QStringLiteral(".png")));
        delete browser;
        delete mgr;
    }
};

QTEST_MAIN(TestMyCourseWareX11)
#include "tst_mycourseware_x11.moc"
