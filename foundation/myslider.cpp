#include "foundation/myslider.h"

#include "foundation/scale.h"

#include <QPushButton>

MySlider::MySlider(QWidget *parent) : QWidget(parent)
{
    mLine = new QWidget(this);
    mLine->setObjectName(QStringLiteral("line"));
    mLine->setStyleSheet(QStringLiteral("background-color: #cccccc"));

    int size = scaledInt(12);
    for (int v = mMinimum; v <= mMaximum; ++v) {
        auto *button = new QPushButton(this);
        button->setCheckable(true);
        button->setFixedSize(size, size);
        button->setStyleSheet(QStringLiteral("QPushButton { border-radius: %1px; background-color: #cccccc; }"
                                             "QPushButton:checked { background-color: #00BA7C; }")
                                  .arg(size / 2));
        mTotalWidth += size;
        connect(button, &QPushButton::clicked, this, [this, value = mButtons.size()] { onBtnMapped(value); });
        mButtons.append(button);
        size += 2;
    }
    mButtons.first()->setChecked(true);
}

void MySlider::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    mLine->setGeometry(0, (height() - 2) / 2, width(), 2);
    const int count = mButtons.size();
    if (count < 2)
        return;
    const int gap = (width() - mTotalWidth) / (count - 1) + 1;
    int x = 0;
    for (QPushButton *button : qAsConst(mButtons)) {
        // The +1 of the gap adds up; the last button is pulled back inside the slider.
        if (x + button->width() > width())
            x = width() - button->width();
        button->move(x, (height() - button->height()) / 2);
        x += button->width() + gap;
    }
}

void MySlider::checkOnly(int index)
{
    for (QPushButton *button : qAsConst(mButtons))
        button->setChecked(false);
    if (index >= 0 && index < mButtons.size())
        mButtons.at(index)->setChecked(true);
}

void MySlider::onBtnMapped(int index)
{
    // A click on the checked button has just unchecked it: check it again.
    checkOnly(index);
    const int value = index + mMinimum;
    if (value != mValue) {
        mValue = value;
        Q_EMIT valueChanged(value);
    }
}

void MySlider::setValue(int value)
{
    if (value == mValue)
        return;
    mValue = value;
    checkOnly(value - mMinimum);
}
