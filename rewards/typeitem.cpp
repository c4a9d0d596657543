/*
 * Draws one selectable entry of a list and reports taps on it. Three stacked children make it up:
 * a strip that carries the highlight colour, the text, and a narrow bar at the right edge. A tap
 * on strip or text comes out as the same signal; the item does not highlight itself, its owner has
 * to call setHighlighted().
 */
#include "rewards/typeitem.h"

#include "foundation/ilabel.h"
#include "foundation/scale.h"

TypeItem::TypeItem(const QString &text, int width, int height, QWidget *parent) : QWidget(parent)
{
    setFixedSize(width, height);

    // The strip under the text takes the highlight colour; taps anywhere on the item count.
    mBackground = new ILabel(this);
    mBackground->setObjectName(QStringLiteral("typeBackground"));
    mBackground->setGeometry(0, 0, width, height);
    mBackground->setStyleSheet(QStringLiteral("border:none; background-color: transparent"));

    mText = new ILabel(this);
    mText->setObjectName(QStringLiteral("typeText"));
    // The indent is taken off the width, so the text still ends at the item's right edge.
    mText->setGeometry(scaledInt(25), 0, width - scaledInt(25), height);
    mText->setStyleSheet(
        QStringLiteral("background-color: transparent; font: %1px Microsoft Yahei; color: #333333;")
            .arg(scaledFontPixelSize(18)));
    mText->setText(text);

    mMarker = new QLabel(this);
    mMarker->setObjectName(QStringLiteral("typeMarker"));
    mMarker->setGeometry(width - 2, 0, 2, height);
    mMarker->setStyleSheet(QStringLiteral("background-color: #00BA7C;"));
    mMarker->hide();

    connect(mBackground, &ILabel::clicked, this, &TypeItem::clicked);
    // The text lies over most of the strip and receives the taps there, so both are connected.
    connect(mText, &ILabel::clicked, this, &TypeItem::clicked);
}

void TypeItem::setHighlighted(bool highlighted)
{
    mHighlighted = highlighted;
    mBackground->setStyleSheet(highlighted ? QStringLiteral("border-radius: 0px; background-color: #D2E7E0")
                                           : QStringLiteral("border:none; background-color: transparent"));
    mMarker->setVisible(highlighted);
}

QString TypeItem::text() const
{
    return mText->text();
}
