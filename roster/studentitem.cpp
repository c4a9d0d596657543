/*
 * Shows one student as a card: framed photo, name below it, an optional check box in the corner
 * and an optional points line over the photo's lower edge. The constructor creates the labels
 * under fixed object names, and the other methods find them again through child() instead of
 * keeping pointers. Each resize derives a ratio from the card's height and from it the positions
 * and font sizes. The points line carries its font size inside its rich text, so it is rebuilt on
 * a resize as well as when the numbers change.
 */
#include "roster/studentitem.h"

#include "foundation/elidedlabel.h"
#include "foundation/pixmapcache.h"
#include "foundation/scale.h"
#include "foundation/studentdata.h"

#include <QLabel>
#include <QRandomGenerator>
#include <QResizeEvent>

namespace {

// These names are the lookup keys of child(), whose result is used without a null check, so each
// label must be given its name before anything asks for it.
const char *const kHeadFrame = "headFrame";
const char *const kStudentImage = "studentImage";
const char *const kStudentName = "studentName";
const char *const kCheckBox = "studentCheckBox";
const char *const kBonusPoints = "labelBonusPoints";

const QString kChecked = QStringLiteral(":/timages/ic_checked.png");
const QString kUnchecked = QStringLiteral(":/timages/ic_unchecked.png");

QString studentNameStyle(int fontSize)
{
    return QStringLiteral("QLabel { border: none; font-family: \"Microsoft YaHei\"; font-size: %1px; "
                          "color: #333333; }")
        .arg(fontSize);
}

void showCachedPixmap(QLabel *label, const QString &path, const QString &fallback)
{
    PixmapCache::instance()->showIn(label, path, fallback);
}

} // namespace

StudentItem::StudentItem(const Student &student, bool showPoints, QWidget *parent)
    : IWidget(parent), mSex(student.sex), mStudent(student)
{
    auto *frame = new QLabel(this);
    frame->setObjectName(QLatin1String(kHeadFrame));
    frame->setScaledContents(true);
    frame->setGeometry(0, 0, scaledInt(90), scaledInt(125));
    showCachedPixmap(frame, QStringLiteral(":/images/head_frame.png"), QString());

    // Labels created later lie on top: the photo covers the frame, and the check box and points
    // cover the photo.
    auto *image = new QLabel(this);
    image->setObjectName(QLatin1String(kStudentImage));
    image->setScaledContents(true);
    image->setAlignment(Qt::AlignCenter);
    image->setGeometry(scaledInt(7), scaledInt(9), scaledInt(76), scaledInt(106));

    // A name from the platform: plain text, cut with "…" where it is too long for the card.
    auto *name = new ElidedLabel(mStudent.empName, this);
    name->setObjectName(QLatin1String(kStudentName));
    name->setAlignment(Qt::AlignCenter);
    name->setStyleSheet(studentNameStyle(scaledFontPixelSize(18)));
    name->setGeometry(0, scaledInt(125), scaledInt(90), scaledInt(35));

    auto *check = new QLabel(this);
    check->setObjectName(QLatin1String(kCheckBox));
    check->setScaledContents(true);
    check->setStyleSheet(QStringLiteral("QLabel { background: transparent; border: none; }"));
    // Five unscaled pixels from the top and right edges: 68 + 22 makes the card's width of 90.
    check->setGeometry(scaledInt(68) - 5, 5, scaledInt(22), scaledInt(22));
    showCachedPixmap(check, kUnchecked, QString());
    check->hide();

    auto *points = new QLabel(this);
    points->setObjectName(QLatin1String(kBonusPoints));
    points->setAlignment(Qt::AlignCenter);
    points->setTextFormat(Qt::RichText);
    // Taps on the points go to the widget beneath instead of stopping at this label.
    points->setAttribute(Qt::WA_TransparentForMouseEvents);
    points->setStyleSheet(
        QStringLiteral("QLabel { background-color: #a0ffffff; border-radius: 0px; font-size: %1px; }")
            .arg(scaledFontPixelSize(16)));
    // Ends level with the photo: 90 + 25 and 9 + 106 both give 115.
    points->setGeometry(scaledInt(7), scaledInt(90), scaledInt(76), scaledInt(25));
    points->setVisible(showPoints);

    // Sized once the children exist, since a resize lays them out.
    setFixedSize(scaledInt(90), scaledInt(160));
    refreshPointsText();
    updateStudentImage();
}

QStringList StudentItem::defaultHeads()
{
    // There is no fourth head among them.
    return {QStringLiteral(":/images/default_head1.png"), QStringLiteral(":/images/default_head2.png"),
            QStringLiteral(":/images/default_head3.png"), QStringLiteral(":/images/default_head5.png"),
            QStringLiteral(":/images/default_head6.png"), QStringLiteral(":/images/default_head7.png"),
            QStringLiteral(":/images/default_head8.png")};
}

QString StudentItem::randomDefaultHead()
{
    static const QStringList heads = defaultHeads();
    // bounded() excludes its limit, so the seven heads give indices 0 to 6.
    return heads.at(int(QRandomGenerator::global()->bounded(quint32(heads.size()))));
}

void StudentItem::updateStudentImage()
{
    // A new head on every load: a student without a photo may change face between loads.
    showCachedPixmap(child(kStudentImage), StudentData::imagePath(mStudent), randomDefaultHead());
}

// Leaving the mode also drops the check, so a card does not come back checked when the mode is
// next turned on. Entering it leaves the state as it is.
void StudentItem::setMultiSelectMode(bool on)
{
    QLabel *check = child(kCheckBox);
    check->setVisible(on);
    if (!on && mChecked) {
        showCachedPixmap(check, kUnchecked, QString());
        mChecked = false;
    }
}

// Changes state and picture but not visibility: the box can be checked while hidden, until
// setMultiSelectMode(false) clears it.
void StudentItem::setChecked(bool checked)
{
    showCachedPixmap(child(kCheckBox), checked ? kChecked : kUnchecked, QString());
    mChecked = checked;
}

// The count comes first here, whereas pointsText() takes the points first.
void StudentItem::setBonusPoints(int count, int points)
{
    mBadgeCount = count;
    mBonusPoints = points;
    refreshPointsText();
}

// Gives "points分/count" as rich text. A part too long for the label shrinks to three quarters: at
// font size 16, points from 1000 and counts from 100 are set in 12.
QString StudentItem::pointsText(int points, int count, int fontSize)
{
    const int small = fontSize * 3 / 4;
    QString text;
    // Negative points are grey. They take the same size as the rest of the line: at the label's
    // own size they stood out larger than the count and were cut off at the bottom.
    text += QStringLiteral("<font color = %3 style='font-size:%2px'>%1分</font>")
                .arg(points)
                .arg(points < 1000 ? fontSize : small)
                .arg(points < 0 ? QStringLiteral("#808080") : QStringLiteral("#b03314"));
    // The only marker is %2, so the single arg() fills it.
    text += QStringLiteral("<font color = #333333 style='font-size:%2px'>/</font>").arg(fontSize);
    text += QStringLiteral("<font color = #b03314 style='font-size:%2px'>%1</font>")
                .arg(count)
                .arg(count < 100 ? fontSize : small);
    return text;
}

// 1 at the design height of 160 scaled units, 0.5 at half of it. The lower bound of 1 prevents a
// division by zero at tiny scales.
double StudentItem::ratio() const
{
    return double(height()) / double(qMax(1, scaledInt(160)));
}

int StudentItem::ratioFontSize() const
{
    // Rounds down: a scaled size of 16 at ratio 0.5 gives 8.
    return int(double(scaledFontPixelSize(16)) * ratio());
}

void StudentItem::refreshPointsText()
{
    child(kBonusPoints)->setText(pointsText(mBonusPoints, mBadgeCount, ratioFontSize()));
}

void StudentItem::resizeEvent(QResizeEvent *event)
{
    IWidget::resizeEvent(event);
    const double r = ratio();
    // Scales a design length twice, by the screen scale and by this card's ratio. At scale 1 a
    // card 180 by 320 has ratio 2, which puts the photo at 14, 18 with a size of 152 by 212.
    const auto s = [r](int v) { return int(double(scaledInt(v)) * r); };
    const int w = width();

    // Frame and name take the real width while the photo follows the height, so the photo stays
    // centred only if the card keeps its 90 to 160 proportion.
    child(kHeadFrame)->setGeometry(0, 0, w, s(125));
    child(kStudentImage)->setGeometry(s(7), s(9), s(76), s(106));
    QLabel *name = child(kStudentName);
    name->setGeometry(0, s(125), w, s(35));
    // Parsing a style sheet is the dearest step of a resize; grids resize every card at once.
    const QString nameStyle = studentNameStyle(ratioFontSize());
    if (name->styleSheet() != nameStyle)
        name->setStyleSheet(nameStyle);
    // The box keeps its size at every ratio and only follows the right edge.
    child(kCheckBox)->move(w - scaledInt(22) - 5, 5);
    child(kBonusPoints)->setGeometry(s(7), s(90), s(76), s(25));
    refreshPointsText();
}

QLabel *StudentItem::child(const char *name) const
{
    // Looks at direct children only, so an equal name deeper down is not picked up. The name label
    // is found as well because the search also accepts classes derived from QLabel.
    return findChild<QLabel *>(QLatin1String(name), Qt::FindDirectChildrenOnly);
}
