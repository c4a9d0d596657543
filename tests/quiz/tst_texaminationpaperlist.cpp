// The paper list: the time text of a paper, the spinner until the first list, refilling, and a
// tap on a row choosing its paper.
#include "cloud/exampapersummary.h"
#include "foundation/progressbar.h"
#include "foundation/scale.h"
#include "foundation/touchscrollarea.h"
#include "mouseinput.h"
#include "quiz/texaminationlistitem.h"
#include "quiz/texaminationpaperlist.h"
#include "testenv.h"

#include <QFontMetrics>
#include <QLabel>
#include <QPointer>
#include <QScrollBar>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

// Builds one summary per name with values that follow the position: the second name gets id 71 and
// 11 questions, and every paper takes 600 seconds. As the ids begin at 70, a row number and a
// paper id cannot be mixed up in a check.
QList<ExamPaperSummary> papers(const QStringList &names)
{
    QList<ExamPaperSummary> list;
    for (int i = 0; i < names.size(); ++i) {
        ExamPaperSummary p;
        p.id = 70 + i;
        p.name = names.at(i);
        p.questionCount = 10 + i;
        p.duration = 600;
        list << p;
    }
    return list;
}

} // namespace

class TestTExaminationPaperList : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestEnv> mEnv;

private Q_SLOTS:
    void initTestCase()
    {
        // Registers the compiled-in images by hand, which Qt needs when a resource file sits in a
        // static library; the pixmap check below stops the run here if they are not found.
        Q_INIT_RESOURCE(answer);
        mEnv = std::make_unique<TestEnv>(0);
        setScaleRates(96, 1920);
        QVERIFY(!QPixmap(QStringLiteral(":/timages/t_menu.png")).isNull());
    }

    void infoText_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("duration");
        QTest::addColumn<QString>("text");
        // 3725 seconds split into 1 × 3600 + 2 × 60 + 5, hence 1时2分5秒.
        QTest::newRow("hours, minutes, seconds") << 20 << 3725 << QStringLiteral("共20题，需1时2分5秒完成");
        // 900 seconds hold no full hour, so the hour part is left out instead of being written as
        // zero; the zero seconds stay.
        QTest::newRow("under an hour") << 20 << 900 << QStringLiteral("共20题，需15分0秒完成");
        QTest::newRow("exactly an hour") << 5 << 3600 << QStringLiteral("共5题，需1时0分0秒完成");
        QTest::newRow("no time") << 0 << 0 << QStringLiteral("共0题，需0分0秒完成");
    }

    void infoText()
    {
        QFETCH(int, count);
        QFETCH(int, duration);
        QFETCH(QString, text);
        QCOMPARE(TExaminationPaperList::infoText(count, duration), text);
    }

    void spinnerUntilTheFirstList()
    {
        TExaminationPaperList list;
        // The list lives on the stack, so closing it must not delete it: the delete would hit
        // memory that never came from the heap.
        list.setAttribute(Qt::WA_DeleteOnClose, false);
        QCOMPARE(list.size(), QSize(scaledInt(208), scaledInt(350)));
        QVERIFY(list.spinner()->isTurning());
        QVERIFY(!list.scrollArea());

        // An empty list still counts as the first list: the spinner stops and the scroll area is
        // made, with no rows in it.
        list.setPapers({});
        QVERIFY(!list.spinner()->isTurning());
        QVERIFY(list.spinner()->isHidden());
        QVERIFY(list.items().isEmpty());
        QVERIFY(list.scrollArea());
    }

    void refillReplacesRows()
    {
        TExaminationPaperList list;
        list.setAttribute(Qt::WA_DeleteOnClose, false);
        list.show();
        list.setPapers(
            papers({QStringLiteral("期中测验"), QStringLiteral("单元一"), QStringLiteral("单元二")}));
        // These row pointers hold only until the next setPapers, which replaces the rows.
        const QList<TExaminationListItem *> first = list.items();
        QCOMPARE(first.size(), 3);
        QCOMPARE(first.at(1)->nameLabel()->text(), QStringLiteral("单元一"));
        QCOMPARE(first.at(1)->infoLabel()->text(), QStringLiteral("共11题，需10分0秒完成"));
        // The longest time text stays whole inside its row.
        list.setPapers({ExamPaperSummary{1, QStringLiteral("期中复习卷"), 120, 3725}});
        QLabel *info = list.items().at(0)->infoLabel();
        QCOMPARE(info->text(), QStringLiteral("共120题，需1时2分5秒完成"));
        QVERIFY(QFontMetrics(info->font()).horizontalAdvance(info->text()) <= info->width());
        // right() is x + width - 1, so a value below the row's width keeps the label's last pixel
        // inside the row.
        QVERIFY(info->geometry().right() < list.items().at(0)->width());
        list.setPapers(
            papers({QStringLiteral("期中测验"), QStringLiteral("单元一"), QStringLiteral("单元二")}));
        const QList<TExaminationListItem *> again = list.items();
        // Guarded pointers turn null once a row is destroyed; the waits below allow for a deletion
        // that comes later from the event loop.
        QList<QPointer<TExaminationListItem>> old;
        for (auto *item : again)
            old << item;
        QPointer<TouchScrollArea> oldArea = list.scrollArea();

        list.setPapers(papers({QStringLiteral("期末测验"), QStringLiteral("复习卷")}));
        QTRY_VERIFY(std::all_of(old.begin(), old.end(), [](const auto &p) { return p.isNull(); }));
        QTRY_VERIFY(oldArea.isNull());
        const QList<TExaminationListItem *> rows = list.items();
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows.at(0)->nameLabel()->text(), QStringLiteral("期末测验"));
        // Row and its line, the next row under both.
        QCOMPARE(rows.at(1)->y(), rows.at(0)->height() + 1);
        // The last row has its line too, so the content is two row heights plus 2.
        QCOMPARE(list.scrollArea()->widget()->height(), 2 * (rows.at(0)->height() + 1));

        QSignalSpy spy(&list, &TExaminationPaperList::paper_selected);
        QTest::mouseClick(rows.at(1), Qt::LeftButton, Qt::NoModifier, QPoint(60, 30));
        QCOMPARE(spy.count(), 1);
        // The signal carries the row number: the second row gives 1, while its paper id is 71.
        QCOMPARE(spy.at(0).at(0).toInt(), 1);
        QTest::mouseClick(rows.at(0), Qt::LeftButton, Qt::NoModifier, QPoint(60, 30));
        QCOMPARE(spy.at(1).at(0).toInt(), 0);
    }

    // A finger dragging a long list scrolls it and chooses nothing.
    void dragScrollsWithoutChoosing()
    {
        TExaminationPaperList list;
        list.setAttribute(Qt::WA_DeleteOnClose, false);
        QStringList names;
        for (int i = 0; i < 12; ++i)
            names << QStringLiteral("试卷%1").arg(i + 1);
        // Twelve rows are taller than the list, which the scroll bar check at the end depends on.
        list.setPapers(papers(names));
        list.show();
        QSignalSpy spy(&list, &TExaminationPaperList::paper_selected);
        TExaminationListItem *row = list.items().at(2);
        // The press point is taken in screen coordinates before the row starts to move; the later
        // points are counted from it.
        const QPoint start = row->mapToGlobal(QPoint(60, 60));
        MouseInput::press(row, QPoint(60, 60));
        // The row moves up with the finger: positions are given on the screen.
        for (int dy : {20, 60, 120}) {
            const QPoint global = start - QPoint(0, dy);
            MouseInput::moveGlobal(row, row->mapFromGlobal(global), global);
        }
        // The finger is lifted where the last move ended, 120 above the press, so the release adds
        // no movement of its own.
        const QPoint end = start - QPoint(0, 120);
        MouseInput::release(row, row->mapFromGlobal(end));
        QCOMPARE(spy.count(), 0);
        QVERIFY(list.scrollArea()->verticalScrollBar()->value() > 0);
    }
};

QTEST_MAIN(TestTExaminationPaperList)
#include "tst_texaminationpaperlist.moc"
