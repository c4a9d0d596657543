// The teacher panel against the fake platform and a fake station on loopback: where it stands and
// slides on screens of two sizes, its tiles and the badge tile's caption, the remembered place,
// the roster and photos it loads at start, the station it connects and asks, the phone, logout,
// the class board, updates and the restart after a new data directory.
#include "shell/pcclass.h"
#include "panelrig.h"

#include "cloud/classdataapi.h"
#include "cloud/lessonapi.h"
#include "cloud/petapi.h"
#include "cloud/platmgr.h"
#include "decodedpicture.h"
#include "foundation/scaledimage.h"

#include "fakestation.h"
#include "foundation/ambientwindow.h"
#include "foundation/datadir.h"
#include "foundation/floatactionbutton.h"
#include "foundation/ilabel.h"
#include "foundation/menualiasmap.h"
#include "foundation/pixmapcache.h"
#include "foundation/scale.h"
#include "foundation/studentdata.h"
#include "platform/bluetoothstack.h"
#include "sampleschool.h"
#include "scriptedbluetoothstack.h"
#include "shell/classboardshow.h"
#include "shell/featureregistry.h"
#include "shell/listbutton.h"
#include "shell/panelfeatures.h"
#include "shell/panelstartup.h"
#include "shell/teamscoreboard.h"
#include "shell/tfloatwindow.h"
#include "shell/tmainwindow.h"
#include "shell/tstatuswindow.h"
#include "shell/updater.h"
#include "shell/updatercommandline.h"
#include "station/r2208comunicator.h"

#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QtTest>

#include <memory>

using namespace std::chrono_literals;

namespace {

const char kStationAddr[] = "00:11:22:33:44:66";

struct PanelStudent
{
    int sid;
    QString name;
    QString imgUrl;
    QString time;
};

QByteArray studentListJson(const QList<PanelStudent> &students)
{
    QJsonArray datas;
    for (const PanelStudent &s : students) {
        datas.append(QJsonObject{{QStringLiteral("sid"), s.sid},
                                 {QStringLiteral("empName"), s.name},
                                 {QStringLiteral("sex"), 1},
                                 {QStringLiteral("imgUrl"), s.imgUrl},
                                 {QStringLiteral("imageLastUpdateTime"), s.time},
                                 {QStringLiteral("macs"), QJsonArray{}}});
    }
    return QJsonDocument(QJsonObject{{QStringLiteral("code"), 0},
                                     {QStringLiteral("msg"), QString()},
                                     {QStringLiteral("datas"), datas}})
        .toJson();
}

QByteArray aliasJson(const QString &badgeWord)
{
    QJsonArray menus;
    if (!badgeWord.isEmpty())
        menus.append(QJsonObject{{QStringLiteral("name"), QStringLiteral("小红花")},
                                 {QStringLiteral("alias"), badgeWord}});
    return QJsonDocument(QJsonObject{{QStringLiteral("code"), 0},
                                     {QStringLiteral("datas"),
                                      QJsonArray{QJsonObject{{QStringLiteral("menus"), menus}}}}})
        .toJson();
}

QByteArray pngBytes()
{
    QImage image(30, 40, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Records the restart instead of starting anything.
class RecordingRestart : public UpdaterCommandLine
{
public:
    RecordingRestart(bool starts, QString *program, QStringList *arguments, int *quits)
        : mStarts(starts), mProgram(program), mArguments(arguments), mQuits(quits)
    {
    }
    bool startDetached(const QString &program, const QStringList &arguments) override
    {
        *mProgram = program;
        *mArguments = arguments;
        return mStarts;
    }
    void quit() override { ++*mQuits; }

private:
    bool mStarts;
    QString *mProgram;
    QStringList *mArguments;
    int *mQuits;
};

// What the panel asked of the feature folders through its hooks.
struct HookRecord
{
    int contracted = 0;
    int resetScores = 0;
    QStringList fetcherStarts;
    int boardWindowsMade = 0;
    int boardDisplays = 0;
};

} // namespace

class TestTMainWindow : public QObject, public PanelRig
{
    Q_OBJECT
    HookRecord mHooks;

    QString studentsDir() const { return mTest->env.dataFile(QStringLiteral("Info/students")); }

    void setScreen(int width, int height)
    {
        setScaleRates(96, width);
        settings()->setScreenSize(width, height);
    }
    void setAlias(const QString &badgeWord)
    {
        const QString path = mTest->env.dataFile(QStringLiteral("alias.txt"));
        QVERIFY(writeFile(path, aliasJson(badgeWord)));
        QVERIFY(MenuAliasMap::instance()->load(path));
    }
    // Recording implementations in place of the feature folders'.
    struct RecordingScores : TeamScoreBoard
    {
        explicit RecordingScores(HookRecord *record) : record(record) {}
        void setData(const QList<TeamInfo *> &) override {}
        void updateData(const QList<TeamInfo *> &, const QString &) override {}
        void expand() override {}
        void contract() override { ++record->contracted; }
        void reset() override { ++record->resetScores; }
        void clearCurrentScores() override {}
        void addScore(int, int) override {}
        void commitScores(const QString &) override {}
        HookRecord *record;
    };
    struct RecordingBoard : ClassBoard
    {
        explicit RecordingBoard(HookRecord *record) : record(record) {}
        QObject *createFetcher(FeaturePanel &panel) override
        {
            auto *fetcher = new QObject(panel.widget());
            fetcher->setObjectName(QStringLiteral("boardFetcher"));
            return fetcher;
        }
        void startFetcher(const QString &groupId) override { record->fetcherStarts << groupId; }
        bool hasTeacherCards() const override { return false; }
        QWidget *display(const FeatureServices &) override
        {
            if (!board) {
                ++record->boardWindowsMade;
                board = new QWidget;
                board->setAttribute(Qt::WA_DeleteOnClose);
            }
            ++record->boardDisplays;
            board->show();
            return board;
        }
        HookRecord *record;
        QPointer<QWidget> board;
    };
    struct PlainBrowser : CoursewareBrowser
    {
        QWidget *create(FeaturePanel &panel, const FeatureServices &) override
        {
            auto *browser = new QWidget(panel.widget(), Qt::Tool | Qt::FramelessWindowHint);
            browser->resize(300, 400);
            return browser;
        }
    };
    // Counts the rosters dropped; a kept roster comes back as it is.
    struct CountingRoster : PanelRoster
    {
        explicit CountingRoster(int *dropped) : dropped(dropped) {}
        QWidget *open(const FeatureServices &, QWidget *) override
        {
            if (!kept)
                kept = new QWidget;
            return kept;
        }
        void updatePhoto(const QString &) override {}
        bool visible() const override { return false; }
        void drop() override
        {
            ++*dropped;
            if (kept)
                kept->deleteLater();
            kept = nullptr;
        }
        int *dropped;
        QPointer<QWidget> kept;
    };

    void installHooks()
    {
        mHooks = HookRecord();
        FeatureRegistry *registry = FeatureRegistry::instance();
        registry->provide<TeamScoreBoard>(std::make_unique<RecordingScores>(&mHooks));
        registry->provide<ClassBoard>(std::make_unique<RecordingBoard>(&mHooks));
        registry->provide<CoursewareBrowser>(std::make_unique<PlainBrowser>());
    }

private Q_SLOTS:
    void initTestCase()
    {
        Q_INIT_RESOURCE(answer);
        mTest = std::make_unique<LoginTest>();
        startStation(kStationAddr);
    }

    void init()
    {
        mTest->reset();
        setScreen(1920, 1080);
        settings()->setFloatPosY(-1);
        settings()->setOnlyBadge(false);
        settings()->setDisplayOrvix(true);
        settings()->setSchoolId(-1);
        Settings::setLoginUserIdProvider(nullptr);
        setStationAddress(QString());
        setAlias(QString());
        StudentData::instance()->setStudents({});
        QDir(studentsDir()).removeRecursively();
        TMainWindow::setHideDelay(1h);
        TMainWindow::setConnectDelay(1000ms);
        installHooks();
    }

    void cleanup()
    {
        disconnectStation();
        FeatureRegistry::instance()->clear();
        mStation->clearRecords();
    }

    void cleanupTestCase()
    {
        // A picture read still on the pool after the last test would log while the test log closes.
        QVERIFY(ScaledImage::waitForIdle(60000));
        endSession();
    }

    // On a screen of either size the panel slides in to the right edge, a column of eight tiles,
    // and slides out after the hide delay, leaving the handle at the remembered height.
    void slidesInAndOut_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::newRow("1920x1080") << 1920 << 1080;
        QTest::newRow("1024x768") << 1024 << 768;
    }
    void slidesInAndOut()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        setScreen(width, height);
        TMainWindow::setHideDelay(1500ms);
        LogCapture log;
        TMainWindow panel(FeatureServices::ofProgram());
        const int w = screenW();
        const int h = screenH();
        QCOMPARE(w, width);

        QCOMPARE(panel.buttons().size(), 8);
        QList<int> ids;
        for (ListButton *tile : panel.buttons()) {
            ids << tile->entry()->id;
            QCOMPARE(tile->height(), s(80));
            QCOMPARE(tile->width(), s(100));
        }
        QCOMPARE(ids, (QList<int>{1, 2, 3, 4, 5, 6, 9, 10}));
        QCOMPARE(panel.buttons().at(5)->entry()->title, QStringLiteral("小红花"));
        QCOMPARE(panel.size(), QSize(s(100), 8 * s(80)));

        const int defaultY = h - 8 * s(80) - s(54);
        QVERIFY(log.contains(QStringLiteral("defaultY: %1").arg(defaultY)));
        QVERIFY(log.contains(QStringLiteral("mFloatPosY: %1").arg(defaultY)));
        QCOMPARE(panel.floatPosY(), defaultY);

        // In: the panel at the edge, the strip above it, the handle away, the team scores drawn in.
        QVERIFY(panel.isVisible());
        QVERIFY(!panel.floatWindow()->isVisible());
        QTRY_COMPARE(panel.pos(), QPoint(w - s(100), defaultY));
        TStatusWindow *strip = panel.statusWindow();
        QTRY_COMPARE(strip->pos(), QPoint(w - strip->width(), defaultY - s(5) - strip->height()));
        QVERIFY(mHooks.contracted >= 1);

        // Out after the delay: panel and strip beyond the edge, the handle back.
        QTRY_VERIFY_WITH_TIMEOUT(!panel.isVisible(), 10000);
        QCOMPARE(panel.x(), w);
        QTRY_VERIFY(!strip->isVisible());
        QVERIFY(panel.floatWindow()->isVisible());
        QCOMPARE(panel.floatWindow()->pos(), QPoint(w - s(57), defaultY));

        // A tap on the handle brings it back.
        const int before = mHooks.contracted;
        Q_EMIT panel.floatWindow()->show_main();
        QVERIFY(panel.isVisible());
        QVERIFY(!panel.floatWindow()->isVisible());
        QTRY_COMPARE(panel.x(), w - s(100));
        QCOMPARE(mHooks.contracted, before + 1);
    }

    // Touching the strip keeps the panel out; a hide overtaken by a show leaves it shown.
    void staysWhileUsed()
    {
        TMainWindow::setHideDelay(300ms);
        TMainWindow panel(FeatureServices::ofProgram());
        Q_EMIT panel.statusWindow()->user_active();
        QTest::qWait(800);
        QVERIFY(panel.isVisible());

        panel.onHide();
        panel.onShow();
        // Touched at once: the 300 ms slide may outlast the 300 ms hide delay on a busy machine.
        Q_EMIT panel.statusWindow()->user_active();
        QTRY_COMPARE(panel.x(), screenW() - s(100));
        QTest::qWait(600);
        QVERIFY(panel.isVisible());
        QVERIFY(!panel.floatWindow()->isVisible());
    }

    // A six-character badge word makes its tile taller; a renaming later changes words only.
    void badgeTileCaption()
    {
        setAlias(QStringLiteral("优秀表现奖章"));
        TMainWindow panel(FeatureServices::ofProgram());
        ListButton *badge = panel.buttons().at(5);
        QCOMPARE(badge->entry()->title, QStringLiteral("优秀表现奖章"));
        QCOMPARE(badge->height(), s(100));
        for (int i = 0; i < 8; ++i) {
            if (i != 5)
                QCOMPARE(panel.buttons().at(i)->height(), s(80));
        }
        QCOMPARE(panel.height(), s(100) + 7 * s(80));
        QCOMPARE(panel.buttons().at(6)->y(), 5 * s(80) + s(100));
        const QString caption = [badge] {
            return badge->findChild<QLabel *>(QStringLiteral("title"))->text();
        }();
        QCOMPARE(caption, QStringLiteral("优秀表现奖章"));

        const auto heights = [&panel] {
            QList<int> out;
            for (ListButton *tile : panel.buttons())
                out << tile->height();
            return out;
        };
        const QList<int> before = heights();
        auto *title = badge->findChild<QLabel *>(QStringLiteral("title"));

        // The app menu of the class: the school's new word.
        mTest->platform.route(FakePlatform::CmdClient, QStringLiteral("/app/menu.htm"),
                              [](const FakePlatform::Request &) {
                                  FakePlatform::Reply r;
                                  r.body = aliasJson(QStringLiteral("表扬"));
                                  return r;
                              });
        QSignalSpy menu(PlatMgr::instance(), &PlatMgr::get_app_menu_result);
        PlatMgr::instance()->get_app_menu(101);
        QVERIFY(menu.wait(20000));
        QCOMPARE(menu.first().at(0).toInt(), 0);
        QCOMPARE(title->text(), QStringLiteral("表扬"));
        QVERIFY(title->wordWrap());
        QCOMPARE(heights(), before);

        // A failed menu changes nothing.
        Q_EMIT PlatMgr::instance()->get_app_menu_result(1, QString());
        QCOMPARE(title->text(), QStringLiteral("表扬"));

        // The school keeps pets: the tile becomes the pet garden, after either answer.
        mTest->platform.routeFixture(FakePlatform::Platform, QStringLiteral("/school/pet/config.htm"),
                                     QStringLiteral("petconfig.json"), false);
        QSignalSpy pets(PlatMgr::instance()->pets(), &PetApi::get_pet_config_result);
        PlatMgr::instance()->pets()->get_pet_config(101);
        QVERIFY(pets.wait(20000));
        QCOMPARE(pets.first().at(0).toInt(), 0);
        QCOMPARE(title->text(), QStringLiteral("萌宠乐园"));
        QCOMPARE(heights(), before);
        PlatMgr::instance()->get_app_menu(101);
        QVERIFY(menu.wait(20000));
        QCOMPARE(title->text(), QStringLiteral("萌宠乐园"));
        QCOMPARE(badge->height(), s(100));
    }

    // The start-up reads the school's menu names before the panel is built: its badge tile wears
    // the school's word from the first paint.
    void menuNamesAtStart()
    {
        QVERIFY(
            writeFile(mTest->env.dataFile(QStringLiteral("alias.txt")), aliasJson(QStringLiteral("红星"))));
        PanelStartUp::beforePanel(FeatureServices::ofProgram());
        TMainWindow panel(FeatureServices::ofProgram());
        QCOMPARE(panel.buttons().at(5)->entry()->title, QStringLiteral("红星"));
    }

    // Where panel and handle stand: remembered, pushed up by the screen's bottom, after a drag,
    // after a login (the teacher's own place) and on a screen shorter than the panel; the strip
    // above the panel never leaves the screen's top.
    void position_data()
    {
        QTest::addColumn<int>("storedY");
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("handleY");
        QTest::addColumn<int>("panelY");
        // Usable height 1040, panel 640 high: its top is at most 400.
        QTest::newRow("remembered") << 300 << "start" << 300 << 300;
        QTest::newRow("below the screen") << 940 << "start" << 940 << 400;
        QTest::newRow("out of range") << 2000 << "start" << 346 << 346;
        QTest::newRow("drag") << 300 << "drag" << 380 << 380;
        QTest::newRow("drag low") << 300 << "drag low" << 900 << 400;
        QTest::newRow("login") << 300 << "login" << 420 << 400;
        QTest::newRow("login failed") << 300 << "login failed" << 300 << 300;
        // -1: just below the strip, which keeps its whole height on the screen.
        QTest::newRow("top of the screen") << 0 << "start" << 0 << -1;
        QTest::newRow("short screen") << 300 << "short screen" << 0 << -1;
    }
    void position()
    {
        QFETCH(int, storedY);
        QFETCH(QString, action);
        QFETCH(int, handleY);
        QFETCH(int, panelY);
        settings()->setFloatPosY(storedY);
        TMainWindow panel(FeatureServices::ofProgram());
        TFloatWindow *handle = panel.floatWindow();
        TStatusWindow *strip = panel.statusWindow();
        QTRY_COMPARE(panel.x(), screenW() - s(100));
        const QString settingsFile = mTest->env.dataFile(QStringLiteral("settings.ini"));

        if (action == QLatin1String("drag") || action == QLatin1String("drag low")) {
            handle->move(handle->x(), handleY);
            Q_EMIT handle->pos_changed(handleY);
            QCOMPARE(QSettings(settingsFile, QSettings::IniFormat)
                         .value(QStringLiteral("setting/float_pos_y"))
                         .toInt(),
                     handleY);
            // The hidden panel and the strip wait beyond the edge at the new height.
            QCOMPARE(panel.x(), screenW());
            QCOMPARE(strip->x(), screenW());
        } else if (action.startsWith(QLatin1String("login"))) {
            {
                QSettings ini(settingsFile, QSettings::IniFormat);
                ini.setValue(QStringLiteral("setting_user_7/float_pos_y"), 420);
            }
            Settings::setLoginUserIdProvider([] { return 7; });
            Q_EMIT PlatMgr::instance()->login_result(action == QLatin1String("login") ? 0 : 1, QString());
        } else if (action == QLatin1String("short screen")) {
            settings()->setScreenSize(1920, 600);
            panel.onScreenSizeChanged();
        }
        if (panelY < 0)
            panelY = strip->height() + s(5);
        QCOMPARE(handle->y(), handleY);
        QCOMPARE(panel.floatPosY(), handleY);
        QCOMPARE(panel.y(), panelY);
        QCOMPARE(panel.panelTop(), panelY);
        QCOMPARE(strip->y(), panelY - s(5) - strip->height());
        QVERIFY(strip->y() >= 0);
    }

    // The roster of the configured class at start, else the phone's list; photos missing locally
    // are fetched once each.
    void rosterAtStart_data()
    {
        QTest::addColumn<bool>("classListEmpty");
        QTest::newRow("class list") << false;
        QTest::newRow("empty class list") << true;
    }
    void rosterAtStart()
    {
        QFETCH(bool, classListEmpty);
        int photoRequests = 0;
        const QByteArray png = pngBytes();
        mTest->platform.route(FakePlatform::Platform, QStringLiteral("/upload/student/p1.png"),
                              [&photoRequests, png](const FakePlatform::Request &) {
                                  ++photoRequests;
                                  FakePlatform::Reply r;
                                  r.body = png;
                                  r.contentType = "image/png";
                                  return r;
                              });
        const QString url =
            mTest->platform.url(FakePlatform::Platform, QStringLiteral("/upload/student/p1.png"));
        const QString stamp = QStringLiteral("2024-03-01 08:00:00");
        const QList<PanelStudent> classList{
            {7001, QStringLiteral("王一"), url, stamp},
            {7002, QStringLiteral("李二"), QString(), QString()},
            {7003, QStringLiteral("张三"), QStringLiteral("http://127.0.0.1:9/x.png"), stamp}};
        const QList<PanelStudent> phoneList{{8001, QStringLiteral("赵四"), QString(), QString()}};
        PcClass(*settings()).set(QStringLiteral("三年级一班"), QStringLiteral("101"), PcClass::AtThePc);
        QVERIFY(writeFile(studentsDir() + QStringLiteral("/101.txt"),
                          studentListJson(classListEmpty ? QList<PanelStudent>() : classList)));
        QVERIFY(writeFile(studentsDir() + QStringLiteral("/studentlist.txt"), studentListJson(phoneList)));
        // The third student's photo is already here: it is not fetched.
        Student third;
        third.sid = 7003;
        third.imageLastUpdateTime = stamp;
        QVERIFY(writeFile(StudentData::imagePath(third), png));

        PanelStartUp::beforePanel(FeatureServices::ofProgram());
        TMainWindow panel(FeatureServices::ofProgram());
        ClassBoardShow *board = PanelStartUp::afterPanel(panel, FeatureServices::ofProgram());
        QList<int> sids;
        for (const Student &student : StudentData::instance()->students)
            sids << student.sid;
        std::sort(sids.begin(), sids.end());
        if (classListEmpty) {
            QCOMPARE(sids, QList<int>{8001});
            return;
        }
        QCOMPARE(sids, (QList<int>{7001, 7002, 7003}));
        // The class's board content and timetable are asked for.
        QCOMPARE(mHooks.fetcherStarts, QStringList{QStringLiteral("101")});
        QVERIFY(board->fetcher() && board->fetcher()->parent() == &panel);

        Student first;
        first.sid = 7001;
        first.imageLastUpdateTime = stamp;
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(StudentData::imagePath(first)), 20000);
        QTest::qWait(200);
        QCOMPARE(photoRequests, 1);
        QVERIFY(waitUntilDecoded(StudentData::imagePath(third)));
    }

    // A roster answer nobody is loading (a late one of a class chosen and left since) changes
    // nothing; a new roster put in use drops the kept badge roster; one that does not parse keeps
    // both.
    void newStudentList()
    {
        TMainWindow panel(FeatureServices::ofProgram());
        int dropped = 0;
        FeatureRegistry::instance()->provide<PanelRoster>(std::make_unique<CountingRoster>(&dropped));
        // The badge button opens the roster for a logged-in teacher with a class of students.
        QVERIFY(logInSampleTeacher(PlatMgr::instance(), 20000));
        ClassContext::instance()->classId = QStringLiteral("101");
        StudentData::instance()->setStudents({Student()});
        panel.onBadgeFloatClicked();
        QVERIFY(panel.rosterWindow());

        const QString good = mTest->env.dataFile(QStringLiteral("new.txt"));
        const QString bad = mTest->env.dataFile(QStringLiteral("bad.txt"));
        QVERIFY(writeFile(good, studentListJson({{9001, QStringLiteral("钱五"), QString(), QString()},
                                                 {9002, QStringLiteral("孙六"), QString(), QString()}})));
        QVERIFY(writeFile(bad, "{ not json"));

        Q_EMIT PlatMgr::instance()->classes()->get_student_list_result(0, good, true, QStringLiteral("104"));
        QCOMPARE(StudentData::instance()->students.size(), 1);
        QVERIFY(panel.rosterWindow());
        QCOMPARE(dropped, 0);

        QVERIFY(!StudentData::instance()->loadFile(bad));
        QCOMPARE(StudentData::instance()->students.size(), 1);
        QVERIFY(panel.rosterWindow());
        QCOMPARE(dropped, 0);

        QVERIFY(StudentData::instance()->loadFile(good));
        QCOMPARE(StudentData::instance()->students.size(), 2);
        QVERIFY(!panel.rosterWindow());
        QCOMPARE(dropped, 1);
        FeatureRegistry::instance()->provide<PanelRoster>(nullptr);
    }

    // A saved station is connected about a second after start and asked who it is; without one
    // nothing is tried.
    void stationAtStart_data()
    {
        QTest::addColumn<bool>("saved");
        QTest::newRow("saved address") << true;
        QTest::newRow("no address") << false;
    }
    void stationAtStart()
    {
        QFETCH(bool, saved);
        R2208Comunicator::instance()->setDeviceType(QStringLiteral("bluetooth"));
        setStationAddress(saved ? QString::fromLatin1(kStationAddr) : QString());
        const int connectionsBefore = mStation->connectionCount();
        QSignalSpy connected(mStation.get(), &FakeStation::hostConnected);
        QElapsedTimer clock;
        clock.start();
        TMainWindow panel(FeatureServices::ofProgram());
        if (!saved) {
            QTest::qWait(1500);
            QCOMPARE(mStation->connectionCount(), connectionsBefore);
            QCOMPARE(R2208Comunicator::instance()->connectState(), 0);
            return;
        }
        QVERIFY(connected.wait(20000));
        QVERIFY(clock.elapsed() >= 950);
        QTRY_COMPARE_WITH_TIMEOUT(R2208Comunicator::instance()->connectState(), 2, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(mStation->commands().contains("action:terminal_info_req"), 10000);
    }

    // The station's failures reach the teacher as a box with the station's own words.
    void stationError()
    {
        MessageBoxWatcher boxes;
        TMainWindow panel(FeatureServices::ofProgram());
        Q_EMIT R2208Comunicator::instance()->report_error(QStringLiteral("数据基站连接已断开"));
        QVERIFY(boxes.waitForBoxes(1));
        QCOMPARE(boxes.last().title, QStringLiteral("提示"));
        QCOMPARE(boxes.last().message, QStringLiteral("数据基站连接已断开"));
        QCOMPARE(boxes.last().icon, QMessageBox::Warning);
    }

    // The phone pairs and leaves: the handle goes and comes back, and stays away while the
    // panel hides meanwhile.
    void phone()
    {
        TMainWindow::setHideDelay(200ms);
        TMainWindow panel(FeatureServices::ofProgram());
        QTRY_VERIFY_WITH_TIMEOUT(panel.floatWindow()->isVisible(), 10000);
        QSignalSpy ipod(&panel, &TMainWindow::ipod_connected);

        panel.disactivate();
        QVERIFY(!panel.floatWindow()->isVisible());
        QVERIFY(panel.phoneConnected());
        panel.onShow();
        QTRY_VERIFY_WITH_TIMEOUT(!panel.isVisible(), 10000);
        QVERIFY(!panel.floatWindow()->isVisible());

        panel.activate();
        QVERIFY(panel.floatWindow()->isVisible());
        QVERIFY(!panel.phoneConnected());
        QCOMPARE(ipod.size(), 2);
        QCOMPARE(ipod.at(0).at(0).toBool(), true);
        QCOMPARE(ipod.at(1).at(0).toBool(), false);
    }

    // Logout closes the feature windows, forgets the class, clears the strip and the team
    // scores, and closes the courseware browser and tidies its files.
    void logout()
    {
        TMainWindow panel(FeatureServices::ofProgram());
        ClassContext::instance()->className = QStringLiteral("三年级一班");
        ClassContext::instance()->classId = QStringLiteral("101");
        ClassContext::instance()->setGroupType(ClassContext::MyGroup1);
        panel.statusWindow()->setLoginStatus(QStringLiteral("王老师"), QString());
        Q_EMIT PlatMgr::instance()->agent_login(true);
        QVERIFY(panel.agentMode());
        panel.onStartCoursewareWindow();
        QPointer<QWidget> browser = panel.coursewareWindow();
        QVERIFY(browser && browser->isVisible());
        QCOMPARE(browser->pos(), QPoint(screenW() - s(100) - 300, panel.panelTop() + s(80)));

        LogCapture log;
        QSignalSpy closeAll(&panel, &TMainWindow::close_all);
        Q_EMIT PlatMgr::instance()->logout_platform();
        QCOMPARE(closeAll.size(), 1);
        QVERIFY(ClassContext::instance()->classId.isEmpty());
        QVERIFY(ClassContext::instance()->className.isEmpty());
        QCOMPARE(ClassContext::instance()->groupType(), int(ClassContext::NoGroup));
        QCOMPARE(mHooks.resetScores, 1);
        QCOMPARE(panel.statusWindow()->findChild<ILabel *>(QStringLiteral("name"))->text(),
                 QStringLiteral("未登录"));
        QVERIFY(!panel.coursewareWindow());
        QVERIFY(!browser || !browser->isVisible());
        QVERIFY(log.contains(QStringLiteral("no courseware folder to clean up")));
        QVERIFY(!panel.agentMode());
    }

    // The teacher logs out through the strip (a touch that stops the panel's hide timer): the
    // panel folds away again after its delay, and the class board of the break that follows
    // does not wait for the panel, which stands beside the work like the handle.
    void logoutFromTheStripFolds()
    {
        // Long enough that the panel is seen out before it folds, on a busy machine too.
        TMainWindow::setHideDelay(1500ms);
        settings()->setDisplayOrvix(true);
        TMainWindow panel(FeatureServices::ofProgram());
        ClassBoardShow *board = PanelStartUp::afterPanel(panel, FeatureServices::ofProgram());
        QTRY_COMPARE(panel.x(), screenW() - s(100));
        Q_EMIT panel.statusWindow()->user_active();
        Q_EMIT PlatMgr::instance()->logout_platform();
        QTRY_VERIFY(!panel.isVisible());
        QVERIFY(panel.floatWindow()->isVisible());

        panel.onShow();
        LogCapture log;
        Q_EMIT PlatMgr::instance()->timetable()->class_out();
        QCOMPARE(mHooks.boardDisplays, 1);
        QVERIFY(!log.contains(QStringLiteral("class board waits for the open window")));
        board->window()->close();
    }

    // A break begins: the class board shows unless the school switched it off or a class test
    // runs; the one board is reused until it is gone.
    void classBoard_data()
    {
        QTest::addColumn<bool>("display");
        QTest::addColumn<bool>("running");
        QTest::addColumn<int>("shown");
        QTest::newRow("on") << true << false << 1;
        QTest::newRow("switched off") << false << false << 0;
        QTest::newRow("test running") << true << true << 0;
    }
    void classBoard()
    {
        QFETCH(bool, display);
        QFETCH(bool, running);
        QFETCH(int, shown);
        settings()->setDisplayOrvix(display);
        ClassContext::instance()->running = running;
        TMainWindow panel(FeatureServices::ofProgram());
        ClassBoardShow *show = PanelStartUp::afterPanel(panel, FeatureServices::ofProgram());
        // The panel greets the teacher at start; the board waits until it has gone.
        panel.hide();
        Q_EMIT PlatMgr::instance()->timetable()->class_out();
        ClassContext::instance()->running = false;
        QCOMPARE(mHooks.boardDisplays, shown);
        QCOMPARE(mHooks.boardWindowsMade, shown);
        if (!shown)
            return;
        QPointer<QWidget> board = show->window();
        QVERIFY(board && board->isVisible());
        Q_EMIT PlatMgr::instance()->timetable()->class_out();
        QCOMPARE(mHooks.boardWindowsMade, 1);
        QCOMPARE(mHooks.boardDisplays, 2);
        board->close();
        QTRY_VERIFY(!board);
        QVERIFY(!show->window());
        Q_EMIT PlatMgr::instance()->timetable()->class_out();
        QCOMPARE(mHooks.boardWindowsMade, 2);
    }

    // The board never covers a window the teacher works in (a login window, say): it waits and
    // starts once that window has closed. Windows that only stand beside the work do not hold it.
    void classBoardWaitsForOpenWindow()
    {
        settings()->setDisplayOrvix(true);
        TMainWindow panel(FeatureServices::ofProgram());
        ClassBoardShow *board = PanelStartUp::afterPanel(panel, FeatureServices::ofProgram());
        panel.hide();
        QWidget ambient;
        AmbientWindow::mark(&ambient);
        ambient.show();
        auto *login = new QWidget;
        login->setAttribute(Qt::WA_DeleteOnClose);
        QPointer<QWidget> guard(login);
        login->show();
        LogCapture log;
        Q_EMIT PlatMgr::instance()->timetable()->class_out();
        QCOMPARE(mHooks.boardDisplays, 0);
        QCOMPARE(log.count(QStringLiteral("class board waits for the open window")), 1);
        login->close();
        QTRY_VERIFY(!guard);
        QTRY_COMPARE_WITH_TIMEOUT(mHooks.boardDisplays, 1, 5000);
        QVERIFY(board->window() && board->window()->isVisible());
        board->window()->close();
    }

    // The board never covers a window of the program, whenever it opens: a window that comes up
    // while the board shows (the login from the strip, a box that opens by itself) closes it, and
    // the board comes back once that window has closed. Its own close choice is the board.
    void classBoardGivesWayToAWindowThatOpens()
    {
        settings()->setDisplayOrvix(true);
        TMainWindow panel(FeatureServices::ofProgram());
        ClassBoardShow *board = PanelStartUp::afterPanel(panel, FeatureServices::ofProgram());
        panel.hide();
        Q_EMIT PlatMgr::instance()->timetable()->class_out();
        QCOMPARE(mHooks.boardDisplays, 1);
        QPointer<QWidget> shown = board->window();
        QVERIFY(shown && shown->isVisible());

        LogCapture log;
        auto *choice = new QWidget(shown, Qt::Dialog);
        choice->show();
        Q_EMIT PlatMgr::instance()->timetable()->class_out();
        QVERIFY2(shown && shown->isVisible(), "the board's own choice is the board");
        QCOMPARE(log.count(QStringLiteral("class board waits for the open window")), 0);
        choice->hide();
        const int displays = mHooks.boardDisplays;

        auto *login = new QWidget;
        login->setAttribute(Qt::WA_DeleteOnClose);
        QPointer<QWidget> guard(login);
        login->show();
        QTRY_VERIFY2(!shown, "the board goes for the window");
        QCOMPARE(log.count(QStringLiteral("class board closed for the window")), 1);
        QTRY_COMPARE(log.count(QStringLiteral("class board waits for the open window")), 1);
        login->close();
        QTRY_VERIFY(!guard);
        QTRY_COMPARE_WITH_TIMEOUT(mHooks.boardDisplays, displays + 1, 5000);
        QVERIFY(board->window() && board->window()->isVisible());
        board->window()->close();
    }

    // A login ends the board for the break: the board shown goes, and one waiting for the login
    // window does not come when that window closes.
    void classBoardEndsWithALogin()
    {
        settings()->setDisplayOrvix(true);
        TMainWindow panel(FeatureServices::ofProgram());
        ClassBoardShow *board = PanelStartUp::afterPanel(panel, FeatureServices::ofProgram());
        panel.hide();
        Q_EMIT PlatMgr::instance()->timetable()->class_out();
        QPointer<QWidget> shown = board->window();
        QVERIFY(shown && shown->isVisible());
        Q_EMIT PlatMgr::instance()->login_result(0, QString());
        QTRY_VERIFY2(!shown, "the board goes with the login");

        auto *login = new QWidget;
        login->setAttribute(Qt::WA_DeleteOnClose);
        QPointer<QWidget> guard(login);
        login->show();
        LogCapture log;
        Q_EMIT PlatMgr::instance()->timetable()->class_out();
        QCOMPARE(log.count(QStringLiteral("class board waits for the open window")), 1);
        QVERIFY(board->isWaiting());
        Q_EMIT PlatMgr::instance()->login_result(0, QString());
        QVERIFY2(!board->isWaiting(), "the login ends the wait");
        login->close();
        QTRY_VERIFY(!guard);
        QCOMPARE(mHooks.boardDisplays, 1);
        QVERIFY(!board->window());
    }

    // Without the feature folders' hooks the panel still starts and says what it goes without.
    void withoutHooks()
    {
        FeatureRegistry::instance()->provide<TeamScoreBoard>(nullptr);
        FeatureRegistry::instance()->provide<ClassBoard>(nullptr);
        LogCapture log;
        TMainWindow panel(FeatureServices::ofProgram());
        ClassBoardShow *board = PanelStartUp::afterPanel(panel, FeatureServices::ofProgram());
        panel.hide();
        Q_EMIT PlatMgr::instance()->timetable()->class_out();
        QVERIFY(log.contains(QStringLiteral("team scores not available")));
        QVERIFY(log.contains(QStringLiteral("class board not available")));
        QVERIFY(!board->fetcher());
        QVERIFY(!board->window());
    }

    // A new version: the question, and on yes the progress window wired to the panel's updater.
    void newVersion()
    {
        TMainWindow panel(FeatureServices::ofProgram());
        PanelStartUp::afterPanel(panel, FeatureServices::ofProgram());
        Q_EMIT panel.updater()->new_version(QStringLiteral("6.2.0"), QStringLiteral("修复若干问题"));
        QWidget *tip = nullptr;
        QTRY_VERIFY((tip = [] {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (w->objectName() == QLatin1String("UpdateTipWindow") && w->isVisible())
                    return w;
            return static_cast<QWidget *>(nullptr);
        }()));
        QVERIFY(tip->findChild<QLabel *>(QStringLiteral("label"))->text().contains(QStringLiteral("6.2.0")));
        tip->findChild<QPushButton *>(QStringLiteral("btnConfirm"))->click();
        QWidget *progress = nullptr;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String("UpdateWindow") && w->isVisible())
                progress = w;
        QVERIFY(progress);
        // Nothing was announced to this updater: its download fails at once, and the window says so.
        QCOMPARE(progress->findChild<QLabel *>(QStringLiteral("label"))->text(),
                 QStringLiteral("下载升级文件失败"));
        Q_EMIT panel.updater()->download_progress(42);
        QCOMPARE(progress->findChild<QProgressBar *>(QStringLiteral("progressBar"))->value(), 42);
        progress->close();
        QTRY_COMPARE(panel.updater()->state(), int(Updater::Idle));
    }

    // Only-badge mode: the badge button at its remembered place, the handle not raised through the
    // window system, and the panel still slides in once.
    void onlyBadgeAtStart_data()
    {
        QTest::addColumn<bool>("onlyBadge");
        QTest::newRow("only badge") << true;
        QTest::newRow("all features") << false;
    }
    void onlyBadgeAtStart()
    {
        QFETCH(bool, onlyBadge);
        settings()->setOnlyBadge(onlyBadge);
        LogCapture log;
        TMainWindow panel(FeatureServices::ofProgram());
        FloatActionButton *button = panel.badgeFloatButton();
        QCOMPARE(button->isVisible(), onlyBadge);
        QCOMPARE(button->pos(), QPoint(screenW() - s(200), screenH() - s(400)));
        const QString handleShown = QStringLiteral("window control: show %1 without activating (no X server)")
                                        .arg(panel.floatWindow()->winId(), 0, 16);
        QCOMPARE(log.contains(handleShown), !onlyBadge);
        QVERIFY(panel.isVisible());
        QTRY_COMPARE(panel.x(), screenW() - s(100));
        settings()->setOnlyBadge(!onlyBadge);
        QCOMPARE(button->isVisible(), !onlyBadge);
    }

    // A new data directory restarts the program on it, unless the new one cannot be started.
    void restart_data()
    {
        QTest::addColumn<bool>("starts");
        QTest::addColumn<int>("quits");
        QTest::newRow("started") << true << 1;
        QTest::newRow("start failed") << false << 0;
    }
    void restart()
    {
        QFETCH(bool, starts);
        QFETCH(int, quits);
        QString program;
        QStringList arguments;
        int quitCount = 0;
        TMainWindow panel(FeatureServices::ofProgram());
        panel.setRestartCommandLine(
            std::make_unique<RecordingRestart>(starts, &program, &arguments, &quitCount));
        LogCapture log;
        panel.onDataDirChanged();
        QVERIFY(log.contains(QStringLiteral("restart Server")));
        QCOMPARE(program, QCoreApplication::applicationFilePath());
        QCOMPARE(arguments, QStringList{QStringLiteral("-r")});
        QCOMPARE(quitCount, quits);
    }
};

QTEST_MAIN(TestTMainWindow)
#include "tst_tmainwindow.moc"
