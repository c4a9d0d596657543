// The answer list and its grid: how many rows a number of cells takes, photo cells and name
// rows, the pictures shown, the title of an answer, and drag scrolling.
#include "decodedpicture.h"
#include "foundation/ilabel.h"
#include "foundation/scale.h"
#include "foundation/settings.h"
#include "foundation/studentdata.h"
#include "foundation/touchscrollarea.h"
#include "mouseinput.h"
#include "quiz/answerstatistics.h"
#include "quiz/griditem.h"
#include "quiz/gridwidget.h"
#include "quiz/lineitem.h"
#include "quiz/resultlistwindow.h"
#include "resultwindowkit.h"
#include "testenv.h"
#include "testwaits.h"

#include <QDir>
#include <QPointer>
#include <QScrollBar>
#include <QtTest>

#include <memory>

namespace {

// Student i of the roster has sid 300 + i and the name 学生(i + 1), so sids 300 to 323 resolve to a
// name; the expected names in the tests rest on this.
constexpr int kFirstSid = 300;
constexpr int kClassSize = 24;

// "noanswer" for the given sids, as a result window groups them.
AnswerStatistics statisticsWith(const QString &answer, int count, const QString &rightAnswer = QString())
{
    // Only the group is filled and the plain answers list stays empty; the fallback to that list
    // has its own test in entriesWithoutAGroup.
    AnswerStatistics statistics;
    statistics.rightAnswer = rightAnswer;
    QList<AnswerEntry> entries;
    for (int i = 0; i < count; ++i) {
        AnswerEntry e;
        e.sid = kFirstSid + i;
        e.answer = answer;
        entries << e;
    }
    statistics.groups.insert(answer, entries);
    return statistics;
}

// Finds the picture by the label's object name. A cell without such a label gives a null image, so
// a comparison fails instead of crashing.
QImage pictureOf(IWidget *cell)
{
    auto *image = cell->findChild<ILabel *>(QStringLiteral("image"));
    return image ? image->pixmap(Qt::ReturnByValue).toImage() : QImage();
}

// An empty result means either no label of that name or a label with no text.
QString nameOf(IWidget *cell)
{
    auto *label = cell->findChild<ILabel *>(QStringLiteral("label"));
    return label ? label->text() : QString();
}

} // namespace

// QtTest runs initTestCase once, and init and cleanup around each test and each data row. The
// roster stays for the whole run, while the window belongs to a single test.
class TestResultListWindow : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestEnv> mEnv;
    QList<Student> mRoster;
    // Becomes null by itself when the window is destroyed, which is how cleanup and closeButton
    // see that closing also deletes it.
    QPointer<ResultListWindow> mList;

    // The window made here has the close button. Call it at most once per test: a second call
    // would overwrite the pointer and cleanup would no longer reach the first window.
    ResultListWindow *makeList()
    {
        mList = new ResultListWindow(*StudentData::instance(), true);
        return mList;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Registers the compiled-in resource by hand, which Qt requires when it is linked from a
        // static library.
        Q_INIT_RESOURCE(answer);
        mEnv = std::make_unique<TestEnv>(0);
        setScaleRates(96, 1920);
        for (int i = 0; i < kClassSize; ++i) {
            Student s;
            s.sid = kFirstSid + i;
            s.empName = QStringLiteral("学生%1").arg(i + 1);
            s.imageLastUpdateTime = QStringLiteral("2024-03-01 08:00:00");
            mRoster << s;
        }
        StudentData::instance()->setStudents(mRoster);
    }

    // Some tests switch the pictures off, and setStudentsLeavesShowingToTheCaller leaves them off,
    // so the setting is put back before each test.
    void init() { Settings::instance()->setDisplayStudentImage(true); }

    void cleanup()
    {
        // The pointer is null here when a test made no window or has already closed it.
        if (mList)
            mList->close();
        // Polls while events are processed, because a deferred deletion needs the event loop to
        // run.
        QTRY_VERIFY(mList.isNull());
    }

    void contentRows_data()
    {
        // The expected rows are cells / columns + 1 in whole numbers: 3 cells in 4 columns give 0
        // + 1 = 1, 8 give 2 + 1 = 3, and 9 in 2 columns give 4 + 1 = 5.
        QTest::addColumn<int>("cells");
        QTest::addColumn<int>("columns");
        QTest::addColumn<int>("rows");
        QTest::newRow("one cell") << 1 << 4 << 1;
        QTest::newRow("three cells") << 3 << 4 << 1;
        // The wrap after a full row already counts the next, empty one.
        QTest::newRow("a full row") << 4 << 4 << 2;
        QTest::newRow("eight cells") << 8 << 4 << 3;
        QTest::newRow("nine cells") << 9 << 4 << 3;
        QTest::newRow("nine in two columns") << 9 << 2 << 5;
    }

    void contentRows()
    {
        QFETCH(int, cells);
        QFETCH(int, columns);
        QFETCH(int, rows);

        GridWidget grid;
        grid.setBaseGeometry(0, 0, scaledInt(540), scaledInt(690));
        grid.setColumnCount(columns);
        // The count set just before must stay in force, since the positions checked below are
        // worked out with it.
        grid.setColumnCount(0); // ignored
        for (int i = 0; i < cells; ++i)
            grid.addItem(new GridItem(QString::number(i), QPixmap()), scaledInt(127), scaledInt(189));
        QCOMPARE(grid.contentHeight(), rows * scaledInt(189));
        QCOMPARE(grid.content()->height(), rows * scaledInt(189));
        // The content is narrower than the grid by 20 units. Before scaling, four photo cells take
        // 4 * 127 = 508 of the remaining 520.
        QCOMPARE(grid.content()->width(), scaledInt(540) - scaledInt(20));
        const IWidget *last = grid.items().last();
        // Cells fill row by row from index 0. The ninth cell in four columns has index 8, so it
        // sits in column 0 of row 2; the fourth has index 3 and stays in row 0, although the
        // height already counts two rows.
        QCOMPARE(last->pos(),
                 QPoint((cells - 1) % columns * scaledInt(127), (cells - 1) / columns * scaledInt(189)));

        // An emptied grid has height 0, not the one row that the formula would give for no cells.
        // The insert position must start over too, or the next item would land behind the removed
        // ones.
        grid.clear();
        QVERIFY(grid.items().isEmpty());
        QCOMPARE(grid.contentHeight(), 0);
        grid.addItem(new LineItem(QStringLiteral("again")), scaledInt(270), scaledInt(40));
        QCOMPARE(grid.items().first()->pos(), QPoint(0, 0));
    }

    void answerTitles_data()
    {
        // A C string streamed into a QString column is read as UTF-8, so the Chinese titles below
        // must reach the program in that encoding.
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("rightAnswer");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QColor>("color");
        // Green goes only to the answer that equals the right one; the other titles are grey,
        // including those for no answer and for merged answers.
        const QColor green(164, 250, 3);
        const QColor grey(240, 240, 240);
        QTest::newRow("the right answer") << "B"
                                          << "B"
                                          << "B" << green;
        QTest::newRow("a wrong answer") << "A"
                                        << "B"
                                        << "A" << grey;
        QTest::newRow("nobody answered") << "noanswer"
                                         << "B"
                                         << "未答" << grey;
        QTest::newRow("merged answers") << "other"
                                        << "AB"
                                        << "其他" << grey;
        QTest::newRow("true, the right answer") << "Y"
                                                << "Y"
                                                << "对" << green;
        QTest::newRow("false") << "N"
                               << "Y"
                               << "错" << grey;
    }

    void answerTitles()
    {
        QFETCH(QString, answer);
        QFETCH(QString, rightAnswer);
        QFETCH(QString, title);
        QFETCH(QColor, color);

        makeList()->setAnswerStudents(answer, statisticsWith(answer, 2, rightAnswer));
        // setAnswerStudents shows the window itself, unlike setStudents, which leaves it hidden.
        QVERIFY(mList->isVisible());
        QCOMPARE(mList->titleLabel()->text(), title);
        QCOMPARE(ResultWindowKit::textColour(mList->titleLabel()), color);
    }

    void photoCells()
    {
        // The first student has a downloaded photo; the second's was never downloaded; the third
        // answered from a card that is no longer in the class.
        const QString photoPath = StudentData::imagePath(mRoster.at(0));
        QVERIFY(QDir().mkpath(QFileInfo(photoPath).absolutePath()));
        // One flat colour saved as lossless PNG keeps the later pixel check exact, even if the
        // picture is scaled in between.
        QImage photo(90, 120, QImage::Format_RGB32);
        photo.fill(QColor(200, 30, 30));
        QVERIFY(photo.save(photoPath, "PNG"));

        AnswerStatistics statistics = statisticsWith(QStringLiteral("C"), 2);
        AnswerEntry stranger;
        // This sid lies outside 300 to 323, so no student is found for it. Appended to the group,
        // the entry becomes the third cell, with the default picture and an empty name.
        stranger.sid = 9999;
        stranger.answer = QStringLiteral("C");
        statistics.groups[QStringLiteral("C")] << stranger;

        makeList()->setAnswerStudents(QStringLiteral("C"), statistics);
        const QList<IWidget *> cells = mList->grid()->items();
        QCOMPARE(cells.size(), 3);
        QVERIFY(qobject_cast<GridItem *>(cells.at(0)));
        QCOMPARE(cells.at(0)->size(), QSize(scaledInt(127), scaledInt(189)));
        QCOMPARE(nameOf(cells.at(0)), QStringLiteral("学生1"));
        QCOMPARE(nameOf(cells.at(1)), QStringLiteral("学生2"));
        QCOMPARE(nameOf(cells.at(2)), QString());

        // QImages of different pixel formats compare unequal whatever they show, so both sides are
        // brought to one format first.
        const auto format = QImage::Format_ARGB32_Premultiplied;
        // The comparison is pixel by pixel, so the box of 117 by 155, the kept aspect ratio and
        // the default fast scaling here have to give the same result as the cell's own scaling.
        const QImage fallback = QImage(QStringLiteral(":/images/student_default.png"))
                                    .scaled(scaledInt(117), scaledInt(155), Qt::KeepAspectRatio)
                                    .convertToFormat(format);
        // The photo's cell shows it once it is decoded, however long that takes.
        QVERIFY(waitUntilDecoded(photoPath));
        QCOMPARE(pictureOf(cells.at(0)).pixelColor(10, 10), QColor(200, 30, 30));
        QCOMPARE(pictureOf(cells.at(1)).convertToFormat(format), fallback);
        QCOMPARE(pictureOf(cells.at(2)).convertToFormat(format), fallback);
        QCOMPARE(mList->grid()->contentHeight(), scaledInt(189));
    }

    // A name longer than its cell (seven and more characters, twenty from the platform) shows
    // from its start and is cut at its end with "…", the whole name in the tooltip; cut again to
    // the new width when the window is made smaller.
    void longNamesCutAtTheEnd()
    {
        const QString name = QStringLiteral("琪思琪子曦沐涵轩一二三四五六七八九十百千");
        // Both kinds of cell have to shorten names alike; the photo cell gets a null pixmap
        // because only its label matters here.
        const QList<IWidget *> items{new GridItem(name, QPixmap()), new LineItem(name)};
        for (IWidget *item : items) {
            // The items have no parent, and a failing QVERIFY returns from the function at once,
            // so the pointer frees the current item on that path too.
            const std::unique_ptr<IWidget> owner(item);
            auto *label = item->findChild<ILabel *>(QStringLiteral("label"));
            QVERIFY(label);
            // The full size is checked first and the half size after it on the same item, so the
            // second pass tests a name that has already been cut once.
            for (float rate : {1.0f, 0.5f}) {
                if (rate != 1.0f)
                    item->scale(rate, rate);
                const QString shown = label->text();
                QVERIFY2(shown.endsWith(QChar(0x2026)), qPrintable(shown));
                QVERIFY2(shown.startsWith(name.left(2)), qPrintable(shown));
                // Measured with the label's own font, so the check follows the label if scaling
                // changes its font.
                QVERIFY2(label->fontMetrics().horizontalAdvance(shown) <= label->contentsRect().width(),
                         qPrintable(shown));
                // The tooltip must still hold the whole name after the second cut, not the text
                // shortened by the first.
                QCOMPARE(label->toolTip(), name);
            }
        }
        // A short name stays whole, without a tooltip.
        LineItem shortName(QStringLiteral("王小明"));
        auto *label = shortName.findChild<ILabel *>(QStringLiteral("label"));
        QCOMPARE(label->text(), QStringLiteral("王小明"));
        QVERIFY(label->toolTip().isEmpty());
    }

    void nameRowsWithoutPictures()
    {
        // Has to be off before the list is filled, since the fill chooses between name rows and
        // photo cells.
        Settings::instance()->setDisplayStudentImage(false);
        makeList()->setAnswerStudents(QStringLiteral("noanswer"),
                                      statisticsWith(QStringLiteral("noanswer"), 5));
        const QList<IWidget *> rows = mList->grid()->items();
        QCOMPARE(rows.size(), 5);
        QCOMPARE(mList->grid()->columnCount(), 2);
        for (int i = 0; i < rows.size(); ++i) {
            QVERIFY(qobject_cast<LineItem *>(rows.at(i)));
            // Two columns, filled row by row: the fifth name has i = 4 and lands in column 0 of
            // row 2, at y = 2 * scaledInt(40).
            QCOMPARE(rows.at(i)->geometry(),
                     QRect(i % 2 * scaledInt(270), i / 2 * scaledInt(40), scaledInt(270), scaledInt(40)));
            QCOMPARE(nameOf(rows.at(i)), QStringLiteral("学生%1").arg(i + 1));
        }

        // Pictures back on: the refilled window keeps the two columns it had.
        Settings::instance()->setDisplayStudentImage(true);
        // Filling the same window again replaces its rows: the five names give way to three photo
        // cells.
        mList->setAnswerStudents(QStringLiteral("A"), statisticsWith(QStringLiteral("A"), 3));
        QCOMPARE(mList->grid()->items().size(), 3);
        QVERIFY(qobject_cast<GridItem *>(mList->grid()->items().first()));
        // Three cells in two columns give 3 / 2 + 1 = 2 rows; with four columns it would be a
        // single row, so the height proves that the column count was kept.
        QCOMPARE(mList->grid()->contentHeight(), 2 * scaledInt(189));
    }

    // An answer without a group falls back to the answers with that text, else lists nobody.
    void entriesWithoutAGroup()
    {
        AnswerStatistics statistics;
        for (int i = 0; i < 4; ++i) {
            AnswerEntry e;
            e.sid = kFirstSid + i;
            // Odd indexes answer E, so the matches are sids 301 and 303, and the second cell is
            // 学生4.
            e.answer = i % 2 ? QStringLiteral("E") : QStringLiteral("F");
            statistics.answers << e;
        }
        makeList()->setAnswerStudents(QStringLiteral("E"), statistics);
        QCOMPARE(mList->grid()->items().size(), 2);
        QCOMPARE(nameOf(mList->grid()->items().at(1)), QStringLiteral("学生4"));

        // No entry has this text, yet the title changes and the cells of the previous answer are
        // removed.
        mList->setAnswerStudents(QStringLiteral("D"), statistics);
        QCOMPARE(mList->titleLabel()->text(), QStringLiteral("D"));
        QVERIFY(mList->grid()->items().isEmpty());
    }

    void setStudentsLeavesShowingToTheCaller()
    {
        // Pictures are switched off on purpose: setStudents builds photo cells regardless of the
        // setting.
        Settings::instance()->setDisplayStudentImage(false);
        makeList()->setStudents(QStringLiteral("已签到"), mRoster.mid(0, 6));
        QVERIFY(!mList->isVisible());
        QCOMPARE(mList->titleLabel()->text(), QStringLiteral("已签到"));
        QCOMPARE(mList->grid()->items().size(), 6);
        for (IWidget *cell : mList->grid()->items())
            QVERIFY(qobject_cast<GridItem *>(cell));
        QCOMPARE(nameOf(mList->grid()->items().at(5)), QStringLiteral("学生6"));
        // Six cells in four columns give 6 / 4 + 1 = 2 rows.
        QCOMPARE(mList->grid()->contentHeight(), 2 * scaledInt(189));
    }

    void closeButton()
    {
        makeList()->setAnswerStudents(QStringLiteral("A"), statisticsWith(QStringLiteral("A"), 1));
        auto *close = mList->findChild<ILabel *>(QStringLiteral("closeButton"));
        QVERIFY(close);
        QTest::mouseClick(close, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
        QTRY_VERIFY(mList.isNull());

        // The phone's list has none: the hub closes it.
        QPointer<ResultListWindow> bare = new ResultListWindow(*StudentData::instance(), false);
        QVERIFY(!bare->findChild<ILabel *>(QStringLiteral("closeButton")));
        delete bare;
    }

    void dragScrolls()
    {
        makeList()->setAnswerStudents(QStringLiteral("A"), statisticsWith(QStringLiteral("A"), kClassSize));
        // The drags need a window that is really on screen, with its layout and scroll range
        // settled.
        QVERIFY(QTest::qWaitForWindowExposed(mList, kWindowWaitMs));
        GridWidget *grid = mList->grid();
        QScrollBar *bar = grid->scrollArea()->verticalScrollBar();
        // 24 cells fill six rows of four and the wrap counts a seventh. Before scaling that is 7 *
        // 189 = 1323 against a grid height of 690, so there is room to scroll.
        QCOMPARE(grid->contentHeight(), 7 * scaledInt(189));
        QVERIFY(bar->maximum() > 0);
        QCOMPARE(bar->value(), 0);

        // A finger on a photo drags the list up: the lower rows come in.
        IWidget *cell = grid->items().at(5);
        // The list follows the finger pixel for pixel, without scaledInt: 150 - 30 = 120 up, then
        // 100 down in the next drag, which leaves the bar at 20.
        MouseInput::drag(cell, QPoint(60, 150), QPoint(60, 30));
        QCOMPARE(bar->value(), 120);
        MouseInput::drag(grid->items().at(9), QPoint(60, 30), QPoint(60, 130));
        QCOMPARE(bar->value(), 20);

        // The grid's own drag, where the finger lands on the grid itself.
        MouseInput::press(grid, QPoint(100, 400));
        // The bar starts at 20 from the drags before: 60 up brings it to 80, and the next move, 80
        // down, takes it back to 0. Each move scrolls at once, before the release.
        MouseInput::move(grid, QPoint(100, 340));
        QCOMPARE(bar->value(), 80);
        MouseInput::move(grid, QPoint(100, 420));
        QCOMPARE(bar->value(), 0);
        MouseInput::release(grid, QPoint(100, 420));
    }

    void scalesWithTheWindow()
    {
        makeList()->setAnswerStudents(QStringLiteral("A"), statisticsWith(QStringLiteral("A"), 5));
        mList->resize(mList->width() * 2, mList->height() * 2);
        // Delivers events already posted by the resize; the retrying comparison then allows for
        // layout that follows later.
        QCoreApplication::sendPostedEvents();
        QTRY_COMPARE(mList->grid()->geometry(),
                     QRect(2 * scaledInt(10), 2 * scaledInt(50), 2 * scaledInt(540), 2 * scaledInt(690)));
        // The fifth cell opens the second row. Position and size both double, so the cells keep
        // their arrangement in the larger grid.
        QCOMPARE(mList->grid()->items().at(4)->geometry(),
                 QRect(0, 2 * scaledInt(189), 2 * scaledInt(127), 2 * scaledInt(189)));
        QCOMPARE(mList->titleLabel()->geometry(),
                 QRect(2 * scaledInt(230), 2 * scaledInt(5), 2 * scaledInt(100), 2 * scaledInt(40)));
        QCOMPARE(mList->findChild<ILabel *>(QStringLiteral("closeButton"))->size(),
                 QSize(scaledInt(20), scaledInt(20)));
    }
};

// Supplies main with the application object that widgets need and runs the private slots. The moc
// file is included below because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestResultListWindow)
#include "tst_resultlistwindow.moc"
