/*
 * Drives the roster's student card as a widget on its own, finding its child labels by object name
 * and comparing their geometry, text and visibility with worked numbers. Pictures are compared by
 * pixmap cache key against the shared PixmapCache, not by pixels, so a match means the card shows
 * the cached picture itself. The scale is fixed once before the tests, and the expected pixel
 * sizes depend on it. Tests build their own cards but share the cache and the test environment, so
 * the one that writes a photo file uses a student id of its own.
 */
#include "decodedpicture.h"
#include "foundation/pixmapcache.h"
#include "foundation/scale.h"
#include "foundation/scaledimage.h"
#include "foundation/studentdata.h"
#include "roster/studentitem.h"
#include "testenv.h"
#include "testwaits.h"

#include <QDir>
#include <QImage>
#include <QLabel>
#include <QSet>
#include <QtTest>

namespace {

// The sid also goes into the photo address, so 7001 and 7002 have different ones. Tests that don't
// care about the photo take the default.
Student sampleStudent(int sid = 7001)
{
    Student s;
    s.sid = sid;
    s.empName = QStringLiteral("王小明");
    s.sex = 1;
    s.imgUrl = QStringLiteral("http://127.0.0.1/photo/%1.png").arg(sid);
    s.imageLastUpdateTime = QStringLiteral("2024-03-01 08:00:00");
    return s;
}

// Returns null when no label has that name. Callers use the result unchecked, so the names here
// must equal the object names the card sets.
QLabel *part(const StudentItem &item, const char *name)
{
    return item.findChild<QLabel *>(QLatin1String(name));
}

// Copies of a QPixmap share one key until one of them is changed, while a scaled copy or a second
// load of the same file gets a new key.
qint64 shownKey(const StudentItem &item, const char *name)
{
    return part(item, name)->pixmap(Qt::ReturnByValue).cacheKey();
}

// A path with no picture gives -1. That can't match a label without a pixmap, whose key is 0, so
// two missing pictures don't pass as equal.
qint64 cachedKey(const QString &path)
{
    const QPixmap *p = PixmapCache::instance()->get(path, QString());
    return p ? p->cacheKey() : -1;
}

// The card's text is compared as a raw string, so the spaces around "=" and the quotes matter. The
// text goes in last, so a "%" in it is not taken for a placeholder.
QString piece(const char *colour, int size, const QString &text)
{
    return QStringLiteral("<font color = %1 style='font-size:%2px'>%3</font>")
        .arg(QLatin1String(colour))
        .arg(size)
        .arg(text);
}

} // namespace

// mEnv is owned here by hand: made before the first test and deleted after the last, once the
// picture reads have ended.
class TestStudentItem : public QObject
{
    Q_OBJECT
    TestEnv *mEnv = nullptr;

private Q_SLOTS:
    void initTestCase()
    {
        // Registers the compiled-in pictures; it has to come before the first card or cache lookup
        // asks for a ":/" path.
        Q_INIT_RESOURCE(answer);
        mEnv = new TestEnv(0);
        // Pins the scale so that the card is 90 × 160 whatever screen the test runs on.
        setScaleRates(96, 1920);
    }
    void cleanupTestCase()
    {
        // A picture read still on the pool after the last test would log while the test log closes.
        QVERIFY(ScaledImage::waitForIdle(60000));
        delete mEnv;
    }

    // The five children, found by name, where the card is designed to have them.
    void childrenAtConstruction()
    {
        StudentItem item(sampleStudent(), true);
        QCOMPARE(item.size(), QSize(90, 160));
        QCOMPARE(part(item, "headFrame")->geometry(), QRect(0, 0, 90, 125));
        // Inside the 90 × 125 frame this leaves 7 px left and right (7 + 76 + 7), 9 above and 10
        // below.
        QCOMPARE(part(item, "studentImage")->geometry(), QRect(7, 9, 76, 106));
        QCOMPARE(part(item, "studentName")->geometry(), QRect(0, 125, 90, 35));
        QCOMPARE(part(item, "studentName")->text(), QStringLiteral("王小明"));
        // 19 px holds until the first resize; proportionalRelayout finds 17 px after a return to
        // this same size.
        QVERIFY(part(item, "studentName")->styleSheet().contains(QStringLiteral("font-size: 19px")));
        // 68 is 90 - 22, the card's width less the mark's; 5 less leaves a 5 px gap on the right,
        // like the one at the top.
        QCOMPARE(part(item, "studentCheckBox")->geometry(), QRect(68 - 5, 5, 22, 22));
        // The card was never shown, so isVisible() would be false for every child; isHidden()
        // tells whether the mark itself was hidden.
        QVERIFY(part(item, "studentCheckBox")->isHidden());
        // Lies along the photo's lower edge: 90 + 25 = 115 = 9 + 106. Being on top of the photo,
        // it must let clicks through, as checked next.
        QCOMPARE(part(item, "labelBonusPoints")->geometry(), QRect(7, 90, 76, 25));
        QVERIFY(part(item, "labelBonusPoints")->testAttribute(Qt::WA_TransparentForMouseEvents));
        QCOMPARE(shownKey(item, "headFrame"), cachedKey(QStringLiteral(":/images/head_frame.png")));
        QCOMPARE(item.sex(), 1);
        QVERIFY(!item.isChecked());
    }

    // Points then 分, a slash, then the count; negative points are grey at the same size; 1000 points or 100
    // badges drop to three quarters. The size follows the card's height: 17 px at the design height of a 1920
    // screen, 24 px at 233 high.
    void pointsLabel_data()
    {
        QTest::addColumn<int>("points");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("height");
        QTest::addColumn<QString>("text");
        // The slash has its own colour and keeps the full size even in the rows where the numbers
        // shrink.
        const QString slash17 = piece("#333333", 17, QStringLiteral("/"));
        const QString slash24 = piece("#333333", 24, QStringLiteral("/"));
        QTest::newRow("100/10") << 100 << 10 << 160
                                << piece("#b03314", 17, QStringLiteral("100分")) + slash17 +
                                       piece("#b03314", 17, QStringLiteral("10"));
        // Grey applies to the points alone; the count keeps the normal colour.
        QTest::newRow("-5/3 grey") << -5 << 3 << 160
                                   << piece("#808080", 17, QStringLiteral("-5分")) + slash17 +
                                          piece("#b03314", 17, QStringLiteral("3"));
        QTest::newRow("999/99 full size") << 999 << 99 << 160
                                          << piece("#b03314", 17, QStringLiteral("999分")) + slash17 +
                                                 piece("#b03314", 17, QStringLiteral("99"));
        // Three quarters of 17 is 12.75, cut to 12. In the resized row 24 gives exactly 18.
        QTest::newRow("1000/100 three quarters") << 1000 << 100 << 160
                                                 << piece("#b03314", 12, QStringLiteral("1000分")) + slash17 +
                                                        piece("#b03314", 12, QStringLiteral("100"));
        // 17 × 233 / 160 = 24.76, cut to 24.
        QTest::newRow("100/10 resized") << 100 << 10 << 233
                                        << piece("#b03314", 24, QStringLiteral("100分")) + slash24 +
                                               piece("#b03314", 24, QStringLiteral("10"));
        QTest::newRow("-5/3 resized") << -5 << 3 << 233
                                      << piece("#808080", 24, QStringLiteral("-5分")) + slash24 +
                                             piece("#b03314", 24, QStringLiteral("3"));
        QTest::newRow("999/99 resized") << 999 << 99 << 233
                                        << piece("#b03314", 24, QStringLiteral("999分")) + slash24 +
                                               piece("#b03314", 24, QStringLiteral("99"));
        QTest::newRow("1000/100 resized") << 1000 << 100 << 233
                                          << piece("#b03314", 18, QStringLiteral("1000分")) + slash24 +
                                                 piece("#b03314", 18, QStringLiteral("100"));
    }
    void pointsLabel()
    {
        QFETCH(int, points);
        QFETCH(int, count);
        QFETCH(int, height);
        QFETCH(QString, text);
        StudentItem item(sampleStudent(), true);
        // A hidden widget gets its resize event only when it is shown, and isVisible() below needs
        // a shown parent.
        item.show();
        // 131 keeps the card's proportions: 90 × 233 / 160 = 131.06.
        item.setFixedSize(height == 160 ? 90 : 131, height);
        QTRY_COMPARE(item.height(), height);
        // The count comes first here, although the label and the row names put the points first.
        item.setBonusPoints(count, points);
        QLabel *label = part(item, "labelBonusPoints");
        QCOMPARE(label->text(), text);
        QCOMPARE(label->textFormat(), Qt::RichText);
        QVERIFY(label->isVisible());
        QCOMPARE(item.bonusPoints(), points);
        QCOMPARE(item.badgeCount(), count);

        // A resize after the points were set rebuilds the text at the new size.
        StudentItem resized(sampleStudent(), true);
        resized.show();
        resized.setBonusPoints(count, points);
        resized.setFixedSize(height == 160 ? 90 : 131, height);
        // The text was first built for the height of 160, so the 233 rows wait here until the
        // resize has replaced it.
        QTRY_COMPARE(part(resized, "labelBonusPoints")->text(), text);
    }

    void pointsHiddenWithoutShowPoints()
    {
        StudentItem item(sampleStudent(), false);
        // Without this the label would count as invisible whatever the card did. Setting points,
        // resizing and entering multiple selection must all leave it hidden.
        item.show();
        item.setBonusPoints(10, 100);
        item.setFixedSize(131, 233);
        QTRY_COMPARE(item.height(), 233);
        QVERIFY(!part(item, "labelBonusPoints")->isVisible());
        item.setMultiSelectMode(true);
        QVERIFY(!part(item, "labelBonusPoints")->isVisible());
    }

    // Children follow the card's height in proportion (r = 233 / 160); the check mark keeps
    // its size in the top right corner and the name takes the points' font size.
    void proportionalRelayout()
    {
        StudentItem item(sampleStudent(), true);
        item.show();
        item.setFixedSize(131, 233);
        // Results are cut, not rounded: 125 × 1.45625 = 182.03 gives 182, and the name's 35 gives
        // 50.97, so 50. The other parts are compared without waiting, so they have to move in the
        // same pass as the frame.
        QTRY_COMPARE(part(item, "headFrame")->geometry(), QRect(0, 0, 131, 182));
        QCOMPARE(part(item, "studentImage")->geometry(), QRect(10, 13, 110, 154));
        QCOMPARE(part(item, "studentName")->geometry(), QRect(0, 182, 131, 50));
        QVERIFY(part(item, "studentName")->styleSheet().contains(QStringLiteral("font-size: 24px")));
        QCOMPARE(part(item, "studentCheckBox")->geometry(), QRect(131 - 22 - 5, 5, 22, 22));
        QCOMPARE(part(item, "labelBonusPoints")->geometry(), QRect(10, 131, 110, 36));

        // Back at the design size everything is where it was built, and the name is 17 px.
        item.setFixedSize(90, 160);
        QTRY_COMPARE(part(item, "headFrame")->geometry(), QRect(0, 0, 90, 125));
        QCOMPARE(part(item, "studentImage")->geometry(), QRect(7, 9, 76, 106));
        QCOMPARE(part(item, "studentCheckBox")->geometry(), QRect(68 - 5, 5, 22, 22));
        QVERIFY(part(item, "studentName")->styleSheet().contains(QStringLiteral("font-size: 17px")));
    }

    // A name from the platform is plain text (tags show as typed, nothing turns bold); one too
    // long for the card is cut with "…" and whole in the tooltip.
    void nameIsPlainAndElided_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("cut");
        QTest::newRow("short") << QStringLiteral("王小明") << false;
        // The tags count towards the width because they are shown as typed, so even two characters
        // in bold tags are too wide.
        QTest::newRow("tags") << QStringLiteral("<b>粗体</b>") << true;
        QTest::newRow("long") << QStringLiteral("欧阳诸葛司马长名字同学") << true;
        QTest::newRow("long tags") << QStringLiteral("<i>欧阳诸葛司马长名字</i>") << true;
    }
    void nameIsPlainAndElided()
    {
        QFETCH(QString, name);
        QFETCH(bool, cut);
        Student student = sampleStudent();
        student.empName = name;
        StudentItem item(student, true);
        item.show();
        // The width is measured with the label's own font, which its style sheet has settled by
        // the time the card is on screen.
        QVERIFY(QTest::qWaitForWindowExposed(&item, kWindowWaitMs));
        auto *label = part(item, "studentName");
        QCOMPARE(label->textFormat(), Qt::PlainText);
        const QString shown = label->text();
        QVERIFY2(label->fontMetrics().horizontalAdvance(shown) <= label->contentsRect().width(),
                 qPrintable(shown));
        if (cut) {
            QVERIFY2(shown.endsWith(QStringLiteral("…")), qPrintable(shown));
            // Without the one-character "…" the rest must be the start of the name, so the cut is
            // at the end and not in the middle.
            QVERIFY(name.startsWith(shown.chopped(1)));
            QCOMPARE(label->toolTip(), name);
        } else {
            QCOMPARE(shown, name);
            QCOMPARE(label->toolTip(), QString());
        }
    }

    // The mark shows the state it is given; leaving multiple selection unchecks a checked card
    // and only hides an unchecked one; outside the mode a card can be checked without showing it.
    void checkMark_data()
    {
        QTest::addColumn<bool>("modeOn");
        QTest::addColumn<bool>("checked");
        QTest::addColumn<bool>("modeOffAfter");
        QTest::addColumn<bool>("checkedAfter");
        QTest::addColumn<bool>("markShown");
        QTest::newRow("checked, mode off: unchecked") << true << true << true << false << false;
        QTest::newRow("unchecked, mode off: only hidden") << true << false << true << false << false;
        // The state and the mark are separate: the card reports checked while nothing is shown.
        QTest::newRow("checked outside the mode stays hidden") << false << true << false << true << false;
        QTest::newRow("checked in the mode") << true << true << false << true << true;
        QTest::newRow("unchecked in the mode") << true << false << false << false << true;
    }
    void checkMark()
    {
        QFETCH(bool, modeOn);
        QFETCH(bool, checked);
        QFETCH(bool, modeOffAfter);
        QFETCH(bool, checkedAfter);
        QFETCH(bool, markShown);
        StudentItem item(sampleStudent(), true);
        item.show();
        // The mode is entered before checking and left after it, since leaving is what clears the
        // check.
        if (modeOn)
            item.setMultiSelectMode(true);
        item.setChecked(checked);
        if (modeOffAfter)
            item.setMultiSelectMode(false);
        QLabel *mark = part(item, "studentCheckBox");
        QCOMPARE(item.isChecked(), checkedAfter);
        QCOMPARE(mark->isVisible(), markShown);
        // Compared for a hidden mark too, so the picture has to follow the state even while nobody
        // sees it.
        QCOMPARE(mark->pixmap(Qt::ReturnByValue).cacheKey(),
                 cachedKey(checkedAfter ? QStringLiteral(":/timages/ic_checked.png")
                                        : QStringLiteral(":/timages/ic_unchecked.png")));
    }

    // Seven heads, never the fourth; over many draws every one of them comes up.
    void defaultHeads()
    {
        const QStringList heads = StudentItem::defaultHeads();
        QCOMPARE(heads.size(), 7);
        QVERIFY(!heads.join(QLatin1Char(',')).contains(QStringLiteral("default_head4")));
        QSet<QString> seen;
        // With even draws, the chance that 700 of them miss one of the seven is below 10^-40, so
        // the check on seen doesn't fail by bad luck.
        for (int i = 0; i < 700; ++i) {
            const QString head = StudentItem::randomDefaultHead();
            QVERIFY2(heads.contains(head), qPrintable(head));
            seen.insert(head);
        }
        QCOMPARE(seen.size(), 7);
        for (const QString &head : heads)
            QVERIFY2(cachedKey(head) != -1, qPrintable(head));
    }

    // Without its photo file a card shows one of the heads; once the file is there, the next
    // load shows the photo.
    void photoOrDefaultHead()
    {
        const Student student = sampleStudent(7002);
        const QString photo = StudentData::imagePath(student);
        // A photo left at this path would be shown in place of a head and defeat the first half of
        // the test.
        QVERIFY(!QFileInfo::exists(photo));
        StudentItem item(student, false);
        // The head is drawn at random, so any of the seven keys is right.
        QSet<qint64> headKeys;
        for (const QString &head : StudentItem::defaultHeads())
            headKeys.insert(cachedKey(head));
        QVERIFY(headKeys.contains(shownKey(item, "studentImage")));
        // The label stretches the picture as it paints, so its pixmap stays the cached one and the
        // keys can be compared.
        QVERIFY(part(item, "studentImage")->hasScaledContents());

        QVERIFY(QDir().mkpath(QFileInfo(photo).path()));
        QImage picture(76, 106, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        QVERIFY(picture.save(photo, "PNG"));
        item.updateStudentImage();
        // The photo is decoded apart from the call above, so comparing straight away could still
        // find the head.
        QVERIFY(waitUntilDecoded(photo));
        QCOMPARE(shownKey(item, "studentImage"), cachedKey(photo));
        QVERIFY(!headKeys.contains(shownKey(item, "studentImage")));
    }
};

QTEST_MAIN(TestStudentItem)
#include "tst_studentitem.moc"
