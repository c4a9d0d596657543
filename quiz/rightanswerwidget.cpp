#include "quiz/rightanswerwidget.h"

#include "foundation/scale.h"

#include <QFontInfo>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVariant>

#include <algorithm>

namespace {

const char kBaseFontPx[] = "answerBaseFontPx";

// One character (or a picture) gets a square button; longer answers 20 design pixels a letter.
int buttonWidthFor(const QString &text)
{
    return text.size() <= 1 ? scaledInt(30) : text.size() * scaledInt(20);
}

} // namespace

RightAnswerWidget::RightAnswerWidget(const QList<AnswerOption> &options, QWidget *parent)
    : IWidget(parent), mOptions(options)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    for (int i = 0; i < mOptions.size(); ++i) {
        const AnswerOption &option = mOptions.at(i);
        auto *button = new QPushButton(option.text, this);
        button->setStyleSheet(option.styleSheet);
        button->setFixedSize(buttonWidthFor(option.text), scaledInt(30));
        // The size the option's sheet gives its text, which scale() follows.
        button->ensurePolished();
        button->setProperty(kBaseFontPx, QFontInfo(button->font()).pixelSize());
        button->setCheckable(true);
        button->setEnabled(false);
        connect(button, &QPushButton::clicked, this, [this, i] { onBtnClickMapped(i); });
        layout->addWidget(button);
        mButtons.insert(option.value, button);
    }
}

void RightAnswerWidget::uncheckAll()
{
    for (QPushButton *button : qAsConst(mButtons))
        button->setChecked(false);
}

void RightAnswerWidget::setRightAnswer(const QString &answer)
{
    uncheckAll();
    if (QPushButton *button = mButtons.value(answer))
        button->setChecked(true);
}

void RightAnswerWidget::setCheckedValues(const QStringList &values)
{
    uncheckAll();
    for (const QString &value : values) {
        if (QPushButton *button = mButtons.value(value))
            button->setChecked(true);
    }
}

void RightAnswerWidget::setButtonsEnabled(bool enabled)
{
    for (QPushButton *button : qAsConst(mButtons))
        button->setEnabled(enabled);
}

void RightAnswerWidget::setMultiSelect(bool multiSelect)
{
    mMultiSelect = multiSelect;
}

void RightAnswerWidget::scale(float sx, float sy)
{
    IWidget::scale(sx, sy);
    // Letters grow with the smaller stretch, so that they stay inside buttons made wider than
    // tall; set in the sheet, which would otherwise keep its own size.
    const float stretch = std::min(sx, sy);
    for (const AnswerOption &option : qAsConst(mOptions)) {
        QPushButton *button = mButtons.value(option.value);
        if (!button)
            continue;
        button->setFixedSize(int(float(buttonWidthFor(button->text())) * sx), int(float(scaledInt(30)) * sy));
        const int px = std::max(1, int(float(button->property(kBaseFontPx).toInt()) * stretch));
        button->setStyleSheet(option.styleSheet + QStringLiteral("QPushButton { font-size: %1px; }").arg(px));
    }
}

void RightAnswerWidget::onBtnClickMapped(int index)
{
    if (index < 0 || index >= mOptions.size())
        return;
    const QString value = mOptions.at(index).value;
    QPushButton *button = mButtons.value(value);
    if (!mMultiSelect) {
        uncheckAll();
        if (button)
            button->setChecked(true);
        Q_EMIT right_answer_changed(value);
        return;
    }
    if (mSelected.contains(value)) {
        mSelected.removeOne(value);
        if (button)
            button->setChecked(false);
    } else {
        mSelected.append(value);
        if (button)
            button->setChecked(true);
    }
    std::sort(mSelected.begin(), mSelected.end());
    Q_EMIT right_answer_changed(mSelected.join(QString()));
}
