// The notice strip of awards made on the phone: notices per row with their delays, the queue of
// those that find no row, the rows freed as notices slide out, the window hiding after the last
// one, and what a notice shows.
#include "badgeword.h"
#include "foundation/menualiasmap.h"
#include "foundation/scale.h"
#include "foundation/studentdata.h"
#include "logcapture.h"
#include "rewards/badgewindow.h"
#include "testenv.h"

#include <QDir>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPauseAnimation>
#include <QPointer>
#include <QSequentialAnimationGroup>
#include <QtTest>

#include <memory>

namespace {

struct NoticeSeen
{
    QString sid;
    int row;
    int delay;
};

// The notices on the strip, in rows order.
QList<NoticeSeen> notices(BadgeWindow *w)
{
    QList<NoticeSeen> out;
    for (QWidget *notice :
         w->findChildren<QWidget *>(QStringLiteral("badgeNotice"), Qt::FindDirectChildrenOnly)) {
        auto *group = notice->findChild<QSequentialAnimationGroup *>(QStringLiteral("noticeAnimation"));
        if (!group || group->state() != QAbstractAnimation::Running)
            continue;
        auto *pause = qobject_cast<QPauseAnimation *>(group->animationAt(0));
        out << NoticeSeen{notice->property("sid").toString(), notice->y() / 100,
                          pause ? pause->duration() : -1};
    }
    std::sort(out.begin(), out.end(), [](const NoticeSeen &a, const NoticeSeen &b) { return a.row < b.row; });
    return out;
}

QWidget *noticeOf(BadgeWindow *w, const QString &sid)
{
    for (QWidget *notice :
         w->findChildren<QWidget *>(QStringLiteral("badgeNotice"), Qt::FindDirectChildrenOnly)) {
        if (notice->property("sid").toString() == sid)
            return notice;
    }
    return nullptr;
}

QString describe(const QList<NoticeSeen> &seen)
{
    QStringList parts;
    for (const NoticeSeen &n : seen)
        parts << QStringLiteral("%1@%2+%3").arg(n.sid).arg(n.row).arg(n.delay);
    return parts.join(QLatin1Char(' '));
}

} // namespace

class TestBadgeWindow : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestEnv> mEnv;

private Q_SLOTS:
    void initTestCase()
    {
        mEnv = std::make_unique<TestEnv>(0);
        setScaleRates(96, 1920);
        QList<Student> students;
        for (int i = 1; i <= 6; ++i) {
            Student s;
            s.sid = 101000 + i;
            s.empName = QStringLiteral("学生%1").arg(i);
            students << s;
        }
        StudentData::instance()->setStudents(students);
    }
    void cleanupTestCase() { mEnv.reset(); }

    // Rows as they are taken: a table of calls and the notices started at once (sid@row+delay)
    // and the ids left waiting.
    void placement_data()
    {
        QTest::addColumn<QString>("ids");
        QTest::addColumn<QString>("started");
        QTest::addColumn<QStringList>("waiting");
        QTest::addColumn<int>("fullLogs");

        QTest::newRow("six: four rows, two wait")
            << "101001,101002,101003,101004,101005,101006"
            << "101001@0+0 101002@1+200 101003@2+400 101004@3+600" << QStringList{"101005", "101006"} << 1;
        QTest::newRow("an empty part still counts as a position") << "7,,9"
                                                                  << "7@0+0 9@1+400" << QStringList() << 0;
        QTest::newRow("empty parts are never queued")
            << "1,2,3,4,,101005,"
            << "1@0+0 2@1+200 3@2+400 4@3+600" << QStringList{"101005"} << 1;
        // What waits is the class at most, whatever a peer's list holds: ids of nobody in the
        // roster are not kept, and a student waits once.
        QStringList flood{"1", "2", "3", "4"};
        for (int i = 0; i < 50000; ++i)
            flood << QString::number(200000 + i) << QStringLiteral("101006") << QStringLiteral("101005");
        QTest::newRow("a long list waits as the class") << flood.join(QLatin1Char(','))
                                                        << "1@0+0 2@1+200 3@2+400 4@3+600"
                                                        << QStringList{"101006", "101005"} << 1;
        QTest::newRow("nothing to show") << ""
                                         << "" << QStringList() << 0;
    }
    void placement()
    {
        QFETCH(QString, ids);
        QFETCH(QString, started);
        QFETCH(QStringList, waiting);
        QFETCH(int, fullLogs);

        BadgeWindow w(*StudentData::instance());
        LogCapture log;
        w.addItems(ids, 2);
        QCOMPARE(describe(notices(&w)), started);
        QStringList queued;
        for (const auto &entry : w.queue()) {
            queued << entry.first;
            QCOMPARE(entry.second, 2);
        }
        QCOMPARE(queued, waiting);
        QCOMPARE(log.count(QStringLiteral("no available index now")), fullLogs);
        QCOMPARE(w.animatingCount(), notices(&w).size());
        QVERIFY(w.isVisible());
    }

    // Six at once, in real time: the notices slide in one after another; ids five and six take
    // the first two rows freed, at once; after the last the window hides, and shows again on
    // the next call. A call while four are showing queues all of its ids.
    void sixInRealTime()
    {
        BadgeWindow w(*StudentData::instance());
        QCOMPARE(w.size(), QSize(250, 400));
        QCOMPARE(w.rowCount(), 4);
        w.addItems(QStringLiteral("101001,101002,101003,101004,101005,101006"), 3);
        QPointer<QWidget> first = noticeOf(&w, QStringLiteral("101001"));
        QPointer<QWidget> fourth = noticeOf(&w, QStringLiteral("101004"));
        QVERIFY(first && fourth);
        QCOMPARE(first->pos(), QPoint(250, 0));
        QCOMPARE(fourth->pos(), QPoint(250, 300));
        // The first is on its way in while the fourth still waits outside.
        QTRY_VERIFY(first->x() < 250);
        auto *fourthGroup = fourth->findChild<QSequentialAnimationGroup *>(QStringLiteral("noticeAnimation"));
        if (fourthGroup->currentTime() < 600)
            QCOMPARE(fourth->x(), 250);
        QTRY_COMPARE_WITH_TIMEOUT(fourth->pos(), QPoint(0, 300), 5000);

        w.addItems(QStringLiteral("101001"), 1);
        QCOMPARE(w.queue().size(), 3);

        // The first notice goes: the fifth takes its row at once.
        QTRY_VERIFY_WITH_TIMEOUT(!first, 10000);
        QList<NoticeSeen> now = notices(&w);
        QCOMPARE(now.first().sid, QStringLiteral("101005"));
        QCOMPARE(now.first().row, 0);
        QCOMPARE(now.first().delay, 0);
        QTRY_VERIFY_WITH_TIMEOUT(noticeOf(&w, QStringLiteral("101006")), 5000);
        QCOMPARE(noticeOf(&w, QStringLiteral("101006"))->y(), 100);
        QCOMPARE(w.queue().size(), 1);

        QTRY_VERIFY_WITH_TIMEOUT(!w.isVisible(), 20000);
        QCOMPARE(w.animatingCount(), 0);
        QVERIFY(w.queue().isEmpty());
        for (int row = 0; row < 4; ++row)
            QVERIFY(!w.rowInUse(row));
        QTRY_VERIFY(w.findChildren<QWidget *>(QStringLiteral("badgeNotice")).isEmpty());

        w.addItems(QStringLiteral("101002"), 1);
        QVERIFY(w.isVisible());
        QCOMPARE(describe(notices(&w)), QStringLiteral("101002@0+0"));
    }

    // What a notice reads: the count and the school's badge word; a photo when the student has
    // one, else the name; an id the roster lacks leaves both empty.
    void noticeContent()
    {
        const QString photoPath = StudentData::instance()->imagePathBySid(101002);
        QVERIFY(QDir().mkpath(QFileInfo(photoPath).absolutePath()));
        QImage photo(70, 90, QImage::Format_RGB32);
        photo.fill(Qt::darkCyan);
        // No suffix: the format is found from the content.
        QVERIFY(photo.save(photoPath, "PNG"));

        QVERIFY(useBadgeWord(mEnv->dataFile(QStringLiteral("alias.txt")), QStringLiteral("小星星")));

        BadgeWindow w(*StudentData::instance());
        LogCapture log;
        w.addItems(QStringLiteral("101001,101002,555"), 5);
        QWidget *named = noticeOf(&w, QStringLiteral("101001"));
        QWidget *pictured = noticeOf(&w, QStringLiteral("101002"));
        QWidget *unknown = noticeOf(&w, QStringLiteral("555"));
        QVERIFY(named && pictured && unknown);
        for (QWidget *notice : {named, pictured, unknown}) {
            QCOMPARE(notice->size(), QSize(250, 100));
            auto *text = notice->findChild<QLabel *>(QStringLiteral("text"));
            QCOMPARE(text->text(), QStringLiteral("获得5枚小星星"));
            QCOMPARE(text->geometry(), QRect(75, 0, 180, 100));
            QCOMPARE(text->palette().color(QPalette::WindowText), QColor(240, 240, 240));
            QCOMPARE(notice->findChild<QLabel *>(QStringLiteral("picture"))->geometry(), QRect(5, 5, 70, 90));
        }
        auto *picture = named->findChild<QLabel *>(QStringLiteral("picture"));
        QCOMPARE(picture->text(), QStringLiteral("学生1"));
        // Photos are decoded off the GUI thread: the name stands until one is there.
        QTRY_VERIFY_WITH_TIMEOUT(log.contains(QStringLiteral("load ") +
                                              StudentData::instance()->imagePathBySid(101001) +
                                              QStringLiteral(" failed")),
                                 20000);
        picture = pictured->findChild<QLabel *>(QStringLiteral("picture"));
        QTRY_VERIFY_WITH_TIMEOUT(!picture->pixmap(Qt::ReturnByValue).isNull(), 20000);
        QVERIFY(picture->text().isEmpty());
        QCOMPARE(picture->pixmap(Qt::ReturnByValue).toImage().pixelColor(10, 10), QColor(Qt::darkCyan));
        picture = unknown->findChild<QLabel *>(QStringLiteral("picture"));
        QVERIFY(picture->text().isEmpty());
        QVERIFY(picture->pixmap(Qt::ReturnByValue).isNull());
    }
};

QTEST_MAIN(TestBadgeWindow)
#include "tst_badgewindow.moc"
