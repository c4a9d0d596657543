// The badge history without a window, against the fake platform: what each step asks, what the
// flow tells its window, and how the rows change with the platform's answers and failures.
#include "badgewindowkit.h"

#include "cloud/badgehistoryapi.h"
#include "cloud/platmgr.h"
#include "ownservices.h"
#include "rewards/badgedetailflow.h"
#include "sampleschool.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <memory>

using namespace windowkit;

namespace {

QList<int> ids(const BadgeDetailFlow &flow)
{
    QList<int> out;
    for (const BadgeDetail *d : flow.rows())
        out << d->id;
    return out;
}

// Points, remark, status and operations of every row, to tell that nothing changed.
QStringList snapshot(const BadgeDetailFlow &flow)
{
    return ::snapshot(flow.rows());
}

// What the flow told its window, in order: "asking", "settled <code> <failure>", "replaced",
// "updated", "unchecked", "last", "batch <0|1>".
class Told
{
public:
    explicit Told(BadgeDetailFlow &flow)
    {
        QObject::connect(&flow, &BadgeDetailFlow::asking, &mContext,
                         [this] { lines << QStringLiteral("asking"); });
        QObject::connect(&flow, &BadgeDetailFlow::settled, &mContext,
                         [this](int code, const QString &failure) {
                             lines << QStringLiteral("settled %1 %2").arg(code).arg(failure).trimmed();
                         });
        QObject::connect(&flow, &BadgeDetailFlow::rows_replaced, &mContext,
                         [this] { lines << QStringLiteral("replaced"); });
        QObject::connect(&flow, &BadgeDetailFlow::rows_updated, &mContext,
                         [this] { lines << QStringLiteral("updated"); });
        QObject::connect(&flow, &BadgeDetailFlow::checks_cleared, &mContext,
                         [this] { lines << QStringLiteral("unchecked"); });
        QObject::connect(&flow, &BadgeDetailFlow::last_page, &mContext,
                         [this] { lines << QStringLiteral("last"); });
        QObject::connect(&flow, &BadgeDetailFlow::batch_shown, &mContext,
                         [this](bool shown) { lines << QStringLiteral("batch %1").arg(int(shown)); });
    }
    // Waits for the answer to what was asked; the lines told up to it.
    QStringList answer()
    {
        // Without an answer the lines so far are compared, and the comparison says what is missing.
        if (!QTest::qWaitFor([this] { return std::any_of(lines.cbegin(), lines.cend(), isSettled); }, 15000))
            qWarning("no answer within 15 s");
        return take();
    }
    QStringList take()
    {
        const QStringList out = lines;
        lines.clear();
        return out;
    }
    QStringList lines;

private:
    static bool isSettled(const QString &line) { return line.startsWith(QLatin1String("settled")); }
    QObject mContext;
};

} // namespace

class TestBadgeDetailFlow : public QObject
{
    Q_OBJECT
    std::unique_ptr<BadgeFixture> mFix;

    FakePlatform &platform() { return mFix->platform; }

    // A flow with the teacher's whole list (9003 merged, 9002, 9001) taken.
    std::unique_ptr<BadgeDetailFlow> open()
    {
        auto flow = std::make_unique<BadgeDetailFlow>(FeatureServices::ofProgram());
        Told told(*flow);
        flow->ask(BadgeDetailFlow::AllKind, -1);
        told.answer();
        return flow;
    }

private Q_SLOTS:
    void initTestCase()
    {
        mFix = std::make_unique<BadgeFixture>();
        QVERIFY(mFix->login());
        QVERIFY(mFix->loadStandardBadges());
    }
    void init()
    {
        ClassContext::instance()->classId = QStringLiteral("101");
        platform().clearFaults();
        platform().clearRequests();
    }
    void cleanupTestCase() { mFix.reset(); }

    void firstPage()
    {
        BadgeDetailFlow flow(FeatureServices::ofProgram());
        Told told(flow);
        flow.ask(BadgeDetailFlow::AllKind, -1);
        QCOMPARE(told.take(), QStringList{"asking"});
        QCOMPARE(told.answer(), (QStringList{"settled 0", "replaced", "last"}));
        QCOMPARE(ids(flow), (QList<int>{9003, 9002, 9001}));
        QCOMPARE(platform().count(FakePlatform::Platform, kDetailPath), 1);

        // A page some other part of the program asks for is not the list's.
        PlatMgr::instance()->badgeHistory()->get_badge_detail_list(0, -1);
        QTRY_COMPARE_WITH_TIMEOUT(platform().count(FakePlatform::Platform, kDetailPath), 2, 15000);
        QTest::qWait(300);
        QCOMPARE(told.take(), QStringList());
        QCOMPARE(flow.rows().size(), 3);
    }

    // Given services of its own, the flow asks through them alone: the class of its own context
    // goes with the request, not the class the program has in use, and its client is the one
    // that logged in.
    void ownServices()
    {
        QTemporaryDir data;
        OwnServices own(data.path(), platform().baseUrl());
        own.platform().setReplyTimeout(std::chrono::seconds(10));
        QVERIFY(logInSampleTeacher(&own.platform()));
        own.classContext().classId = QStringLiteral("102");

        BadgeDetailFlow flow(own.bundle());
        Told told(flow);
        flow.ask(BadgeDetailFlow::AllKind, -1);
        QCOMPARE(told.answer(), (QStringList{"asking", "settled 0", "replaced", "last"}));
        QCOMPARE(ids(flow), (QList<int>{9003, 9002, 9001}));
        QCOMPARE(platform().last(FakePlatform::Platform, kDetailPath).value(QStringLiteral("groupId")),
                 QStringLiteral("102"));
    }

    void kinds_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("sent");
        QTest::addColumn<int>("firstId");
        QTest::newRow("代理人颁发") << int(BadgeDetailFlow::AgentKind) << kDetailPath << "issueByAgent=1"
                                    << 9003;
        QTest::newRow("本人颁发") << int(BadgeDetailFlow::OwnKind) << kDetailPath << "issueByAgent=2" << 9003;
        QTest::newRow("家长颁发已审核")
            << int(BadgeDetailFlow::ParentAuditedKind) << kParentPath << "status=0,4" << 9203;
        QTest::newRow("家长颁发待审核")
            << int(BadgeDetailFlow::ParentWaitingKind) << kParentPath << "status=3" << 9203;
    }
    void kinds()
    {
        QFETCH(int, kind);
        QFETCH(QString, path);
        QFETCH(QString, sent);
        QFETCH(int, firstId);
        auto flow = open();
        platform().clearRequests();
        QVERIFY(!flow->showKind(BadgeDetailFlow::AllKind));
        QVERIFY(!flow->showKind(BadgeDetailFlow::KindCount));

        Told told(*flow);
        QVERIFY(flow->showKind(kind));
        QCOMPARE(flow->kind(), kind);
        QCOMPARE(told.take(), (QStringList{"replaced", "asking"}));
        QVERIFY(flow->rows().isEmpty());
        QCOMPARE(told.answer(), (QStringList{"settled 0", "replaced", "last"}));
        QCOMPARE(platform().requests().size(), 1);
        const FakePlatform::Request r = platform().last(FakePlatform::Platform, path);
        const QString name = sent.section(QLatin1Char('='), 0, 0);
        QCOMPARE(r.values(name).join(QLatin1Char(',')), sent.section(QLatin1Char('='), 1));
        QCOMPARE(flow->rows().first()->id, firstId);

        // The next page continues from the last row.
        QVERIFY(flow->nextPage());
        told.answer();
        QCOMPARE(platform().last(FakePlatform::Platform, path).value(QStringLiteral("flagId")),
                 QString::number(flow->rows().at(2)->id));
    }

    // A batch opened, changed through its check marks, and left: the merged row stands for what
    // is left of it.
    void batch()
    {
        auto flow = open();
        BadgeDetail *merged = flow->rows().first();
        Told told(*flow);
        QCOMPARE(flow->operate(0, BadgeDetail::Details), BadgeDetailFlow::Waiting);
        QCOMPARE(told.answer(), (QStringList{"asking", "settled 0", "replaced", "last", "batch 1"}));
        QCOMPARE(flow->batchRow(), merged);
        QCOMPARE(ids(*flow), (QList<int>{9101, 9102, 9103}));

        flow->rows().at(0)->selected = true;
        flow->rows().at(2)->selected = true;
        flow->applyToChecked();
        QVERIFY(flow->modify(4, QStringLiteral("全组表扬")));
        QCOMPARE(told.answer(), (QStringList{"asking", "settled 0", "unchecked"}));
        QCOMPARE(
            platform().last(FakePlatform::Platform, kAuditPath).values(QStringLiteral("issueId")).join(','),
            QStringLiteral("9101,9103"));
        QCOMPARE(flow->rows().at(0)->bonuspoint, 4);
        QCOMPARE(flow->rows().at(1)->bonuspoint, 2);
        QCOMPARE(merged->bonuspoint, 4);
        QCOMPARE(merged->remark, QStringLiteral("全组表扬"));
        QVERIFY(flow->modified());

        // The window clears the marks on "unchecked"; here the flow's rows are marked again.
        flow->rows().at(0)->selected = true;
        flow->rows().at(1)->selected = false;
        flow->rows().at(2)->selected = true;
        flow->applyToChecked();
        QVERIFY(flow->undo());
        QCOMPARE(told.answer(), (QStringList{"asking", "settled 0", "updated", "unchecked"}));
        QCOMPARE(ids(*flow), QList<int>{9102});
        QCOMPARE(merged->bonuspoint, 2);

        QVERIFY(flow->leaveBatch());
        QCOMPARE(told.take(), (QStringList{"batch 0", "replaced"}));
        QVERIFY(!flow->isBatchView());
        QCOMPARE(ids(*flow), (QList<int>{9102, 9002, 9001}));
        QCOMPARE(merged->mergedCount, 1);
        QVERIFY(!flow->leaveBatch());
    }

    // A failure is shown and changes nothing: rows, the batch view, what leaving asks for.
    void failures_data()
    {
        QTest::addColumn<int>("operation");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("failure");
        QTest::newRow("batch") << int(BadgeDetail::Details) << kBatchPath << "获取详情失败";
        QTest::newRow("modify") << int(BadgeDetail::Modify) << kAuditPath << "修改小红花失败";
        QTest::newRow("undo") << int(BadgeDetail::Undo) << kUndoPath << "撤销失败";
        QTest::newRow("approve") << int(BadgeDetail::Approve) << kParentAuditPath << "审核失败";
    }
    void failures()
    {
        QFETCH(int, operation);
        QFETCH(QString, path);
        QFETCH(QString, failure);
        auto flow = open();
        if (operation == BadgeDetail::Approve) {
            flow->showKind(BadgeDetailFlow::ParentWaitingKind);
            Told(*flow).answer();
        }
        const QStringList before = snapshot(*flow);
        platform().setCode(FakePlatform::Platform, path, 1, QStringLiteral("服务器忙"));
        Told told(*flow);
        const BadgeDetailFlow::Step step = flow->operate(1, operation);
        if (step == BadgeDetailFlow::AskModify)
            QVERIFY(flow->modify(5, QStringLiteral("不会保存")));
        else if (step == BadgeDetailFlow::AskUndo)
            QVERIFY(flow->undo());
        else
            QCOMPARE(step, BadgeDetailFlow::Waiting);
        QCOMPARE(told.answer(), (QStringList{"asking", QStringLiteral("settled 1 ") + failure}));
        QTest::qWait(100);
        QCOMPARE(told.take(), QStringList());
        QCOMPARE(snapshot(*flow), before);
        QVERIFY(!flow->isBatchView());
        QVERIFY(!flow->modified());

        // Nothing was changed: leaving asks for nothing.
        platform().clearRequests();
        flow->leave();
        QTest::qWait(300);
        QCOMPARE(platform().requests().size(), 0);
    }

    // Approve or reject a parent's award: the row takes the new status and offers nothing more.
    void parentAudit_data()
    {
        QTest::addColumn<int>("operation");
        QTest::addColumn<QString>("sentStatus");
        QTest::addColumn<int>("status");
        QTest::newRow("approve") << int(BadgeDetail::Approve) << "0" << int(BadgeDetail::Approved);
        QTest::newRow("reject") << int(BadgeDetail::Reject) << "4" << int(BadgeDetail::Rejected);
    }
    void parentAudit()
    {
        QFETCH(int, operation);
        QFETCH(QString, sentStatus);
        QFETCH(int, status);
        auto flow = open();
        flow->showKind(BadgeDetailFlow::ParentWaitingKind);
        Told told(*flow);
        told.answer();
        QCOMPARE(flow->operate(0, operation), BadgeDetailFlow::Waiting);
        QCOMPARE(told.answer(), (QStringList{"asking", "settled 0", "updated"}));
        const FakePlatform::Request r = platform().last(FakePlatform::Platform, kParentAuditPath);
        QCOMPARE(r.value(QStringLiteral("issueId")), QStringLiteral("9203"));
        QCOMPARE(r.value(QStringLiteral("status")), sentStatus);
        QCOMPARE(flow->rows().first()->status, status);
        QCOMPARE(flow->rows().first()->operations,
                 (std::array<int, 3>{
                     {BadgeDetail::NoOperation, BadgeDetail::NoOperation, BadgeDetail::NoOperation}}));
        QVERIFY(flow->modified());

        // Leaving after a change asks for the counts, the team points and the badge limits.
        platform().clearRequests();
        flow->leave();
        QTRY_COMPARE_WITH_TIMEOUT(platform().requests().size(), 3, 15000);
        QCOMPARE(platform().count(FakePlatform::Platform, QStringLiteral("/student/badgecount.htm")), 1);
        QCOMPARE(platform().count(FakePlatform::Platform,
                                  QStringLiteral("/class/student/team/bonuspointlist.htm")),
                 1);
        QCOMPARE(platform().count(FakePlatform::Platform, QStringLiteral("/badgeissue/limit.htm")), 1);
    }

    // A merged row is modified and undone as its batch; the operations that need no request
    // only pick the row.
    void mergedRow()
    {
        auto flow = open();
        platform().clearRequests();
        Told told(*flow);
        QCOMPARE(flow->operate(0, BadgeDetail::Modify), BadgeDetailFlow::AskModify);
        QCOMPARE(flow->operate(0, BadgeDetail::Undo), BadgeDetailFlow::AskUndo);
        QCOMPARE(flow->operate(0, BadgeDetail::NoOperation), BadgeDetailFlow::NoStep);
        QCOMPARE(flow->operate(7, BadgeDetail::Details), BadgeDetailFlow::NoStep);
        QCOMPARE(told.take(), QStringList());
        QCOMPARE(platform().requests().size(), 0);

        flow->operate(0, BadgeDetail::Undo);
        QVERIFY(flow->undo());
        QCOMPARE(told.answer(), (QStringList{"asking", "settled 0", "updated"}));
        QCOMPARE(platform().last(FakePlatform::Platform, kUndoPath).value(QStringLiteral("batchNumber")),
                 QStringLiteral("B20240315101200"));
        QCOMPARE(ids(*flow), (QList<int>{9002, 9001}));
    }
};

QTEST_MAIN(TestBadgeDetailFlow)
#include "tst_badgedetailflow.moc"
