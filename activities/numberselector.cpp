#include "activities/numberselector.h"

#include "foundation/labelfit.h"
#include "foundation/scale.h"

#include <QIcon>
#include <QLabel>
#include <QPushButton>

namespace {

QPushButton *makeDigitStepButton(const QString &name, const QString &icon, const QRect &design,
                                 QWidget *parent)
{
    auto *button = new QPushButton(parent);
    button->setObjectName(name);
    button->setGeometry(scaledRect(design));
    button->setIcon(QIcon(icon)); // own picture
    button->setIconSize(scaledSize(QSize(42, 42)));
    button->setFocusPolicy(Qt::TabFocus);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral("border:none; background-color: transparent;"));
    return button;
}

} // namespace

NumberSelector::NumberSelector(QWidget *parent) : QWidget(parent)
{
    mBtnAdd = makeDigitStepButton(QStringLiteral("btnAdd"), QStringLiteral(":/timages/ic_add.png"),
                                  QRect(14, 0, 42, 42), this);
    mBtnSub = makeDigitStepButton(QStringLiteral("btnSub"), QStringLiteral(":/timages/ic_sub.png"),
                                  QRect(14, 140, 42, 42), this);

    mLabelNumber = new QLabel(this);
    mLabelNumber->setObjectName(QStringLiteral("labelNumber"));
    mLabelNumber->setGeometry(scaledRect(QRect(0, 51, 70, 80)));
    mLabelNumber->setAlignment(Qt::AlignCenter);
    // As the timer's digits: 98 px unless the font's digits need a smaller size to fit the row.
    LabelFit::setFittedText(
        mLabelNumber, QStringLiteral("0"),
        QStringLiteral(
            "QLabel { font: %1px \"Microsoft Yahei\"; color: #333333; background-color: transparent; }"),
        scaledFontPixelSize(98));

    // Connected here by pointer: an automatic by-name connection as well would step twice a tap.
    connect(mBtnAdd, &QPushButton::clicked, this, &NumberSelector::on_btnAdd_clicked);
    connect(mBtnSub, &QPushButton::clicked, this, &NumberSelector::on_btnSub_clicked);

    resize(scaledSize(QSize(70, 182)));
}

NumberSelector::~NumberSelector() = default;

void NumberSelector::setValue(int v)
{
    if (v < mMin || v > mMax)
        return;
    mValue = v;
    showValue();
}

void NumberSelector::setRange(int min, int max)
{
    if (min >= max)
        return;
    mMin = min;
    mMax = max;
}

void NumberSelector::setButtonsVisible(bool visible)
{
    mBtnAdd->setVisible(visible);
    mBtnSub->setVisible(visible);
}

void NumberSelector::on_btnAdd_clicked()
{
    ++mValue;
    if (mValue > mMax)
        mValue = mMin;
    showValue();
}

void NumberSelector::on_btnSub_clicked()
{
    --mValue;
    if (mValue < mMin)
        mValue = mMax;
    showValue();
}

void NumberSelector::showValue()
{
    mLabelNumber->setText(QStringLiteral("%1").arg(mValue));
}
