// The leaderboard rows: medals for the first three ranks unless the ranking is upside down, and
// the figures of badge and progress rows as the teacher reads them.
#include "activities/toplistitem.h"
#include "cloud/progressrank.h"
#include "cloud/studentbadgecount.h"
#include "foundation/scale.h"

#include <QLabel>
#include <QTextDocument>
#include <QtTest>

namespace {

QString shownText(const QWidget *row, const char *name)
{
    const auto *label = row->findChild<QLabel *>(QLatin1String(name));
    if (!label)
        return QStringLiteral("<none>");
    // Only a label explicitly set to rich text has its markup removed. The rest are returned raw,
    // so stray markup in a plain label shows up in the comparison.
    if (label->textFormat() != Qt::RichText)
        return label->text();
    QTextDocument doc;
    doc.setHtml(label->text());
    return doc.toPlainText();
}

// The figure a rich-text label shows in red.
QString redFigure(const QWidget *row, const char *name)
{
    const auto *label = row->findChild<QLabel *>(QLatin1String(name));
    if (!label)
        return QString();
    // The pattern hangs on the exact markup: the style must end in color:red;"> and the figure
    // must run up to the closing span. Only the first match counts, and no match gives an empty
    // string, which fails against an expected figure.
    const QRegularExpression red(QStringLiteral("color:red;\">([^<]*)</span>"));
    return red.match(label->text()).captured(1);
}

// Both sides are brought to ARGB32 because QImage's equality also compares the format. The null
// check stops a path that fails to load from matching an empty pixmap.
bool sameImage(const QPixmap &a, const QString &path)
{
    const QImage want(path);
    return !want.isNull() &&
           a.toImage().convertToFormat(QImage::Format_ARGB32) == want.convertToFormat(QImage::Format_ARGB32);
}

// The parts agree with the totals: 1 + 2 = 3 badges and 3 - 5 = -2 points.
StudentBadgeCount sampleCount()
{
    StudentBadgeCount c;
    c.empName = QStringLiteral("黄可馨");
    c.badgeCount = 3;
    c.positiveBadgeCount = 1;
    c.negativeBadgeCount = 2;
    c.positivepoints = 3;
    c.negativepoints = -5;
    c.bonusPoints = -2;
    return c;
}

} // namespace

class TestTopListItem : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        Q_INIT_RESOURCE(answer);
        // Set before any row is built, since rankPart compares exact pixel rectangles.
        setScaleRates(96, 1920);
    }

    void rankPart_data()
    {
        // An empty medal path means that the row must have no medal label at all.
        QTest::addColumn<int>("rank");
        QTest::addColumn<bool>("noMedal");
        QTest::addColumn<QString>("medal");

        QTest::newRow("rank 1") << 1 << false << QStringLiteral(":/timages/top_list_1.png");
        QTest::newRow("rank 2") << 2 << false << QStringLiteral(":/timages/top_list_2.png");
        QTest::newRow("rank 3") << 3 << false << QStringLiteral(":/timages/top_list_3.png");
        QTest::newRow("rank 4") << 4 << false << QString();
        QTest::newRow("rank 1 upside down") << 1 << true << QString();
        QTest::newRow("rank 3 upside down") << 3 << true << QString();
    }
    void rankPart()
    {
        QFETCH(int, rank);
        QFETCH(bool, noMedal);
        QFETCH(QString, medal);

        TopListItem badgeRow(rank, sampleCount(), 0, noMedal);
        QCOMPARE(badgeRow.size(), QSize(500, 60));
        const auto *number = badgeRow.findChild<QLabel *>(QStringLiteral("labelRank"));
        QVERIFY(number);
        QCOMPARE(number->text(), QString::number(rank));
        const auto *picture = badgeRow.findChild<QLabel *>(QStringLiteral("labelMedal"));
        if (medal.isEmpty()) {
            QVERIFY(!picture);
            QVERIFY(number->styleSheet().contains(QLatin1String("#333333")));
            QCOMPARE(number->geometry(), QRect(10, 10, 44, 40));
        } else {
            QVERIFY(picture);
            QVERIFY(sameImage(picture->pixmap(Qt::ReturnByValue), medal));
            QVERIFY(number->styleSheet().contains(QLatin1String("color: white")));
            // The figure stands on the medal's disc.
            QCOMPARE(number->geometry(), QRect(20, 14, 24, 24));
            // The medal is centred where the plain number would be: 20 + 12 = 10 + 22 = 32 across
            // and 14 + 16 = 10 + 20 = 30 down.
            QCOMPARE(picture->geometry(), QRect(20, 14, 24, 32));
        }

        // A progress row has no upside-down ranking: the first three always get medals.
        TopListItem progressRow(rank, ProgressRank());
        // For "rank 1 upside down" the badge row above has no picture, yet this row must have one.
        QCOMPARE(progressRow.findChild<QLabel *>(QStringLiteral("labelMedal")) != nullptr, rank <= 3);
    }

    void texts_data()
    {
        // A typeIndex of -1 asks for a progress row instead of a badge row. Labels and texts are
        // paired by position.
        QTest::addColumn<int>("typeIndex");
        QTest::addColumn<QStringList>("labels");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QStringList>("redFigures");

        QTest::newRow("all badges: praise and needs improvement apart")
            << 0 << QStringList{"labelName", "labelPositive", "labelNegative", "labelPoints", "labelCount"}
            << QStringList{"黄可馨", "1枚,+3'", "2枚,-5'", "-2'", "<none>"} << QStringList{};
        // The red figures pair with the labels left after the filter in texts(), not with the full
        // list: labelName and labelPositive drop out, so "3" belongs to labelCount and "-2" to
        // labelTotal.
        QTest::newRow("one kind: totals with the figure in red")
            << 1 << QStringList{"labelName", "labelCount", "labelTotal", "labelPositive"}
            << QStringList{"黄可馨", "共3枚", "共积-2分", "<none>"} << QStringList{"3", "-2"};
        QTest::newRow("progress row")
            << -1 << QStringList{"labelName", "labelLastWeek", "labelWeekBefore", "labelProgress"}
            << QStringList{"周欣怡", "上周12分", "上上周8分", "进步4分"} << QStringList{"12", "8", "4"};
    }
    void texts()
    {
        QFETCH(int, typeIndex);
        QFETCH(QStringList, labels);
        QFETCH(QStringList, texts);
        QFETCH(QStringList, redFigures);

        std::unique_ptr<TopListItem> row;
        if (typeIndex < 0) {
            ProgressRank r;
            r.empName = QStringLiteral("周欣怡");
            r.lwPoint = 12;
            r.llwPoint = 8;
            r.incPoint = 4;
            row = std::make_unique<TopListItem>(5, r);
        } else {
            row = std::make_unique<TopListItem>(5, sampleCount(), typeIndex, false);
        }
        for (int i = 0; i < labels.size(); ++i)
            QCOMPARE(shownText(row.get(), labels.at(i).toLatin1().constData()), texts.at(i));
        // The filter keeps the order of the labels, which is what lets index i address both lists.
        // A table row therefore needs at least as many matching labels as red figures.
        const QStringList rich =
            labels.filter(QRegularExpression(QStringLiteral("Count|Total|Week|Progress")));
        for (int i = 0; i < redFigures.size(); ++i)
            QCOMPARE(redFigure(row.get(), rich.at(i).toLatin1().constData()), redFigures.at(i));
    }

    // A name is shown as typed, whatever it looks like.
    void nameIsPlainText()
    {
        StudentBadgeCount c = sampleCount();
        // The name holds both a tag and an entity. A label left to detect its own format could
        // take it for rich text, so the format is checked as well as the text.
        c.empName = QStringLiteral("<b>王</b>&amp;");
        TopListItem row(1, c, 2, true);
        const auto *name = row.findChild<QLabel *>(QStringLiteral("labelName"));
        QCOMPARE(name->textFormat(), Qt::PlainText);
        QCOMPARE(name->text(), c.empName);
    }
};

QTEST_MAIN(TestTopListItem)
#include "tst_toplistitem.moc"
