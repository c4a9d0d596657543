/*
 * Lays out a fixed-size row of two labels, one above the other, and refits both fonts whenever
 * setTexts is called. The constructor and setTexts fill the same style template, so a refitted
 * label keeps the colour and font family it started with.
 */
#include "quiz/texaminationlistitem.h"

#include "foundation/labelfit.h"
#include "foundation/scale.h"

#include <QLabel>

namespace {

const QString kPaperItemLabelStyle =
    QStringLiteral("QLabel { color: rgb(102, 255, 153); font-family: Microsoft YaHei;font-size:%1px; }");

} // namespace

TExaminationListItem::TExaminationListItem(QWidget *parent) : IWidget(parent)
{
    setFixedSize(scaledInt(180), scaledInt(73));

    mNameLabel = new QLabel(this);
    // As wide as the row leaves them: a long name or time shrinks its font rather than being cut.
    mNameLabel->setGeometry(scaledInt(5), scaledInt(20), scaledInt(175), scaledInt(30));
    mNameLabel->setStyleSheet(kPaperItemLabelStyle.arg(scaledFontPixelSize(16)));

    mInfoLabel = new QLabel(this);
    mInfoLabel->setGeometry(scaledInt(5), scaledInt(50), scaledInt(175), scaledInt(20));
    mInfoLabel->setStyleSheet(kPaperItemLabelStyle.arg(scaledFontPixelSize(14)));
}

void TExaminationListItem::setTexts(const QString &name, const QString &info)
{
    // The template goes in with its %1 still open, unlike in the constructor, because the size is
    // only settled once the text is known.
    LabelFit::setFittedText(mNameLabel, name, kPaperItemLabelStyle, scaledFontPixelSize(16));
    LabelFit::setFittedText(mInfoLabel, info, kPaperItemLabelStyle, scaledFontPixelSize(14));
}
