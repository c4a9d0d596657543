#include "rewards/usedbadgeitem.h"

#include "foundation/scale.h"
#include "rewards/badgeitem.h"

#include <QFontMetrics>
#include <QLabel>

#include <cstdlib>

UsedBadgeItem::UsedBadgeItem(const QString &title, int points, const QString &picturePath, QWidget *parent)
    : IWidget(parent)
{
    setFixedSize(scaledInt(100), scaledInt(120));

    mCheckFrame = new QWidget(this);
    mCheckFrame->setObjectName(QStringLiteral("checkBoxFrame"));
    // Painted from the style sheet although a plain QWidget.
    mCheckFrame->setAttribute(Qt::WA_StyledBackground);
    mCheckFrame->setAttribute(Qt::WA_TransparentForMouseEvents);
    mCheckFrame->setStyleSheet(QStringLiteral(
        "#checkBoxFrame { border-radius: 5px; border: 2px solid #00BA7C; background: transparent; }"));
    mCheckFrame->setGeometry(rect());
    mCheckFrame->hide();

    BadgeItem::addPicture(this, picturePath, 2);

    const QString text = pointsText(points);
    auto *circle = new QLabel(text, this);
    circle->setObjectName(QStringLiteral("labelPoints"));
    circle->setGeometry(scaledInt(60), 1, scaledInt(36), scaledInt(36));
    circle->setAlignment(Qt::AlignCenter);
    const QString circleSheet = QStringLiteral("color: white; border: 1px solid white; border-radius: %1px; "
                                               "background-color: %2; font-size: %3px;")
                                    .arg(scaledInt(36) / 2)
                                    .arg(pointsColour(points));
    const int designed = scaledFontPixelSize(pointsFontSize(text));
    circle->setStyleSheet(circleSheet.arg(designed));
    // The sizes suit the narrow digits of the font the layout was drawn with; where the font
    // in use has wider ones, the number still has to fit inside the circle.
    circle->ensurePolished();
    const int fitted = fittedPixelSize(circle->font(), text, designed, circle->width() - 4);
    if (fitted != designed)
        circle->setStyleSheet(circleSheet.arg(fitted));

    BadgeItem::addName(this, title, QStringLiteral("badgeTitle"));

    // The frame stays on top of the picture and the circle.
    mCheckFrame->raise();
    connect(this, &UsedBadgeItem::clicked, this, &UsedBadgeItem::onClicked);
}

void UsedBadgeItem::setChecked(bool checked)
{
    mChecked = checked;
    mCheckFrame->setVisible(checked);
}

void UsedBadgeItem::onClicked()
{
    setChecked(!mChecked);
}

QString UsedBadgeItem::pointsText(int points)
{
    return points >= 0 ? QStringLiteral("+%1").arg(points)
                       : QStringLiteral("-%1").arg(std::abs(qint64(points)));
}

QString UsedBadgeItem::pointsColour(int points)
{
    return points >= 0 ? QStringLiteral("#0687EA") : QStringLiteral("#FA4D4D");
}

int UsedBadgeItem::fittedPixelSize(const QFont &font, const QString &text, int pixelSize, int width)
{
    QFont f = font;
    for (; pixelSize > 6; --pixelSize) {
        f.setPixelSize(pixelSize);
        if (QFontMetrics(f).horizontalAdvance(text) <= width)
            break;
    }
    return pixelSize;
}

int UsedBadgeItem::pointsFontSize(const QString &text)
{
    // Points past what the platform hands out would still have to fit: 8 is the floor.
    if (text.size() >= 6)
        return 8;
    if (text.size() == 5)
        return 12;
    if (text.size() == 4)
        return 14;
    return 18;
}
