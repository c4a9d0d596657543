/*
 * Fills ExamItemModel with sample papers and compares what it returns for cells, headers, sizes
 * and invalid indexes, then lets LineDelegate paint single cells into an image in memory and reads
 * the pixels back. The tests with a _data partner run once per row of that table, fetching their
 * inputs and expected values by column name. Each run builds its own model, so the only state
 * shared between them is the scale set in initTestCase().
 */
#include "foundation/scale.h"
#include "quiz/examitemmodel.h"
#include "quiz/linedelegate.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QStyleOptionViewItem>
#include <QtTest>

namespace {

// The expected cell texts are derived from these values: the two unit names joined by a comma, the
// 3 questions and 30 points, and 150 seconds shown as 2分30秒. A change here must be carried over to
// cells_data().
TikuExam samplePaper()
{
    TikuExam exam;
    exam.id = 8001;
    exam.title = QStringLiteral("时、分、秒 单元测试");
    exam.unitNames = QStringList{QStringLiteral("第一单元"), QStringLiteral("第六单元")};
    exam.totalSize = 3;
    exam.totalScore = 30;
    exam.totalTime = 150;
    exam.author = QStringLiteral("王丽");
    exam.createTime = QStringLiteral("2024-02-20 10:12:00");
    exam.tikuExamUrl = QStringLiteral("http://127.0.0.1/tiku/exam/page.htm?examId=8001");
    return exam;
}

} // namespace

// The paper table's model and its row lines.
class TestExamItemModel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Fixed rates keep the literal widths and heights expected below independent of the screen the
    // test runs on.
    void initTestCase() { setScaleRates(96, 1920); }

    void cells_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("header");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("alignment");
        QTest::addColumn<QString>("colour");
        QTest::addColumn<int>("hintWidth");
        // Stored as int because the test reads the alignment role with toInt(). Title, units and
        // facts are left-aligned, the other columns centred.
        const int left = int(Qt::AlignLeft | Qt::AlignVCenter);
        const int centre = int(Qt::AlignCenter);
        // The cell under test is in row 1, so the expected 2 shows that numbering starts at 1.
        QTest::newRow("number") << 0 << "序号"
                                << "2" << centre << "#333333" << 110;
        QTest::newRow("title") << 1 << "标题"
                               << "时、分、秒 单元测试" << left << "#333333" << 200;
        QTest::newRow("units") << 2 << "单元"
                               << "第一单元,第六单元" << left << "#333333" << 200;
        QTest::newRow("facts") << 3 << "基本信息"
                               << "总题数:3,总分:30分\n总时长:2分30秒" << left << "#333333" << 200;
        QTest::newRow("author") << 4 << "作者"
                                << "王丽" << centre << "#333333" << 100;
        QTest::newRow("created") << 5 << "创建时间"
                                 << "2024-02-20 10:12:00" << centre << "#333333" << 160;
        QTest::newRow("preview") << 6 << "操作"
                                 << "预览" << centre << "#fe3333" << 100;
        // The start column has an empty header; the cell itself still has text.
        QTest::newRow("start") << 7 << ""
                               << "开始测验" << centre << "#00ba7c" << 100;
    }

    void cells()
    {
        QFETCH(int, column);
        QFETCH(QString, header);
        QFETCH(QString, text);
        QFETCH(int, alignment);
        QFETCH(QString, colour);
        QFETCH(int, hintWidth);
        ExamItemModel model;
        TikuExam other = samplePaper();
        // The row in front gets a different id, so a model that ignored the row and answered from
        // the first paper would return 8002 and fail the id check.
        other.id = 8002;
        model.setExams({other, samplePaper()});
        const QModelIndex index = model.index(1, column);
        QVERIFY(index.isValid());
        QCOMPARE(index.data().toString(), text);
        QCOMPARE(index.data(Qt::TextAlignmentRole).toInt(), alignment);
        QCOMPARE(index.data(Qt::ForegroundRole).value<QColor>().name(), colour);
        // The width depends on the column, while the height is 85 for each of them.
        QCOMPARE(index.data(Qt::SizeHintRole).toSize(), QSize(hintWidth, 85));
        QCOMPARE(index.data(Qt::FontRole).value<QFont>().family(), QStringLiteral("Microsoft Yahei"));
        QCOMPARE(index.data(Qt::FontRole).value<QFont>().pointSize(), scaledFontPointSize(15));
        // The paper's id and page address sit under two custom roles. As this runs for all eight
        // columns, they must be available from whichever cell is used, not just from the action
        // cells.
        QCOMPARE(index.data(Qt::UserRole + 1).toInt(), 8001);
        QCOMPARE(index.data(Qt::UserRole + 2).toString(), samplePaper().tikuExamUrl);

        QCOMPARE(model.headerData(column, Qt::Horizontal).toString(), header);
        // A header has the same alignment as its column's cells, but its own grey text on white.
        QCOMPARE(model.headerData(column, Qt::Horizontal, Qt::TextAlignmentRole).toInt(), alignment);
        QCOMPARE(model.headerData(column, Qt::Horizontal, Qt::ForegroundRole).value<QColor>().name(),
                 QStringLiteral("#999999"));
        QCOMPARE(model.headerData(column, Qt::Horizontal, Qt::BackgroundRole).value<QBrush>().color(),
                 QColor(Qt::white));
        QCOMPARE(model.headerData(column, Qt::Horizontal, Qt::SizeHintRole).toSize().height(), 60);
    }

    void shape()
    {
        ExamItemModel model;
        // Must be attached before setExams() to catch the signal. One call has to cause exactly
        // one reset, whatever the number of papers.
        QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
        model.setExams({samplePaper(), samplePaper(), samplePaper()});
        QCOMPARE(reset.size(), 1);
        QCOMPARE(model.rowCount(), 3);
        QCOMPARE(model.columnCount(), 8);
        // Indexes just outside the 3 by 8 table must be invalid, and a cell must have no parent,
        // since the table is flat.
        QVERIFY(!model.index(-1, 0).isValid());
        QVERIFY(!model.index(0, 8).isValid());
        QVERIFY(!model.index(0, -1).isValid());
        QVERIFY(!model.parent(model.index(0, 0)).isValid());
        // Row 3 is one past the last row; asking for its data must give an empty QVariant.
        QVERIFY(!model.data(model.index(3, 0)).isValid());
        model.setExams({});
        QCOMPARE(model.rowCount(), 0);
    }

    // A paper without unit names shows 全部 in the units column instead of an empty cell.
    void unitsOfPaperWithoutUnits()
    {
        ExamItemModel model;
        TikuExam exam = samplePaper();
        exam.unitNames.clear();
        model.setExams({exam});
        QCOMPARE(model.index(0, 2).data().toString(), QStringLiteral("全部"));
    }

    void duration_data()
    {
        QTest::addColumn<int>("seconds");
        QTest::addColumn<QString>("text");
        // Parts that are zero are left out, so 0 seconds gives an empty text and 120 gives minutes
        // alone. There is no hour part: 3900 seconds is 65 minutes, and 1801 is 30 minutes and 1
        // second.
        QTest::newRow("none") << 0 << "";
        QTest::newRow("seconds only") << 45 << "45秒";
        QTest::newRow("whole minutes") << 120 << "2分";
        QTest::newRow("minutes and seconds") << 1801 << "30分1秒";
        QTest::newRow("over an hour") << 3900 << "65分";
    }

    void duration()
    {
        QFETCH(int, seconds);
        QFETCH(QString, text);
        QCOMPARE(ExamItemModel::durationText(seconds), text);
    }

    // A line over the first row, one under every cell, and between the two actions a short upright
    // line over the middle third of the start cell's left edge.
    void rowLines_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("column");
        QTest::addColumn<bool>("top");
        QTest::addColumn<bool>("divider");
        // The top line depends on the row alone and the divider on the column alone; the rows
        // combine both, including the first start cell, which has the two together.
        QTest::newRow("first row") << 0 << 1 << true << false;
        QTest::newRow("later row") << 1 << 1 << false << false;
        QTest::newRow("start cell of the first row") << 0 << 7 << true << true;
        QTest::newRow("start cell of a later row") << 2 << 7 << false << true;
        QTest::newRow("preview cell") << 1 << 6 << false << false;
    }

    void rowLines()
    {
        QFETCH(int, row);
        QFETCH(int, column);
        QFETCH(bool, top);
        QFETCH(bool, divider);
        ExamItemModel model;
        model.setExams({samplePaper(), samplePaper(), samplePaper()});
        LineDelegate delegate;
        // Six pixels taller than the cell, so that painting below the cell's rectangle can be
        // noticed. In this format pixel() returns opaque values that compare directly with qRgb().
        QImage image(100, 90, QImage::Format_RGB32);
        image.fill(Qt::white);
        QStyleOptionViewItem option;
        option.rect = QRect(0, 0, 100, 84);
        option.state = QStyle::State_Enabled;
        {
            // The inner block ends the painter before the image is read.
            QPainter painter(&image);
            delegate.paint(&painter, option, model.index(row, column));
        }
        const QRgb line = qRgb(0xCC, 0xCC, 0xCC);
        const QRgb white = qRgb(0xFF, 0xFF, 0xFF);
        // Sampled at mid-width, away from the divider at x = 0.
        QCOMPARE(image.pixel(50, 0), top ? line : white);
        // The cell covers y = 0 to 83, so its bottom line lies at 83. Points near both sides show
        // that it spans the width, and y = 86 must have stayed white.
        QCOMPARE(image.pixel(3, 83), line);
        QCOMPARE(image.pixel(96, 83), line);
        QCOMPARE(image.pixel(50, 86), white);
        // The left edge: a divider from a third down to a third up, nothing above or below.
        QCOMPARE(image.pixel(0, 30), divider ? line : white);
        QCOMPARE(image.pixel(0, 50), divider ? line : white);
        // A third of the height of 84 is 28, so the divider covers roughly y = 28 to 56: 30 and 50
        // fall inside it, 20 and 65 outside.
        QCOMPARE(image.pixel(0, 20), white);
        QCOMPARE(image.pixel(0, 65), white);
    }
};

QTEST_MAIN(TestExamItemModel)
#include "tst_examitemmodel.moc"
