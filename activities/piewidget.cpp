#include "activities/piewidget.h"

#include "activities/pieitem.h"
#include "activities/pielayout.h"
#include "foundation/scale.h"

#include <QFontMetrics>
#include <QPainter>

namespace {

const QColor kPieTextColor(51, 51, 51);

QFont pieLabelFont()
{
    QFont font(QStringLiteral("Microsoft Yahei"));
    font.setPointSize(scaledFontPointSize(24));
    return font;
}

QFont pieValueFont()
{
    QFont font(QStringLiteral("Microsoft Yahei"));
    font.setPixelSize(scaledFontPointSize(30));
    return font;
}

} // namespace

PieWidget::PieWidget(QWidget *parent) : QWidget(parent) {}

PieWidget::~PieWidget()
{
    qDeleteAll(mItems);
}

void PieWidget::setData(QList<PieItem *> items)
{
    qDeleteAll(mItems);
    mItems = std::move(items);
    mTotal = 0;
    for (PieItem *item : qAsConst(mItems)) {
        if (item->value < 0)
            item->value = 0;
        mTotal += item->value;
    }
}

void PieWidget::paintEvent(QPaintEvent *)
{
    if (mItems.isEmpty() || mTotal == 0)
        return;

    const QFont labelFont = pieLabelFont();
    const QFont valueFont = pieValueFont();
    const QFontMetrics labelMetrics(labelFont, this);
    const QFontMetrics valueMetrics(valueFont, this);
    PieLayout::Metrics metrics;
    metrics.boxLift = scaledInt(15);
    metrics.boxWidth = scaledInt(200);
    metrics.boxHeight = scaledInt(40);
    metrics.label = [&labelMetrics](const QRect &rect, int flags, const QString &text) {
        return labelMetrics.boundingRect(rect, flags, text);
    };
    metrics.value = [&valueMetrics](const QRect &rect, int flags, const QString &text) {
        return valueMetrics.boundingRect(rect, flags, text);
    };
    const QRect pie = PieLayout::pieRect(size());
    const QList<PieLayout::Slice> slices = PieLayout::layout(size(), mItems, metrics);

    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    for (const PieLayout::Slice &s : slices) {
        const PieItem *item = mItems.at(s.item);
        painter.setPen(Qt::transparent);
        painter.setBrush(item->color);
        painter.drawPie(pie, s.startAngle * 16, s.spanAngle * 16);

        painter.setPen(QPen(item->color, 2));
        if (s.bent) {
            painter.drawLine(s.rim, s.elbow);
            painter.drawLine(s.elbow, s.end);
        } else {
            painter.drawLine(s.rim, s.end);
        }

        painter.setPen(kPieTextColor);
        painter.setFont(labelFont);
        painter.drawText(s.labelRect, s.labelFlags, item->label);
        painter.setFont(valueFont);
        painter.drawText(s.valueRect, s.valueFlags, QString::number(item->value));
    }
}
