// Needs a real X server (run under xvfb-run): the team row and the member picker as the window
// system shows them, kept as build artefacts.
#include "foundation/scale.h"
#include "roster/groupitem.h"
#include "roster/groupselector.h"
#include "roster/studentitem.h"
#include "roster/teammemberselector.h"
#include "rostercloud.h"
#include "screenshots.h"
#include "teamfixture.h"
#include "testwaits.h"

#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QtTest>

#include <memory>

class TestGroupSelectorX11 : public QObject
{
    Q_OBJECT
    std::unique_ptr<RosterCloud> mCloud;

    // Seven teams of the sample class: sizes 8, 3, 6 (one gone), 2 (both gone), 5, 7 and 4.
    static QByteArray sevenTeams()
    {
        const QStringList names = {"第一组", "第二组", "第三组", "第四组", "第五组", "第六组", "第七组"};
        const QList<QList<int>> members = {
            {101001, 101002, 101003, 101004, 101005, 101006, 101007, 101008},
            {101009, 101010, 101011},
            {101012, 101013, 999001, 101014, 101015, 101016},
            {999002, 999003},
            {101017, 101018, 101019, 101020, 101021},
            {101022, 101023, 101024, 101025, 101026, 101027, 101028},
            {101029, 101030, 101031, 101032},
        };
        const QList<Student> roster = StudentData::instance()->students;
        QJsonArray teams;
        for (int t = 0; t < names.size(); ++t) {
            QJsonArray list;
            for (int sid : members.at(t)) {
                QString name = QStringLiteral("转学生");
                for (const Student &s : roster) {
                    if (s.sid == sid)
                        name = s.empName;
                }
                list.append(QJsonObject{{"sid", sid}, {"studentName", name}, {"role", 0}});
            }
            teams.append(QJsonObject{{"id", 401 + t}, {"name", names.at(t)}, {"member", list}});
        }
        return QJsonDocument(QJsonObject{{"code", 0}, {"msg", ""}, {"datas", teams}}).toJson();
    }

private Q_SLOTS:
    void initTestCase()
    {
        Q_INIT_RESOURCE(answer);
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
        mCloud = std::make_unique<RosterCloud>();
        // Sizes follow the screen the test runs on, as in the program.
        initScaleRates();
        QVERIFY(mCloud->login(false));
        QVERIFY(TeamFixture::loadTeams(mCloud->platform(), sevenTeams()));
        QCOMPARE(TeamFixture::loadPoints(mCloud->platform(),
                                         R"json({"code":0,"msg":"","datas":[{"groupId":101,"day":"2026-12-14",
                 "lesson":3,"teams":[{"id":401,"name":"第一组","bonusPoint":12},{"id":403,"name":"第三组",
                 "bonusPoint":-3},{"id":406,"name":"第六组","bonusPoint":128}]}]})json"),
                 0);
    }

    // The row in multiple selection with two cards checked, then the picker of the third team
    // with one member unchecked, over the same content.
    void screenshots()
    {
        QWidget window;
        window.setStyleSheet(QStringLiteral("background-color: #f5f5f5;"));
        window.setGeometry(0, 0, scaledInt(1360), scaledInt(680));
        auto *selector = new GroupSelector(FeatureServices::ofProgram(), &window);
        selector->setGeometry(window.rect());
        selector->setMultiSelectMode(true);
        selector->onTeamMapped(0);
        selector->onTeamMapped(2);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window, kWindowWaitMs));
        QTest::qWait(300);
        const QImage row = Screenshots::shootFromOrigin(&window, QStringLiteral("grouprow"));
        QVERIFY(!row.isNull());
        // The first card's green border is on screen where the card stands.
        GroupItem *first = selector->items().first();
        const QPoint edge = first->mapTo(&window, QPoint(first->width() / 2, 0));
        bool green = false;
        for (int dy = 0; dy < 3 && !green; ++dy)
            green = row.pixelColor(edge + QPoint(0, dy)) == QColor(0x00, 0xBA, 0x7C);
        QVERIFY(green);

        selector->setMultiSelectMode(false);
        QTest::mouseClick(selector->items().at(2), Qt::LeftButton);
        auto *picker = window.findChild<TeamMemberSelector *>();
        QVERIFY(picker);
        QTest::mouseClick(picker->items().at(1), Qt::LeftButton);
        QTest::qWait(500);
        const QImage shot = Screenshots::shootFromOrigin(&window, QStringLiteral("teammemberselector"));
        QVERIFY(!shot.isNull());
        // The disabled-looking grey never shows on the button while members are chosen.
        auto *issue = picker->findChild<QPushButton *>(QStringLiteral("btnBadgeIssue"));
        QCOMPARE(issue->text(), QStringLiteral("多人颁发小红花(4)"));
        const QPoint centre = issue->mapTo(&window, QPoint(issue->width() / 4, issue->height() / 2));
        QCOMPARE(shot.pixelColor(centre), QColor(0x00, 0xBA, 0x7C));
    }
};

QTEST_MAIN(TestGroupSelectorX11)
#include "tst_groupselector_x11.moc"
