// The panel's checks of class and station against the fake platform and a fake station on
// loopback: which station this is and which class the cloud gave it, the school-year question
// after a login, the offer to move the station to the teacher's class after a login or a class
// choice, and the result of that move.
#include "panelrig.h"

#include "cloud/classdataapi.h"
#include "cloud/platmgr.h"

#include "fakestation.h"
#include "foundation/ilabel.h"
#include "foundation/scale.h"
#include "platform/bluetoothstack.h"
#include "sampleschool.h"
#include "scriptedbluetoothstack.h"
#include "shell/featureregistry.h"
#include "shell/loginwindow.h"
#include "shell/panelfeatures.h"
#include "shell/panelstartup.h"
#include "shell/pcclass.h"
#include "shell/stationassignment.h"
#include "shell/tmainwindow.h"
#include "shell/tstatuswindow.h"
#include "station/r2208comunicator.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSettings>
#include <QtTest>

using namespace std::chrono_literals;

namespace {

const char kStationAddr[] = "00:11:22:33:44:88";

const QString kSchoolYearText =
    QStringLiteral("新学年到了，当前班级(%1)不在您的管理范围内，\n是否需要重新设置当前班级？");

QMessageBox *openQuestion()
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (auto *box = qobject_cast<QMessageBox *>(w); box && box->isVisible())
            return box;
    }
    return nullptr;
}

} // namespace

// A class board that only records the classes whose content it is asked to fetch.
struct FetcherRecorder : ClassBoard
{
    explicit FetcherRecorder(QStringList *starts) : starts(starts) {}
    QObject *createFetcher(FeaturePanel &panel) override { return new QObject(panel.widget()); }
    void startFetcher(const QString &groupId) override { *starts << groupId; }
    QWidget *display(const FeatureServices &) override { return nullptr; }
    bool hasTeacherCards() const override { return false; }
    QStringList *starts;
};

class TestClassConsistency : public QObject, public PanelRig
{
    Q_OBJECT
    QStringList mFetcherStarts;

    bool logIn()
    {
        if (!logInSampleTeacher(PlatMgr::instance(), 20000))
            return false;
        // The teacher's classes, as the class choice of a login loads them.
        QSignalSpy groups(PlatMgr::instance()->classes(), &ClassDataApi::get_group_list_result);
        PlatMgr::instance()->classes()->get_group_list(9);
        return groups.wait(20000) && groups.last().at(0).toInt() == 0;
    }
    QList<FakePlatform::Request> requestsTo(FakePlatform::Base base, const QString &path) const
    {
        QList<FakePlatform::Request> out;
        for (const FakePlatform::Request &r : mTest->platform.requests()) {
            if (r.base == base && r.path == path)
                out << r;
        }
        return out;
    }
    // The panel knows the station as terminal `terminal` of the class `groupId`.
    void knowStation(TMainWindow &panel, const QString &terminal, int groupId, const QString &name)
    {
        QSignalSpy reply(PlatMgr::instance()->classes(), &ClassDataApi::get_terminal_groupid_result);
        panel.stationAssignment()->onTerminalInfo(QStringLiteral("id=") + terminal);
        QVERIFY(reply.wait(20000));
        panel.stationAssignment()->onGetTerminalGroupId(0, name, groupId);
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
        setScaleRates(96, 1920);
        settings()->setScreenSize(1920, 1080);
        R2208Comunicator::instance()->setDeviceType(QStringLiteral("bluetooth"));
        setStationAddress(QString::fromLatin1(kStationAddr));
        TMainWindow::setHideDelay(1h);
        TMainWindow::setConnectDelay(1h);
        mFetcherStarts.clear();
        FeatureRegistry::instance()->provide<ClassBoard>(std::make_unique<FetcherRecorder>(&mFetcherStarts));
        R2208Comunicator::instance()->setStationBtName(QString());
    }

    void cleanup()
    {
        disconnectStation();
        FeatureRegistry::instance()->provide<ClassBoard>(nullptr);
        ShellClock::setSource([] { return LoginTest::now().date(); });
        mStation->setTerminalInfo(FakeStation::defaultTerminalInfo());
    }

    void cleanupTestCase() { endSession(); }

    // On connection the station tells who it is, and the cloud which class it serves. Later
    // information replaces the terminal and the Bluetooth name; a failed or empty group answer
    // keeps the class known before, and information without an id asks nothing.
    void stationIdentity()
    {
        TMainWindow panel(FeatureServices::ofProgram());
        StationAssignment *station = panel.stationAssignment();
        R2208Comunicator::instance()->connectDevice(QString::fromLatin1(kStationAddr));
        QTRY_COMPARE_WITH_TIMEOUT(station->groupId(), 101, 20000);
        QCOMPARE(station->className(), QStringLiteral("三年级一班"));
        QCOMPARE(station->terminalId(), QStringLiteral("R2208-0001"));
        QCOMPARE(R2208Comunicator::instance()->stationBtName(), QStringLiteral("R2208"));

        mTest->platform.clearRequests();
        QSignalSpy reply(PlatMgr::instance()->classes(), &ClassDataApi::get_terminal_groupid_result);
        station->onTerminalInfo(QStringLiteral("id=T1&bt_name=BS-1"));
        QCOMPARE(R2208Comunicator::instance()->stationBtName(), QStringLiteral("BS-1"));
        QCOMPARE(station->terminalId(), QStringLiteral("T1"));
        QVERIFY(reply.wait(20000));
        const auto asked = requestsTo(FakePlatform::CmdClient, QStringLiteral("/getgroup.htm"));
        QCOMPARE(asked.size(), 1);
        QCOMPARE(asked.first().value(QStringLiteral("terminalId")), QStringLiteral("T1"));
        // T1 belongs to no class.
        QCOMPARE(station->groupId(), 101);

        mTest->platform.setCode(FakePlatform::CmdClient, QStringLiteral("/getgroup.htm"), 1005,
                                QStringLiteral("终端不存在"));
        station->onTerminalInfo(QStringLiteral("id=R2208-0001&bt_name=BS-2"));
        QVERIFY(reply.wait(20000));
        QCOMPARE(station->groupId(), 101);
        QCOMPARE(station->className(), QStringLiteral("三年级一班"));

        mTest->platform.clearRequests();
        station->onTerminalInfo(QStringLiteral("bt_name=BS-3"));
        QCOMPARE(R2208Comunicator::instance()->stationBtName(), QStringLiteral("BS-3"));
        QVERIFY(station->terminalId().isEmpty());
        QTest::qWait(200);
        QVERIFY(requestsTo(FakePlatform::CmdClient, QStringLiteral("/getgroup.htm")).isEmpty());
    }

    // Around 1 September (17 days either side) a configured class that is not the teacher's
    // asks whether to choose the class again.
    void schoolYear_data()
    {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QString>("groupId");
        QTest::addColumn<bool>("asked");
        const QString mine = QStringLiteral("101");
        const QString other = QStringLiteral("103");
        QTest::newRow("14 August") << QDate(2024, 8, 14) << other << false;
        QTest::newRow("15 August") << QDate(2024, 8, 15) << other << true;
        QTest::newRow("18 September") << QDate(2024, 9, 18) << other << true;
        QTest::newRow("19 September") << QDate(2024, 9, 19) << other << false;
        QTest::newRow("the teacher's class") << QDate(2024, 9, 1) << mine << false;
        QTest::newRow("no class") << QDate(2024, 9, 1) << QString() << false;
        QTest::newRow("class 0") << QDate(2024, 9, 1) << QStringLiteral("0") << false;
    }
    void schoolYear()
    {
        QFETCH(QDate, today);
        QFETCH(QString, groupId);
        QFETCH(bool, asked);
        ShellClock::setSource([today] { return today; });
        QVERIFY(logIn());
        PcClass(*settings()).set(QStringLiteral("三年级三班"), groupId, PcClass::AtThePc);
        TMainWindow panel(FeatureServices::ofProgram());
        MessageBoxWatcher boxes;
        panel.onUserLogin();
        if (!asked) {
            QCOMPARE(boxes.count(), 0);
            return;
        }
        QCOMPARE(boxes.count(), 1);
        const SeenMessageBox box = boxes.last();
        QCOMPARE(box.title, QStringLiteral("提示"));
        QCOMPARE(box.message, kSchoolYearText.arg(QStringLiteral("三年级三班")));
        QCOMPARE(box.icon, QMessageBox::Information);
        QCOMPARE(box.buttons, QMessageBox::StandardButtons(QMessageBox::Yes | QMessageBox::No));
        QVERIFY(box.modal);
        QCOMPARE(box.answer, QMessageBox::No);
    }

    // Yes opens the class choice of the login window over the session in use; the class chosen
    // there is the PC's class: stored (install_info.conf too), shown, followed by the board, and
    // the next login asks nothing.
    void schoolYearChoiceIsKept()
    {
        ShellClock::setSource([] { return QDate(2024, 9, 2); });
        QVERIFY(logIn());
        PcClass(*settings()).set(QStringLiteral("三年级三班"), QStringLiteral("103"), PcClass::AtThePc);
        TMainWindow panel(FeatureServices::ofProgram());
        PanelStartUp::afterPanel(panel, FeatureServices::ofProgram());
        MessageBoxWatcher boxes;
        boxes.answerNext(QMessageBox::Yes);
        panel.onUserLogin();
        QPointer<LoginWindow> choice;
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (auto *login = qobject_cast<LoginWindow *>(w); login && login->isVisible())
                choice = login;
        }
        QVERIFY(choice);
        QCOMPARE(choice->windowModality(), Qt::WindowModal);
        auto *classes = choice->findChild<QComboBox *>(QStringLiteral("classBox"));
        QTRY_VERIFY_WITH_TIMEOUT(classes->count() > 1, 20000);
        classes->setCurrentIndex(1);
        const QString chosen = classes->currentText();
        QTest::mouseClick(choice->findChild<QPushButton *>(QStringLiteral("btnConfirm")), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!choice, 20000);

        const QString groupId = settings()->groupId();
        QVERIFY(!groupId.isEmpty() && groupId != QStringLiteral("103"));
        QCOMPARE(settings()->className(), chosen);
        const QSettings install(settings()->installInfoFile(), QSettings::IniFormat);
        QCOMPARE(install.value(QStringLiteral("install/groupId")).toString(), groupId);
        QCOMPARE(install.value(QStringLiteral("install/name")).toString(), chosen);
        QCOMPARE(mFetcherStarts.last(), groupId);
        QCOMPARE(panel.statusWindow()->findChild<ILabel *>(QStringLiteral("className"))->text(), chosen);
        // The next login: the class is the teacher's, nothing is asked.
        panel.onUserLogin();
        QCOMPARE(boxes.count(), 1);
    }

    // The question comes at most three times per teacher, year and class.
    void schoolYearThreeTimes()
    {
        ShellClock::setSource([] { return QDate(2024, 9, 2); });
        QVERIFY(logIn());
        PcClass(*settings()).set(QStringLiteral("三年级三班"), QStringLiteral("103"), PcClass::AtThePc);
        TMainWindow panel(FeatureServices::ofProgram());
        PanelStartUp::afterPanel(panel, FeatureServices::ofProgram());
        MessageBoxWatcher boxes;
        panel.onUserLogin();

        // The class stays outside the teacher's list: twice more, then no more.
        panel.onUserLogin();
        panel.onUserLogin();
        panel.onUserLogin();
        QCOMPARE(boxes.count(), 3);
        // Another year counts afresh.
        ShellClock::setSource([] { return QDate(2025, 9, 2); });
        panel.onUserLogin();
        QCOMPARE(boxes.count(), 4);
    }

    // After a login a station that serves another class offers to move; the login goes on while
    // the question waits, and Yes moves the station to the class configured when answered.
    void stationQuestionAfterLogin_data()
    {
        QTest::addColumn<int>("stationGroup");
        QTest::addColumn<QString>("configured");
        QTest::addColumn<bool>("asked");
        QTest::newRow("other class") << 102 << QStringLiteral("101") << true;
        QTest::newRow("same class") << 101 << QStringLiteral("101") << false;
        QTest::newRow("station class unknown") << 0 << QStringLiteral("101") << false;
        QTest::newRow("no class configured") << 102 << QString() << false;
    }
    void stationQuestionAfterLogin()
    {
        QFETCH(int, stationGroup);
        QFETCH(QString, configured);
        QFETCH(bool, asked);
        QVERIFY(logIn());
        PcClass(*settings()).set(QStringLiteral("三年级一班"), configured, PcClass::AtThePc);
        TMainWindow panel(FeatureServices::ofProgram());
        // T0 belongs to no class on the platform; T9 is moved by the first case.
        knowStation(panel, stationGroup ? QStringLiteral("T9") : QStringLiteral("T0"), stationGroup,
                    QStringLiteral("三年级二班"));
        MessageBoxWatcher boxes;
        boxes.setAnswering(false);
        mTest->platform.clearRequests();
        panel.onUserLogin();
        if (!asked) {
            QTest::qWait(200);
            QCOMPARE(boxes.count(), 0);
            return;
        }
        QTRY_COMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().message, QStringLiteral("当前班级(三年级一班)和数据基站配置的班级(三年级二班)"
                                                      "不一致，这将影响学生卡答题等功能的使用，\n"
                                                      "是否现在数据基站切换到(三年级一班)？"));
        QCOMPARE(boxes.last().title, QStringLiteral("提示"));
        QVERIFY(!boxes.last().modal);

        // Each line of the question on one line of the box, none broken before its end.
        QMessageBox *box = openQuestion();
        QVERIFY(box);
        auto *label = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_label"));
        QVERIFY(label);
        for (const QString &line : boxes.last().message.split(QLatin1Char('\n')))
            QVERIFY2(label->contentsRect().width() >= label->fontMetrics().horizontalAdvance(line),
                     qPrintable(line));

        // Meanwhile the teacher configures the station's class after all.
        PcClass(*settings()).set(QStringLiteral("三年级二班"), QStringLiteral("102"), PcClass::AtThePc);
        boxes.setAnswering(true);
        box->button(QMessageBox::Yes)->click();
        QVERIFY(boxes.waitForBoxes(2, 20000));
        const auto assigned = requestsTo(FakePlatform::Platform, QStringLiteral("/group/assign.htm"));
        QCOMPARE(assigned.size(), 1);
        QCOMPARE(assigned.first().value(QStringLiteral("assignGroupId")), QStringLiteral("102"));
        QCOMPARE(assigned.first().value(QStringLiteral("terminalIds")), QStringLiteral("T9"));
        QCOMPARE(boxes.last().title, QStringLiteral("提示"));
        QCOMPARE(boxes.last().message,
                 QStringLiteral("数据基站分组切换成功，需要几分钟生效，请稍后使用数据基站"));
        // The platform moves the station later; the panel learns it on the next connection.
        QCOMPARE(panel.stationAssignment()->groupId(), stationGroup);
    }

    // A change of the PC's class restarts the board fetcher, asks for the class's feature names,
    // renames the strip and, where the station serves another class and the teacher changed it
    // at the PC, offers to move the station; a refused move shows the platform's reason. The
    // class is stored before the question, which nothing waits for.
    void changeClass_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("groupId");
        QTest::addColumn<bool>("fromPhone");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("result"); // message of the result box, empty: no move
        QTest::newRow("the station's class") << QStringLiteral("三年级一班") << QStringLiteral("101") << false
                                             << int(QMessageBox::NoButton) << QString();
        QTest::newRow("other class, Yes")
            << QStringLiteral("三年级二班") << QStringLiteral("102") << false << int(QMessageBox::Yes)
            << QStringLiteral("数据基站分组切换成功，需要几分钟生效，请稍后使用数据基站");
        QTest::newRow("other class, No") << QStringLiteral("三年级二班") << QStringLiteral("102") << false
                                         << int(QMessageBox::No) << QString();
        QTest::newRow("refused") << QStringLiteral("兴趣班") << QStringLiteral("999") << false
                                 << int(QMessageBox::Yes)
                                 << QStringLiteral("数据基站分组切换失败(班级不存在)");
        QTest::newRow("other class from the phone") << QStringLiteral("三年级二班") << QStringLiteral("102")
                                                    << true << int(QMessageBox::NoButton) << QString();
    }
    void changeClass()
    {
        QFETCH(QString, name);
        QFETCH(QString, groupId);
        QFETCH(bool, fromPhone);
        QFETCH(int, answer);
        QFETCH(QString, result);
        QVERIFY(logIn());
        TMainWindow panel(FeatureServices::ofProgram());
        PanelStartUp::afterPanel(panel, FeatureServices::ofProgram());
        knowStation(panel, QStringLiteral("T8"), 101, QStringLiteral("三年级一班"));
        mFetcherStarts.clear();
        mTest->platform.clearRequests();
        MessageBoxWatcher boxes;
        boxes.setAnswering(false);
        FeatureServices::ofProgram().pcClass.set(name, groupId, fromPhone ? PcClass::FromPhone : PcClass::AtThePc);
        // Stored before anything shows it or asks about it: a program ended now keeps it.
        QCOMPARE(QSettings(settings()->installInfoFile(), QSettings::IniFormat)
                     .value(QStringLiteral("install/groupId"))
                     .toString(),
                 groupId);
        QMessageBox *question = openQuestion();
        QCOMPARE(bool(question), answer != QMessageBox::NoButton);
        if (question)
            question->button(QMessageBox::StandardButton(answer))->click();
        boxes.setAnswering(true);

        QCOMPARE(mFetcherStarts, QStringList{groupId});
        QCOMPARE(panel.statusWindow()->findChild<ILabel *>(QStringLiteral("className"))->text(), name);
        QTRY_COMPARE(requestsTo(FakePlatform::CmdClient, QStringLiteral("/app/menu.htm")).size(), 1);
        QCOMPARE(requestsTo(FakePlatform::CmdClient, QStringLiteral("/app/menu.htm"))
                     .first()
                     .value(QStringLiteral("groupId")),
                 groupId);
        if (answer == QMessageBox::NoButton) {
            QCOMPARE(boxes.count(), 0);
            return;
        }
        QCOMPARE(boxes.boxes().first().message,
                 QStringLiteral("班级已切换成功！\n数据基站配置的班级为：三年级一班，与您设置的班级不一致，这"
                                "将影响学生卡答题等功能的使用，\n"
                                "是否现在将数据基站也切换到(%1)？")
                     .arg(name));
        if (result.isEmpty()) {
            QCOMPARE(boxes.count(), 1);
            QVERIFY(requestsTo(FakePlatform::Platform, QStringLiteral("/group/assign.htm")).isEmpty());
            return;
        }
        QVERIFY(boxes.waitForBoxes(2, 20000));
        QCOMPARE(boxes.last().message, result);
        QCOMPARE(boxes.last().title,
                 result.contains(QStringLiteral("失败")) ? QStringLiteral("警告") : QStringLiteral("提示"));
        const auto assigned = requestsTo(FakePlatform::Platform, QStringLiteral("/group/assign.htm"));
        QCOMPARE(assigned.size(), 1);
        QCOMPARE(assigned.first().value(QStringLiteral("assignGroupId")), groupId);
        QCOMPARE(assigned.first().value(QStringLiteral("terminalIds")), QStringLiteral("T8"));
    }
};

QTEST_MAIN(TestClassConsistency)
#include "tst_classconsistency.moc"
