// The badge history's painter, cell by cell into images: status and operation words and their
// colours, the points bubble, the header's type sizes, title and remark in two shades kept to
// two lines, pictures cut to their top-left square with the play mark for videos, and the check
// boxes. Words are compared with the same word drawn as the table is meant to draw it.
#include "badgehistorykit.h"

#include "cloud/downloadapi.h"
#include "cloud/platmgr.h"
#include "decodedpicture.h"
#include "foundation/datadir.h"
#include "foundation/scale.h"
#include "rewards/badgedetaildelegate.h"
#include "rewards/badgedetailviewmodel.h"
#include "testenv.h"

#include <QFontMetrics>
#include <QtTest>

#include <memory>

using namespace historykit;

namespace {

// The expected colours are spelled out here instead of being read from the delegate, so a colour
// changed in the delegate alone makes the comparisons below fail.
const QColor kGrey(0x33, 0x33, 0x33);
const QColor kLink(0x18, 0x90, 0xFF);
const QColor kRed(0xFF, 0x00, 0x00);

// Takes a point size that has already been through scaledFontPointSize; each caller scales first,
// so scaling again here would draw the expected words in the wrong size.
QFont tableFont(int pointSize)
{
    QFont font(QStringLiteral("Microsoft Yahei"));
    font.setPointSize(pointSize);
    return font;
}

// The text alone, as expected in a cell of that size.
QImage expectedText(const QSize &size, const QString &text, const QColor &colour, int pointSize, int flags)
{
    // QImage equality also looks at the format, so this one has to agree with the format of the
    // painted cell or the two images differ whatever was drawn.
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels. The white ground also matters for the glyphs' smoothed
    // edges, which blend with what lies beneath and match the cell only over the same colour.
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setFont(tableFont(pointSize));
    painter.setPen(colour);
    painter.drawText(QRect(QPoint(0, 0), size), flags, text);
    return image;
}

// Compares the count of white pixels with the area of the rectangle after clipping to the image,
// so callers may pass rectangles that run past the edge. In a 140x85 cell QRect(0, 72, 140, 85) is
// clipped to 13 rows and wants 140 * 13 = 1820 white pixels. A rectangle wholly outside wants 0
// and passes.
bool isWhite(const QImage &image, const QRect &rect)
{
    return countColour(image, rect, Qt::white) ==
           rect.intersected(image.rect()).width() * rect.intersected(image.rect()).height();
}

// Pixels darker than the colour in every channel, within the rectangle.
int darkerThan(const QImage &image, const QRect &area, const QColor &colour)
{
    // The comparison is strict and needs all three channels: against grey 0x33 (51) a pixel of
    // 50,50,50 counts, while 51,51,51 and 0,0,51 do not. Grey text on white blends towards white,
    // so its edges add nothing to the count.
    int n = 0;
    const QRect rect = area.intersected(image.rect());
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        for (int x = rect.left(); x <= rect.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.red() < colour.red() && c.green() < colour.green() && c.blue() < colour.blue())
                ++n;
        }
    }
    return n;
}

// The rows that hold anything but white.
QList<int> inkRows(const QImage &image)
{
    // The rows come in ascending order, so first() and last() are the top and bottom of the ink. A
    // blank image gives an empty list, which the caller has to rule out before asking for either.
    QList<int> rows;
    for (int y = 0; y < image.height(); ++y) {
        if (!isWhite(image, QRect(0, y, image.width(), 1)))
            rows << y;
    }
    return rows;
}

// Paints the top-left square, as wide as the shorter side, in one colour and the remainder in
// another, so a wrong crop shows up as the second colour. At 160x120 the square is 120 wide and a
// strip of 40 columns remains on the right; at 120x160 the strip is the bottom 40 rows.
void writePicture(const QString &path, const QSize &size, const QColor &square, const QColor &rest)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(rest);
    const int side = qMin(size.width(), size.height());
    QPainter painter(&image);
    painter.fillRect(QRect(0, 0, side, side), square);
    // Painting has to be finished before the image is saved.
    painter.end();
    // The format is named instead of being left to the path's suffix: PNG is lossless, so the
    // exact colours counted later survive the file. A failed save marks the running test as failed
    // but returns from this helper only.
    QVERIFY(image.save(path, "PNG"));
}

} // namespace

// Each test takes its expected values from its data rows, builds a fresh one-row model, changes
// the record where needed and paints a single cell or header into an image. The temp folder and
// the environment are shared by the whole run.
class TestBadgeDetailDelegate : public QObject
{
    Q_OBJECT
    std::unique_ptr<PrivateTempFolder> mTemp;
    // Declared after mTemp, so it is destroyed before the folder even when cleanupTestCase has not
    // reset it.
    std::unique_ptr<TestEnv> mEnv;

    // One row of the given kind in a model of its own.
    struct OneRow
    {
        // The model keeps the address of this record. Tests can therefore change the record after
        // construction and the next paint sees it, but a copied OneRow would have a model still
        // pointing into the first one. Being declared before the model, the record also outlives
        // it.
        BadgeDetail record;
        BadgeDetailViewModel model{*PlatMgr::instance()->downloads()};
        explicit OneRow(const BadgeDetail &r) : record(r) { model.mRows = {&record}; }
    };

private Q_SLOTS:
    void initTestCase()
    {
        // Registers the answer resource collection explicitly, which Qt requires when resources
        // are linked in from a static library.
        Q_INIT_RESOURCE(answer);
        // Fixed arguments instead of the screen's own values: the pixel rectangles and point sizes
        // written in the tests below hold for this one scale.
        setScaleRates(96, 1920);
        // The folder comes first, so that it is in place when the environment is built.
        mTemp = std::make_unique<PrivateTempFolder>();
        mEnv = std::make_unique<TestEnv>();
    }
    void cleanupTestCase()
    {
        // Reverse of the setup order: the environment goes while its folder still exists.
        mEnv.reset();
        mTemp.reset();
    }

    void statusWords_data()
    {
        // Statuses 0 and 2 share a word, and values outside 0..5, here 17 and -1, fall back to
        // that same grey word instead of a blank cell.
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("word");
        QTest::addColumn<QColor>("colour");
        QTest::newRow("0 issued") << 0 << QStringLiteral("已颁发") << kGrey;
        QTest::newRow("1 undone") << 1 << QStringLiteral("已撤销") << kRed;
        QTest::newRow("2 from the platform") << 2 << QStringLiteral("已颁发") << kGrey;
        QTest::newRow("3 waiting") << 3 << QStringLiteral("待审核") << kRed;
        QTest::newRow("4 rejected") << 4 << QStringLiteral("已驳回") << kRed;
        QTest::newRow("5 audited") << 5 << QStringLiteral("已审核") << kGrey;
        QTest::newRow("unknown") << 17 << QStringLiteral("已颁发") << kGrey;
        QTest::newRow("negative") << -1 << QStringLiteral("已颁发") << kGrey;
    }
    void statusWords()
    {
        QFETCH(int, status);
        QFETCH(QString, word);
        QFETCH(QColor, colour);
        OneRow one(row(0, 0));
        one.record.status = status;
        const QSize size(90, 85);
        const QImage cell = paintCell(one.model, 0, BadgeDetailViewModel::StatusColumn, size);
        // Requires real ink in the full colour first. If no glyphs could be drawn, both images
        // below would be plain white and would compare equal.
        QVERIFY(countColour(cell, cell.rect(), colour) > 10);
        // The whole cell is compared, so anything drawn besides the centred word fails too.
        QCOMPARE(cell, expectedText(size, word, colour, scaledFontPointSize(15), Qt::AlignCenter));
    }

    void operationWords_data()
    {
        // An empty word stands for a cell that must stay white; its invalid colour is not looked
        // at. Both 0 and the unknown 6 are such cases.
        QTest::addColumn<int>("operation");
        QTest::addColumn<QString>("word");
        QTest::addColumn<QColor>("colour");
        QTest::newRow("0 none") << 0 << QString() << QColor();
        QTest::newRow("1 details") << 1 << QStringLiteral("详情") << kLink;
        QTest::newRow("2 modify") << 2 << QStringLiteral("修改") << kLink;
        QTest::newRow("3 undo") << 3 << QStringLiteral("撤销") << kRed;
        QTest::newRow("4 approve") << 4 << QStringLiteral("批准") << kLink;
        QTest::newRow("5 reject") << 5 << QStringLiteral("驳回") << kRed;
        QTest::newRow("6 unknown") << 6 << QString() << QColor();
    }
    void operationWords()
    {
        QFETCH(int, operation);
        QFETCH(QString, word);
        QFETCH(QColor, colour);
        const QSize size(70, 85);
        // Each operation is tried in all three operation columns, since its word and colour must
        // not depend on the slot it stands in.
        for (int slot = 0; slot < 3; ++slot) {
            OneRow one(row(0, 0));
            // Clears what row() put there, so the operation under test is the only one in the
            // record and a delegate reading the wrong slot would leave the cell blank.
            one.record.operations = {{0, 0, 0}};
            one.record.operations[std::size_t(slot)] = operation;
            const QImage cell =
                paintCell(one.model, 0, BadgeDetailViewModel::FirstOperationColumn + slot, size);
            // With no word expected the cell has to be entirely white, and there is no text image
            // to compare it with.
            if (word.isEmpty()) {
                QVERIFY(isWhite(cell, cell.rect()));
                continue;
            }
            QVERIFY(countColour(cell, cell.rect(), colour) > 10);
            QCOMPARE(cell, expectedText(size, word, colour, scaledFontPointSize(15), Qt::AlignCenter));
        }
    }

    void pointsBubble_data()
    {
        QTest::addColumn<int>("points");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QColor>("fill");
        QTest::addColumn<int>("pointSize");
        // The sign picks the fill: zero counts as positive and is blue with a plus sign, negative
        // points are red.
        const QColor blue(6, 135, 234);
        const QColor red(250, 77, 77);
        // The point size follows the length of the text with its sign: up to three characters get
        // 12, four get 8, five get 7 and six get 6. So +20 is drawn at 12 but +100 at 8.
        QTest::newRow("zero") << 0 << QStringLiteral("+0") << blue << 12;
        QTest::newRow("minus five") << -5 << QStringLiteral("-5") << red << 12;
        QTest::newRow("plus twenty") << 20 << QStringLiteral("+20") << blue << 12;
        QTest::newRow("plus hundred") << 100 << QStringLiteral("+100") << blue << 8;
        QTest::newRow("minus 999") << -999 << QStringLiteral("-999") << red << 8;
        QTest::newRow("five characters") << 1000 << QStringLiteral("+1000") << blue << 7;
        QTest::newRow("six characters") << -10000 << QStringLiteral("-10000") << red << 6;
    }
    void pointsBubble()
    {
        QFETCH(int, points);
        QFETCH(QString, text);
        QFETCH(QColor, fill);
        QFETCH(int, pointSize);
        OneRow one(row(0, 0));
        one.record.bonuspoint = points;
        const QSize size(140, 85);
        const QImage cell = paintCell(one.model, 0, BadgeDetailViewModel::BadgeColumn, size);

        // The picture square: 59 wide, centred; the bubble centred 10 left of and 10 below its
        // top-right corner, 36 across.
        const QRect square(40, 13, 59, 59);
        // With the square at 40,13 and 59 wide, the centre is 40 + 59 - 10 = 89 across and 13 + 10
        // = 23 down.
        const QPoint centre(square.x() + square.width() - 10, square.y() + 10);
        // The bubble starts at 71,5 and covers x 71..106 and y 5..40. The picture square begins at
        // y 13 and ends at x 98, so the bubble stands 8 pixels out above it and 8 to the right.
        const QRect bubble(centre - QPoint(18, 18), QSize(36, 36));
        QImage expected(bubble.size(), QImage::Format_ARGB32_Premultiplied);
        // The whole rectangle is filled, not a circle; the corners are left out of the comparison
        // below.
        expected.fill(fill);
        {
            // The inner block ends this painter before the pixels of the image are read.
            QPainter painter(&expected);
            painter.setFont(tableFont(scaledFontPointSize(pointSize)));
            painter.setPen(Qt::white);
            painter.drawText(expected.rect(), Qt::AlignCenter, text);
        }
        int compared = 0;
        int light = 0;
        for (int y = 0; y < bubble.height(); ++y) {
            for (int x = 0; x < bubble.width(); ++x) {
                // Position of the pixel's middle relative to the bubble's centre: pixel 0,0
                // becomes -17.5,-17.5 and pixel 17,17 becomes -0.5,-0.5.
                const QPointF p(x + 0.5 - 18, y + 0.5 - 18);
                // Compares only within radius 15 of the bubble's 18. The outer three pixels hold
                // the smoothed rim, which mixes the fill with the picture or the white cell behind
                // it.
                if (p.x() * p.x() + p.y() * p.y() > 15 * 15)
                    continue;
                const QColor got = cell.pixelColor(bubble.topLeft() + QPoint(x, y));
                if (got != expected.pixelColor(x, y))
                    QFAIL(qPrintable(QStringLiteral("bubble differs at %1,%2").arg(x).arg(y)));
                ++compared;
                // Small sizes leave few pixels fully white: count the light ones.
                light += got.green() > 200;
            }
        }
        // A circle of radius 15 has an area of about 707 pixels, so this bound shows that the loop
        // really compared the disc.
        QVERIFY(compared > 600);
        // The fills have a green of 135 (blue) and 77 (red), both below the 200 asked for above,
        // so the light pixels come from the white digits.
        QVERIFY(light > 5);
        // The badge's default picture below the bubble, nothing outside the square.
        QVERIFY(
            !isWhite(cell, QRect(square.left(), square.center().y(), square.width(), square.height() / 2)));
        // Only the left side and the strip below are tested for white, because the bubble rightly
        // reaches past the top and right edges of the square.
        QVERIFY(isWhite(cell, QRect(0, 0, square.left(), size.height())));
        QVERIFY(isWhite(cell, QRect(0, square.bottom() + 1, size.width(), size.height())));
    }

    void pictureSquare_data()
    {
        QTest::addColumn<QSize>("cell");
        QTest::addColumn<QRect>("square");
        // In these rows the side is 70% of the shorter edge, rounded down, and the offsets are
        // halved and rounded down. For 140x85: 85 * 0.7 = 59.5 gives 59, (140 - 59) / 2 gives 40
        // and (85 - 59) / 2 gives 13. For 100x151 the width decides: 70 at 15,40.
        QTest::newRow("wide") << QSize(140, 85) << QRect(40, 13, 59, 59);
        QTest::newRow("tall") << QSize(100, 151) << QRect(15, 40, 70, 70);
        QTest::newRow("odd") << QSize(121, 77) << QRect(34, 12, 53, 53);
    }
    void pictureSquare()
    {
        QFETCH(QSize, cell);
        QFETCH(QRect, square);
        // The cell is moved off the origin here because the painted cells below start at 0,0 and
        // would not show a forgotten offset.
        QCOMPARE(BadgeDetailDelegate::pictureSquare(QRect(QPoint(7, 9), cell)), square.translated(7, 9));

        // An award's photo, wider than tall: only its top-left square shows, filling the square.
        const QString url = QStringLiteral("http://127.0.0.1:9/upload/res/square_%1.jpg").arg(cell.width());
        // Writing the photo where the temp path of its url points gives the delegate a local file
        // to show. The cell width in the name keeps the rows from sharing a file.
        writePicture(DataDir::tempFilePath(url), QSize(160, 120), QColor(46, 158, 91), QColor(30, 60, 200));
        OneRow one(row(0, 0, {media(kPicture, url)}));
        // The cell is painted with the photo once it is decoded, however long that takes.
        QVERIFY(waitUntilDecoded(DataDir::tempFilePath(url)));
        const QImage image = paintCell(one.model, 0, BadgeDetailViewModel::MediaColumn, cell);
        // Every pixel of the square must have the exact green, which proves both the crop and that
        // the photo is scaled to fill the square without a border.
        QCOMPARE(countColour(image, square, QColor(46, 158, 91)), square.width() * square.height());
        // A crop from the middle of the 160x120 photo would start at column 20 and bring in 20
        // columns of the blue strip.
        QCOMPARE(countColour(image, image.rect(), QColor(30, 60, 200)), 0);
        QVERIFY(isWhite(image, QRect(0, 0, square.left(), cell.height())));
        QVERIFY(isWhite(image, QRect(square.right() + 1, 0, cell.width(), cell.height())));
    }

    void mediaCells_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("withResource");
        QTest::newRow("no resource") << 0 << false;
        QTest::newRow("picture") << kPicture << true;
        QTest::newRow("video") << kVideo << true;
    }
    void mediaCells()
    {
        QFETCH(int, type);
        QFETCH(bool, withResource);
        const QString url = QStringLiteral("http://127.0.0.1:9/upload/res/cover_%1.jpg").arg(type);
        // A cover taller than wide, the opposite of the photo in pictureSquare; the part to be cut
        // off is the bottom 40 rows.
        writePicture(DataDir::tempFilePath(url), QSize(120, 160), QColor(240, 140, 20), QColor(120, 40, 160));
        OneRow one(withResource ? row(0, 0, {media(type, url)}) : row(0, 0));
        if (withResource)
            QVERIFY(waitUntilDecoded(DataDir::tempFilePath(url)));
        const QSize size(120, 85);
        const QImage image = paintCell(one.model, 0, BadgeDetailViewModel::MediaColumn, size);
        if (!withResource) {
            QVERIFY(isWhite(image, image.rect()));
            return;
        }
        // Same arithmetic as in pictureSquare_data: 59 wide in a cell 85 high, (120 - 59) / 2 = 30
        // across and 13 down.
        const QRect square(30, 13, 59, 59);
        // The corners of the square show the cover either way; its middle the play mark for a
        // video only.
        QCOMPARE(
            countColour(image, QRect(square.topLeft() + QPoint(2, 2), QSize(8, 8)), QColor(240, 140, 20)),
            64);
        // Covers x 79..86 and y 62..69, two pixels in from the corner at 88,71. If the whole
        // 120x160 cover were squeezed into the square, its purple strip would take the bottom
        // quarter, from about y 57, and none of these 64 pixels would be orange.
        QCOMPARE(
            countColour(image, QRect(square.bottomRight() - QPoint(9, 9), QSize(8, 8)), QColor(240, 140, 20)),
            64);
        // The play mark is white and almost opaque.
        const QColor middle = image.pixelColor(square.center() + QPoint(2, 0));
        // One comparison for both rows: the video must be near white here and the picture must
        // not. The orange cover has a blue of only 20, so it cannot pass for the mark.
        QCOMPARE(middle.red() > 230 && middle.green() > 230 && middle.blue() > 230, type == kVideo);
    }

    void textCells_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("text");
        // The line break is part of the cell's text, so this name takes two lines even where one
        // would be wide enough.
        QTest::newRow("name of several") << 1 << 120 << QStringLiteral("刘佳怡\n等3位同学");
        QTest::newRow("count") << 3 << 80 << QStringLiteral("3");
        QTest::newRow("time") << 6 << 180 << QStringLiteral("2024-03-15 10:12:00");
        // The same text in half the width, so the outcome depends on the wrap flag.
        QTest::newRow("time in a narrow cell") << 6 << 90 << QStringLiteral("2024-03-15 10:12:00");
    }
    void textCells()
    {
        QFETCH(int, column);
        QFETCH(int, width);
        QFETCH(QString, text);
        OneRow one(row(0, 3));
        const QSize size(width, 85);
        QCOMPARE(
            paintCell(one.model, 0, column, size),
            expectedText(size, text, kGrey, scaledFontPointSize(15), Qt::AlignCenter | Qt::TextWordWrap));
    }

    void headerTexts_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("pointSize");
        QTest::addColumn<int>("flags");
        const int centred = Qt::AlignCenter;
        const int left = Qt::AlignLeft | Qt::AlignVCenter;
        const int wrap = Qt::TextWordWrap;
        // Length picks size and wrapping: up to 5 characters 15 on one line, 6 to 8 characters 12
        // on one line, 9 to 12 characters 15 wrapped, 13 characters 12 wrapped. The rows stand on
        // both sides of each switch.
        QTest::newRow("5 characters") << 5 << QStringLiteral("图片和视频") << 15 << centred;
        QTest::newRow("6 characters") << 2 << QStringLiteral("班级小红花榜") << 12 << centred;
        QTest::newRow("8 characters") << 2 << QStringLiteral("本周颁发的小红花") << 12 << centred;
        QTest::newRow("9 characters") << 2 << QStringLiteral("本学期颁发的小红花") << 15 << (centred | wrap);
        QTest::newRow("12 characters")
            << 2 << QStringLiteral("本学期全班同学得到小红花") << 15 << (centred | wrap);
        QTest::newRow("13 characters")
            << 2 << QStringLiteral("本学期全班同学得到的小红花") << 12 << (centred | wrap);
        // Column 4 differs in alignment only: its header starts at the left, while size and
        // wrapping follow the length as elsewhere.
        QTest::newRow("remark column") << 4 << QStringLiteral("评语") << 15 << left;
        QTest::newRow("remark column, 10")
            << 4 << QStringLiteral("老师给学生写下的评语") << 15 << (left | wrap);
        QTest::newRow("empty") << 9 << QString() << 15 << centred;
    }
    void headerTexts()
    {
        QFETCH(int, column);
        QFETCH(QString, text);
        QFETCH(int, pointSize);
        QFETCH(int, flags);
        const QSize size(120, 55);
        const QImage cell = paintHeaderCell(column, size, text);
        QCOMPARE(cell, expectedText(size, text, Qt::black, scaledFontPointSize(pointSize), flags));
        // Works both ways: a text must leave black pixels, so two blank images cannot pass as
        // equal, and the empty header must leave none.
        QCOMPARE(countColour(cell, cell.rect(), Qt::black) > 0, !text.isEmpty());
    }

    void checkBoxes_data()
    {
        QTest::addColumn<bool>("header");
        QTest::addColumn<bool>("checked");
        QTest::newRow("header checked") << true << true;
        QTest::newRow("header unchecked") << true << false;
        QTest::newRow("row checked") << false << true;
        QTest::newRow("row unchecked") << false << false;
    }
    void checkBoxes()
    {
        QFETCH(bool, header);
        QFETCH(bool, checked);
        const QSize size(60, 85);
        OneRow one(row(0, 0));
        one.record.selected = checked;
        // The header gets its state as an argument, while a row's box is painted from the record's
        // selected flag set above.
        const QImage cell = header ? paintHeaderCell(0, size, checked) : paintCell(one.model, 0, 0, size);
        // A 20 pixel box centred in 60x85: (60 - 20) / 2 = 20 across and (85 - 20) / 2 = 32 down,
        // rounded down.
        const QRect box(20, 32, 20, 20);
        QCOMPARE(cell.pixelColor(box.topLeft() + QPoint(4, 4)),
                 checked ? QColor(0x00, 0xBA, 0x7C) : QColor(Qt::white));
        // An unchecked box has a white inside, so this asks for its outline.
        QVERIFY(!isWhite(cell, box));
        QVERIFY(isWhite(cell, QRect(0, 0, box.left(), size.height())));
        QVERIFY(isWhite(cell, QRect(box.right() + 1, 0, size.width(), size.height())));
    }

    // Title and remark: the title black, the remark grey, never more than two lines, centred.
    void remark_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("remark");
        QTest::addColumn<int>("lines");
        QTest::newRow("short") << QStringLiteral("积极发言") << QStringLiteral("很好") << 1;
        QTest::newRow("two lines") << QStringLiteral("积极发言")
                                   << QStringLiteral("回答问题声音响亮，思路清楚") << 2;
        QTest::newRow("long") << QStringLiteral("积极发言")
                              << QStringLiteral("回答问题声音响亮，思路清楚，还能帮助同桌理解题目的意思，"
                                                "课后主动整理笔记并和同学分享学习方法")
                              << 2;
    }
    void remark()
    {
        QFETCH(QString, title);
        QFETCH(QString, remark);
        QFETCH(int, lines);
        OneRow one(row(0, 0));
        one.record.badgeName = title;
        one.record.remark = remark;
        const QSize size(230, 85);
        const QImage cell = paintCell(one.model, 0, BadgeDetailViewModel::RemarkColumn, size);

        // Measuring through a painter on the same kind of image gives font metrics for the same
        // device resolution as the painted cell.
        QImage scratch(size, QImage::Format_ARGB32_Premultiplied);
        QPainter measure(&scratch);
        measure.setFont(tableFont(scaledFontPointSize(15)));
        const QFontMetrics metrics = measure.fontMetrics();
        // The cell less a margin of 5 on every side: 230 - 10 = 220 wide and 85 - 10 = 75 high.
        const QRect inner(5, 5, 220, 75);
        const int flags = Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap;
        // One line of the table's text, whichever font draws its glyphs.
        const int line = qMax(metrics.boundingRect(inner, flags, QStringLiteral("1")).height(),
                              metrics.boundingRect(inner, flags, QStringLiteral("中")).height());
        const int needed = metrics.boundingRect(inner, flags, title + QStringLiteral("：") + remark).height();
        // Checks the data row itself: the text must really need more than one line exactly when
        // the row says 2, otherwise the checks below would test the wrong case.
        QCOMPARE(needed > line, lines == 2);
        const int box = qMin(needed, 2 * line);
        const int top = (size.height() - box) / 2;

        // Ink only inside the box of one or two lines, on each of them.
        const QList<int> ink = inkRows(cell);
        // Has to come before first() and last(), which may not be called on an empty list.
        QVERIFY(!ink.isEmpty());
        QVERIFY2(ink.first() >= top && ink.last() < top + box,
                 qPrintable(QStringLiteral("ink %1..%2, box %3..%4")
                                .arg(ink.first())
                                .arg(ink.last())
                                .arg(top)
                                .arg(top + box)));
        QVERIFY(!isWhite(cell, QRect(0, top, size.width(), line)));
        if (lines == 2)
            QVERIFY(!isWhite(cell, QRect(0, top + line, size.width(), box - line)));
        QVERIFY(isWhite(cell, QRect(0, 0, 5, size.height())));

        // Black where the title stands, grey and nothing darker after it.
        const int titleWidth = metrics.horizontalAdvance(title);
        QVERIFY(countColour(cell, QRect(5, top, titleWidth, line), Qt::black) > 0);
        // Starts behind the colon, so the colour of the colon itself is left open.
        const QRect after(5 + metrics.horizontalAdvance(title + QStringLiteral("：")), top, 220, line);
        QVERIFY(countColour(cell, after, kGrey) > 0);
        QCOMPARE(darkerThan(cell, after, kGrey), 0);
        if (lines == 2) {
            // The short title ends on the first line, so everything on the second belongs to the
            // remark and must be grey.
            const QRect second(5, top + line, 220, box - line);
            QVERIFY(countColour(cell, second, kGrey) > 0);
            QCOMPARE(darkerThan(cell, second, kGrey), 0);
        }
    }

    // Every cell leaves the painter as it found it.
    void painterStateKept()
    {
        OneRow one(row(3, 3, {media(kVideo, QStringLiteral("http://127.0.0.1:9/upload/res/cover_169.jpg"))}));
        // Sixty characters need far more than two lines in a cell 200 wide, so the remark column
        // has to shorten its text here as well.
        one.record.remark = QString(60, QChar(0x597D));
        QImage image(200, 100, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setFont(QFont(QStringLiteral("Serif"), 9));
        painter.setPen(Qt::green);
        painter.setBrush(Qt::yellow);
        // Read back from the painter instead of reusing the font passed in, because a painter may
        // resolve a font against its device.
        const QFont font = painter.font();
        BadgeDetailDelegate delegate;
        const QRect cell(0, 0, 200, 100);
        for (int column = 0; column < BadgeDetailViewModel::ColumnCount; ++column) {
            // Body and header are painted over each other in the same rectangle; only the
            // painter's state matters here, not the picture.
            delegate.paint(&painter, MyModelIndex(0, column, &one.model), cell);
            delegate.paintHeader(&painter, column, cell, one.model.headerData(column));
            QCOMPARE(painter.pen().color(), QColor(Qt::green));
            QCOMPARE(painter.brush().color(), QColor(Qt::yellow));
            QCOMPARE(painter.font(), font);
            QVERIFY(!painter.hasClipping());
            QVERIFY(!painter.testRenderHint(QPainter::Antialiasing));
            QVERIFY(!painter.testRenderHint(QPainter::SmoothPixmapTransform));
        }
    }

    // Columns beyond the table paint nothing.
    void otherColumnsBlank_data()
    {
        // The two nearest columns outside the valid range, -1 and ColumnCount. The header's text
        // is also asked of the model for them, so headerData has to accept both.
        QTest::addColumn<int>("column");
        QTest::newRow("before the first") << -1;
        QTest::newRow("after the last") << int(BadgeDetailViewModel::ColumnCount);
    }
    void otherColumnsBlank()
    {
        QFETCH(int, column);
        OneRow one(row(0, 3));
        QVERIFY(isWhite(paintCell(one.model, 0, column, QSize(100, 85)), QRect(0, 0, 100, 85)));
        QVERIFY(isWhite(paintHeaderCell(column, QSize(100, 55), one.model.headerData(column)),
                        QRect(0, 0, 100, 55)));
    }
};

// Creates the application object that fonts and text drawing need. The .moc include after it is
// required because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestBadgeDetailDelegate)
#include "tst_badgedetaildelegate.moc"
