#include "activities/texticonwidget.h"

#include "foundation/scale.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSignalBlocker>

TextIconWidget::TextIconWidget(QWidget *parent) : QWidget(parent)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(scaledInt(30), 0, scaledInt(20), 0);
    layout->setSpacing(0);

    mButton = new QPushButton(this);
    mButton->setCheckable(true);
    mButton->setMinimumHeight(scaledInt(50));
    mButton->setStyleSheet(
        QStringLiteral("QPushButton { text-align: left; border: none; color: black; background-color: white; "
                       "font: 20px \"Microsoft Yahei\"; }"
                       "QPushButton:checked { color: #00BA7C; }"));
    mCheckBox = new QCheckBox(this);
    mCheckBox->setStyleSheet(QStringLiteral(
        "QCheckBox { spacing: 5px; background-color: white; }"
        "QCheckBox::indicator { width: 13px; height: 13px; image: none; border: none; }"
        "QCheckBox::indicator:checked { image: url(:/timages/ic_checked_greeb.png); }"
        "QCheckBox::indicator:unchecked:pressed { image: url(:/timages/ic_checked_greeb.png); }"));
    layout->addWidget(mButton, 1);
    layout->addWidget(mCheckBox);
    setMinimumHeight(scaledInt(50));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("TextIconWidget { background-color: white; }"));

    connect(mButton, &QPushButton::clicked, mCheckBox, &QCheckBox::setChecked);
    connect(mCheckBox, &QCheckBox::clicked, mButton, &QPushButton::setChecked);
    connect(mButton, &QPushButton::toggled, this, &TextIconWidget::clicked);
}

TextIconWidget::~TextIconWidget() = default;

void TextIconWidget::setText(const QString &text)
{
    mButton->setText(text);
}

QString TextIconWidget::text() const
{
    return mButton->text();
}

void TextIconWidget::setChecked(bool checked)
{
    const QSignalBlocker blocker(this);
    mButton->setChecked(checked);
    mCheckBox->setChecked(checked);
}
