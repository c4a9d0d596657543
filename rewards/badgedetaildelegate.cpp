/*
 * Draws the badge history table one cell or header at a time. paint() chooses a routine by column
 * and fetches the cell's values through the index: the main one under Qt::DisplayRole and, for
 * badge, remark and media cells, a second under Qt::UserRole. The static helpers turn codes and
 * text lengths into words, colours and design sizes, and scaling to the screen is applied only
 * when drawing. The private paint routines change pen, font, hints and clip without undoing them,
 * so they depend on the save() and restore() that paint() and paintHeader() put around them.
 */
#include "rewards/badgedetaildelegate.h"

#include "cloud/badgedetail.h"
#include "cloud/badgedetailmedia.h"
#include "foundation/mymodelindex.h"
#include "foundation/pixmapcache.h"
#include "foundation/scale.h"
#include "rewards/badgedetailviewmodel.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QPixmap>
#include <QTextLayout>

#include <algorithm>

namespace {

const QColor kDetailTextColour(0x33, 0x33, 0x33);
const QColor kDetailLinkColour(0x18, 0x90, 0xFF);
const QColor kDetailRed(0xFF, 0x00, 0x00);
constexpr int kDetailTextPointSize = 15;

// Expects a size already passed through scaledFontPointSize(). Qt substitutes another family where
// this one is not installed, so text has to be measured with the painter's real metrics.
QFont detailFont(int pointSize)
{
    QFont font(QStringLiteral("Microsoft Yahei"));
    font.setPointSize(pointSize);
    return font;
}

} // namespace

// Undone, waiting and rejected awards stand out in red, while approved and issued ones keep the
// ordinary text colour.
BadgeDetailDelegate::Word BadgeDetailDelegate::statusWord(int status)
{
    switch (status) {
    case BadgeDetail::Undone:
        return {QStringLiteral("已撤销"), kDetailRed};
    case BadgeDetail::Waiting:
        return {QStringLiteral("待审核"), kDetailRed};
    case BadgeDetail::Rejected:
        return {QStringLiteral("已驳回"), kDetailRed};
    case BadgeDetail::Approved:
        return {QStringLiteral("已审核"), kDetailTextColour};
    default:
        // Issued, and whatever else the platform sends (2 among them), reads as issued.
        return {QStringLiteral("已颁发"), kDetailTextColour};
    }
}

BadgeDetailDelegate::Word BadgeDetailDelegate::operationWord(int operation)
{
    switch (operation) {
    case BadgeDetail::Details:
        return {QStringLiteral("详情"), kDetailLinkColour};
    case BadgeDetail::Modify:
        return {QStringLiteral("修改"), kDetailLinkColour};
    case BadgeDetail::Undo:
        return {QStringLiteral("撤销"), kDetailRed};
    case BadgeDetail::Approve:
        return {QStringLiteral("批准"), kDetailLinkColour};
    case BadgeDetail::Reject:
        return {QStringLiteral("驳回"), kDetailRed};
    default:
        // A code without a case gives an empty word, which paintWord() skips, so the cell stays
        // blank.
        return {};
    }
}

// The sign is always present, and zero counts as positive. For -2147483648 the value is widened to
// qint64 before it is negated, because 2147483648 does not fit an int.
QString BadgeDetailDelegate::pointsText(int points)
{
    // Written by hand so that the most negative int keeps its digits.
    if (points < 0)
        return QLatin1Char('-') + QString::number(-qint64(points));
    return QLatin1Char('+') + QString::number(points);
}

// The sign counts as a character: "+99" has three and gets 12, "-100" has four and gets 8, "+1000"
// has five and gets 7.
int BadgeDetailDelegate::pointsFontSize(const QString &text)
{
    switch (text.size()) {
    case 0:
    case 1:
    case 2:
    case 3:
        return 12;
    case 4:
        return 8;
    case 5:
        return 7;
    default:
        // Six characters and more: the smallest size still leaves them readable in the bubble.
        return 6;
    }
}

// The size does not fall steadily with length, because from nine characters on the text may wrap
// over several lines. Five characters give 15 and eight give 12 on a single line; nine give 15
// again, now wrapped, and thirteen drop to 12, still wrapped.
int BadgeDetailDelegate::headerFontSize(const QString &text, bool *wrap)
{
    const int length = text.size();
    if (wrap)
        *wrap = length >= 9;
    if (length <= 5)
        return 15;
    if (length <= 8)
        return 12;
    if (length <= 12)
        return 15;
    return 12;
}

// Integer arithmetic throughout: a cell of 100 by 60 gives a side of 42, placed 29 from the left
// and 9 from the top. Badge and media cells both use it, so their pictures line up.
QRect BadgeDetailDelegate::pictureSquare(const QRect &cell)
{
    const int side = std::min(cell.width(), cell.height()) * 7 / 10;
    return QRect(cell.x() + (cell.width() - side) / 2, cell.y() + (cell.height() - side) / 2, side, side);
}

void BadgeDetailDelegate::paintHeader(QPainter *painter, int column, const QRect &rect, const QVariant &value)
{
    // The header scales with the screen like the rows below it: unscaled, its words overflow
    // their columns on a small screen and its check box outgrows the rows' boxes.
    painter->save();
    // The type expected in value depends on the column: a bool for the check box, text for the
    // others.
    if (column == BadgeDetailViewModel::CheckColumn) {
        paintCheck(painter, rect, value.toBool(), scaledInt(20));
    } else {
        const QString text = value.toString();
        bool wrap = false;
        // headerFontSize() also fills wrap, so this call has to come before the flags are put
        // together.
        painter->setFont(detailFont(scaledFontPointSize(headerFontSize(text, &wrap))));
        painter->setPen(Qt::black);
        int flags = column == BadgeDetailViewModel::RemarkColumn ? int(Qt::AlignLeft | Qt::AlignVCenter)
                                                                 : int(Qt::AlignCenter);
        if (wrap)
            flags |= Qt::TextWordWrap;
        painter->drawText(rect, flags, text);
    }
    painter->restore();
}

// Badge cells carry the picture path and the points, media cells the path and the media type, and
// remark cells the remark under DisplayRole with the title under UserRole. A model that swaps
// roles would still compile but draw the wrong value.
void BadgeDetailDelegate::paint(QPainter *painter, const MyModelIndex &index, const QRect &rect)
{
    painter->save();
    switch (index.column()) {
    case BadgeDetailViewModel::CheckColumn:
        paintCheck(painter, rect, index.data(Qt::DisplayRole).toBool(), scaledInt(20));
        break;
    case BadgeDetailViewModel::NameColumn:
    case BadgeDetailViewModel::CountColumn:
    case BadgeDetailViewModel::TimeColumn:
        painter->setFont(detailFont(scaledFontPointSize(kDetailTextPointSize)));
        painter->setPen(kDetailTextColour);
        painter->drawText(rect, Qt::AlignCenter | Qt::TextWordWrap, index.data(Qt::DisplayRole).toString());
        break;
    case BadgeDetailViewModel::BadgeColumn:
        paintBadge(painter, rect, index.data(Qt::DisplayRole).toString(), index.data(Qt::UserRole).toInt());
        break;
    case BadgeDetailViewModel::RemarkColumn:
        paintRemark(painter, rect, index.data(Qt::UserRole).toString(),
                    index.data(Qt::DisplayRole).toString());
        break;
    case BadgeDetailViewModel::MediaColumn:
        paintMedia(painter, rect, index.data(Qt::DisplayRole).toString(), index.data(Qt::UserRole).toInt());
        break;
    case BadgeDetailViewModel::StatusColumn:
        paintWord(painter, rect, statusWord(index.data(Qt::DisplayRole).toInt()));
        break;
    case BadgeDetailViewModel::FirstOperationColumn:
    case BadgeDetailViewModel::SecondOperationColumn:
    case BadgeDetailViewModel::ThirdOperationColumn:
        paintWord(painter, rect, operationWord(index.data(Qt::DisplayRole).toInt()));
        break;
    default:
        break;
    }
    painter->restore();
}

// side is in screen pixels, already scaled by the caller. No fallback picture is named here, so a
// null pixmap leaves the cell empty.
void BadgeDetailDelegate::paintCheck(QPainter *painter, const QRect &rect, bool checked, int side)
{
    const QString path = checked ? QStringLiteral(":/timages/ic_checkbox_checked.png")
                                 : QStringLiteral(":/timages/ic_checkbox_unchecked.png");
    const QPixmap *box = PixmapCache::instance()->get(path, QString());
    if (!box)
        return;
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->drawPixmap(
        QRect(rect.x() + (rect.width() - side) / 2, rect.y() + (rect.height() - side) / 2, side, side), *box);
}

void BadgeDetailDelegate::paintBadge(QPainter *painter, const QRect &rect, const QString &path, int points)
{
    const QRect square = pictureSquare(rect);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    if (const QPixmap *picture =
            PixmapCache::instance()->get(path, QStringLiteral(":/images/badge_default.png")))
        painter->drawPixmap(square, *picture);

    // The bubble is drawn after the picture so that it lies on top, and it appears even when no
    // picture could be had.
    const QString text = pointsText(points);
    const int diameter = scaledInt(36);
    // The centre sits 10 design units inside the square's top right corner. With a radius of 18
    // the bubble reaches 8 units beyond the square's top and right edges, into the margin
    // pictureSquare() leaves.
    const QPoint centre(square.x() + square.width() - scaledInt(10), square.y() + scaledInt(10));
    const QRect bubble(centre.x() - diameter / 2, centre.y() - diameter / 2, diameter, diameter);
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(points < 0 ? QColor(250, 77, 77) : QColor(6, 135, 234));
    painter->drawEllipse(bubble);
    painter->setPen(Qt::white);
    painter->setFont(detailFont(scaledFontPointSize(pointsFontSize(text))));
    painter->drawText(bubble, Qt::AlignCenter, text);
}

void BadgeDetailDelegate::paintRemark(QPainter *painter, const QRect &rect, const QString &title,
                                      const QString &remark)
{
    // The same margin is taken from all four sides, so centring the text in rect below also
    // centres it in inner.
    const int margin = scaledInt(5);
    const QRect inner = rect.adjusted(margin, margin, -margin, -margin);
    painter->setFont(detailFont(scaledFontPointSize(kDetailTextPointSize)));
    const QFontMetrics metrics = painter->fontMetrics();
    const int flags = Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap;
    const QString text = title + QStringLiteral("：") + remark;

    // At most two lines show; the rest of a long remark is cut off at the box. Where the
    // Chinese glyphs come from another font than the digits (the table's font is not installed
    // and is stood in for), a line of Chinese is the taller one: measured by "1" alone the box
    // would cut the second line of a remark in half.
    const int oneLine = std::max(metrics.boundingRect(inner, flags, QStringLiteral("1")).height(),
                                 metrics.boundingRect(inner, flags, QStringLiteral("中")).height());
    // The measured height is not limited by inner, only the wrapping width is. With lines of 20, a
    // text needing 60 gets a box of 40, which sits 15 below the top of a cell 70 high.
    const int height = std::min(metrics.boundingRect(inner, flags, text).height(), 2 * oneLine);
    const QRect box(inner.x(), rect.y() + (rect.height() - height) / 2, inner.width(), height);

    // A remark longer than two lines ends its second line with "…" (the whole shows in the
    // bubble a tap on the cell opens).
    QString shown = text;
    if (metrics.boundingRect(inner, flags, text).height() > 2 * oneLine) {
        // Laying out a single line finds where the first line breaks at this width. Only the text
        // after that break is elided, since elidedText() works on one line and would otherwise
        // shorten the whole remark to a single line.
        QTextLayout layout(text, painter->font());
        layout.beginLayout();
        QTextLine first = layout.createLine();
        first.setLineWidth(inner.width());
        layout.endLayout();
        const int cut = first.textLength();
        // The line separator forces the break at the place just found, so the elided remainder
        // starts on the second line.
        shown = text.left(cut) + QChar(QChar::LineSeparator) +
                metrics.elidedText(text.mid(cut), Qt::ElideRight, inner.width());
    }

    // Intersecting keeps a clip already set on the painter in force; replacing it could let text
    // spill outside the area being painted.
    painter->setClipRect(box, Qt::IntersectClip);
    painter->setPen(kDetailTextColour);
    painter->drawText(box, flags, shown);
    // The title again in black over its grey copy: title and remark read apart.
    painter->setPen(Qt::black);
    // Box, flags and font must match the draw before it, or the black title would not cover the
    // grey one. The colon is not part of the title and stays grey.
    painter->drawText(box, flags, shown.left(title.size()));
}

// An award without media has an empty path and gets no placeholder; the default picture is only
// for a path that yields none.
void BadgeDetailDelegate::paintMedia(QPainter *painter, const QRect &rect, const QString &path, int type)
{
    if (path.isEmpty())
        return;
    const QRect square = pictureSquare(rect);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    const QPixmap *picture =
        PixmapCache::instance()->get(path, QStringLiteral(":/timages/default_badge_res_image.png"));
    if (picture && !picture->isNull()) {
        // Photos come in any shape: the square from their top-left corner fills the cell's square.
        const int side = std::min(picture->width(), picture->height());
        // A photo of 1600 by 900 gives a source of 900 by 900, so it is scaled without distortion
        // and loses its right-hand part.
        painter->drawPixmap(square, *picture, QRect(0, 0, side, side));
    }
    // The play mark comes last so that it covers the still picture, and it is drawn even if that
    // picture is absent.
    if (type == BadgeDetailMedia::VideoType) {
        if (const QPixmap *mark =
                PixmapCache::instance()->get(QStringLiteral(":/timages/default_badge_video.png"), QString()))
            painter->drawPixmap(square, *mark);
    }
}

void BadgeDetailDelegate::paintWord(QPainter *painter, const QRect &rect, const Word &word)
{
    if (word.text.isEmpty())
        return;
    painter->setFont(detailFont(scaledFontPointSize(kDetailTextPointSize)));
    painter->setPen(word.colour);
    painter->drawText(rect, Qt::AlignCenter, word.text);
}
