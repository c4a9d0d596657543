/*
 * Draws a step as two stacked labels in a fixed 200 by 80 design area and recolours them by
 * replacing their whole style sheets. The style helpers scale the sizes themselves and take just
 * the colour, so a change of state cannot alter the font or the circle.
 */
#include "roster/opsteptipwidget.h"

#include "foundation/scale.h"

#include <QLabel>

namespace {

QString stepCircleStyle(const QString &background)
{
    // The radius is half the 40 px side of the number label, which turns the square into a circle.
    return QStringLiteral("QLabel { background-color: %1; border-radius: %2px; color: white; "
                          "font: %3px \"Microsoft Yahei\"; }")
        .arg(background)
        .arg(scaledInt(20))
        .arg(scaledFontPixelSize(25));
}

QString stepTitleStyle(const QString &colour)
{
    return QStringLiteral("QLabel { color: %1; font: %2px \"Microsoft Yahei\"; }")
        .arg(colour)
        .arg(scaledFontPixelSize(25));
}

} // namespace

OpStepTipWidget::OpStepTipWidget(int number, const QString &title, QWidget *parent) : QWidget(parent)
{
    setFixedSize(scaledInt(200), scaledInt(80));

    mNumber = new QLabel(QString::number(number), this);
    mNumber->setObjectName(QStringLiteral("labelNumber"));
    // Centred over the title: (200 - 40) / 2 = 80.
    mNumber->setGeometry(scaledInt(80), 0, scaledInt(40), scaledInt(40));
    mNumber->setAlignment(Qt::AlignCenter);
    // This lighter grey lasts until the first setActive call; setActive(false) uses #999999 and
    // does not restore it.
    mNumber->setStyleSheet(stepCircleStyle(QStringLiteral("#CCCCCC")));

    mTitle = new QLabel(title, this);
    mTitle->setObjectName(QStringLiteral("labelTitle"));
    mTitle->setGeometry(0, scaledInt(40), scaledInt(200), scaledInt(40));
    mTitle->setAlignment(Qt::AlignCenter);
    mTitle->setStyleSheet(stepTitleStyle(QStringLiteral("#CCCCCC")));
}

void OpStepTipWidget::setActive(bool active)
{
    if (active) {
        mNumber->setStyleSheet(stepCircleStyle(QStringLiteral("#00BA7C")));
        mTitle->setStyleSheet(stepTitleStyle(QStringLiteral("black")));
    } else {
        mNumber->setStyleSheet(stepCircleStyle(QStringLiteral("#999999")));
        mTitle->setStyleSheet(stepTitleStyle(QStringLiteral("#999999")));
    }
}
