/*
 * Builds a clickable row from a marker and a text, both of which lead to onClicked(). A click goes
 * through setChecked(), which updates mChecked and the look, and then emits checked(). The row
 * knows nothing of its neighbours, so the owner clears them with setChecked(false).
 */
#include "shell/classitem.h"

#include "foundation/ilabel.h"
#include "foundation/scale.h"

#include <QPixmap>

namespace {

QString classItemTextStyle(const char *colour)
{
    return QStringLiteral("QLabel { color: %1; font: %2px Microsoft Yahei;}")
        .arg(QLatin1String(colour))
        .arg(scaledFontPixelSize(18));
}

} // namespace

ClassItem::ClassItem(bool radioStyle, QWidget *parent) : QWidget(parent), mRadioStyle(radioStyle)
{
    mIcon = new ILabel(this);
    mIcon->setObjectName(QStringLiteral("icon"));
    mIcon->setScaledContents(true);
    if (mRadioStyle) {
        mIcon->setBaseGeometry(scaledInt(5), scaledInt(8), scaledInt(14), scaledInt(14));
        mIcon->setPixmap(QPixmap(QStringLiteral(":/timages/ic_radio.png")));
    } else {
        mIcon->setBaseGeometry(scaledInt(5), scaledInt(9), scaledInt(17), scaledInt(12));
        mIcon->setPixmap(QPixmap(QStringLiteral(":/timages/ic_class_checked.png")));
        mIcon->hide();
    }

    mText = new ILabel(this);
    mText->setObjectName(QStringLiteral("text"));
    // Text with markup characters is shown as written and not read as rich text.
    mText->setTextFormat(Qt::PlainText);
    mText->setBaseGeometry(scaledInt(25), 0, scaledInt(120), scaledInt(30));
    mText->setStyleSheet(classItemTextStyle("white"));

    connect(mIcon, &ILabel::clicked, this, &ClassItem::onClicked);
    connect(mText, &ILabel::clicked, this, &ClassItem::onClicked);
}

void ClassItem::setText(const QString &text)
{
    mText->setText(text);
}

QString ClassItem::text() const
{
    return mText->text();
}

void ClassItem::onClicked()
{
    if (mChecked)
        return;
    // The state changes before the signal, so a receiver already sees this row as checked.
    setChecked(true);
    Q_EMIT checked();
}

// Emits nothing, so an owner may uncheck other rows from a checked() handler without setting off
// more signals. Radio rows change the picture alone; their text stays white.
void ClassItem::setChecked(bool on)
{
    mChecked = on;
    if (mRadioStyle) {
        mIcon->setPixmap(QPixmap(on ? QStringLiteral(":/timages/ic_radio_check.png")
                                    : QStringLiteral(":/timages/ic_radio.png")));
        return;
    }
    mIcon->setVisible(on);
    mText->setStyleSheet(classItemTextStyle(on ? "#00BA7C" : "white"));
}
