#include "quiz/histogramwidget.h"

#include "foundation/scale.h"
#include "quiz/histogramgeometry.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <climits>

namespace {

const QColor kTitleColor(252, 255, 0);

} // namespace

HistogramWidget::HistogramWidget(QWidget *parent) : IWidget(parent) {}

void HistogramWidget::setBars(const QList<HistogramBar> &bars)
{
    mBars = bars;
    update();
}

void HistogramWidget::setTitle(const QString &title)
{
    mTitle = title;
    update();
}

void HistogramWidget::setCaption(const QString &caption)
{
    mCaption = caption;
    update();
}

void HistogramWidget::setUnitText(const QString &unitText)
{
    mUnitText = unitText;
    update();
}

void HistogramWidget::setAxisTitle(const QString &axisTitle)
{
    mAxisTitle = axisTitle;
    update();
}

void HistogramWidget::setMode(int mode)
{
    mMode = mode;
    update();
}

void HistogramWidget::scale(float sx, float sy)
{
    IWidget::scale(sx, sy);
    mTextScale = std::min(sx, sy);
    update();
}

QFont HistogramWidget::chartFont() const
{
    QFont font(QStringLiteral("微软雅黑"));
    // A window shrunk to nothing still gets a drawable font.
    font.setPointSize(std::max(1, int(mTextScale * float(scaledFontPointSize(14)))));
    return font;
}

HistogramGeometry HistogramWidget::chartGeometry() const
{
    // No number the chart writes is wider than its scale's top (every bar's count is below it).
    const QString widest = QString::number(HistogramGeometry::scaleTop(mBars));
    return HistogramGeometry(size(), mBars.size(), mMode,
                             QFontMetrics(chartFont()).horizontalAdvance(widest));
}

// Taken so that the release comes here; a bar is chosen by where the finger leaves, not by
// where it went down.
void HistogramWidget::mousePressEvent(QMouseEvent *) {}

void HistogramWidget::mouseReleaseEvent(QMouseEvent *event)
{
    if (mBars.isEmpty())
        return;
    const HistogramGeometry geometry = chartGeometry();
    const int index = geometry.hitTest(event->pos());
    if (index >= 0)
        Q_EMIT item_click(index, mBars.at(index).label);
}

void HistogramWidget::paintEvent(QPaintEvent *)
{
    if (mBars.isEmpty())
        return;
    const HistogramGeometry geometry = chartGeometry();
    const int top = HistogramGeometry::scaleTop(mBars);

    QPainter painter(this);
    painter.save();
    painter.setPen(mBaseColor);
    painter.setFont(chartFont());

    painter.drawLine(geometry.xAxis());
    painter.drawLine(geometry.yAxis());
    for (int i = 1; i <= mGridLineCount; ++i) {
        painter.drawLine(geometry.gridLine(i, mGridLineCount));
        painter.drawText(geometry.gridLabelRect(i, mGridLineCount), Qt::AlignRight | Qt::AlignVCenter,
                         QString::number(HistogramGeometry::gridValue(i, mGridLineCount, top)));
    }

    // The time chart's "right/total" texts share the room of two bars each, side by side: where
    // the widest does not fit (ten "0/0" in a narrow window), all are drawn smaller so that
    // neighbours never run into each other.
    QFont valueFont = painter.font();
    if (mMode == HistogramGeometry::TimeMode) {
        int widest = 0;
        int room = INT_MAX;
        for (int i = 0; i < mBars.size(); ++i) {
            const HistogramBar &bar = mBars.at(i);
            widest = std::max(
                widest, painter.fontMetrics().horizontalAdvance(
                            QString::number(bar.rightValue) + QLatin1Char('/') + QString::number(bar.value)));
            room = std::min(room, geometry.valueRect(geometry.paintedRect(i, bar, top, nullptr)).width() - 4);
        }
        if (widest > room && room > 0)
            valueFont.setPointSizeF(std::max(1.0, valueFont.pointSizeF() * room / widest));
    }

    for (int i = 0; i < mBars.size(); ++i) {
        const HistogramBar &bar = mBars.at(i);
        QRect lower;
        const QRect rect = geometry.paintedRect(i, bar, top, &lower);
        switch (bar.kind) {
        case 0:
            painter.fillRect(rect, mRightColor);
            painter.drawRect(rect);
            break;
        case 1:
            painter.fillRect(lower, mRightColor);
            painter.drawRect(lower);
            painter.fillRect(rect, mBaseColor);
            painter.drawRect(rect);
            break;
        case 2:
            painter.fillRect(rect, bar.color);
            painter.drawRect(rect);
            break;
        default:
            break;
        }

        if (mMode == HistogramGeometry::AnswerMode) {
            painter.drawText(geometry.labelRect(rect), Qt::AlignCenter, bar.label);
            painter.drawText(geometry.valueRect(rect), Qt::AlignCenter, QString::number(bar.value));
        } else if (mMode == HistogramGeometry::TimeMode) {
            painter.drawText(geometry.labelRect(rect), Qt::AlignCenter, bar.label);
            // The right count in the right colour, the slash and the total in the base colour,
            // centred together as one text.
            const QString right = QString::number(bar.rightValue);
            const QString total = QLatin1Char('/') + QString::number(bar.value);
            const QFont labelFont = painter.font();
            painter.setFont(valueFont);
            const QRect box =
                painter.fontMetrics().boundingRect(geometry.valueRect(rect), Qt::AlignCenter, right + total);
            painter.setPen(mRightColor);
            painter.drawText(box, Qt::AlignLeft | Qt::AlignVCenter, right);
            painter.setPen(mBaseColor);
            painter.drawText(box, Qt::AlignRight | Qt::AlignVCenter, total);
            painter.setFont(labelFont);
        }
    }

    painter.drawText(geometry.captionRect(), Qt::AlignCenter, mCaption);
    // The unit stands in the room right of the last bar's label: smaller where it is wider.
    const QFont labelFont = painter.font();
    const int unitWidth = painter.fontMetrics().horizontalAdvance(mUnitText);
    const int unitRoom = geometry.unitRect().width();
    if (unitWidth > unitRoom && unitRoom > 0) {
        QFont unitFont = labelFont;
        unitFont.setPointSizeF(std::max(1.0, unitFont.pointSizeF() * unitRoom / unitWidth));
        painter.setFont(unitFont);
    }
    painter.drawText(geometry.unitRect(), Qt::AlignCenter, mUnitText);
    painter.setFont(labelFont);
    painter.drawText(geometry.axisTitleRect(), Qt::AlignCenter, mAxisTitle);
    painter.setPen(kTitleColor);
    painter.drawText(geometry.titleRect(), Qt::AlignCenter, mTitle);
    painter.restore();
}
