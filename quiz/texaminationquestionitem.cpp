/*
 * Lays out a fixed-size row with three labels on its top line and the answer bar below them. The
 * labels start empty and the setters are independent of each other, so they can be called in any
 * order and again whenever the counts change.
 */
#include "quiz/texaminationquestionitem.h"

#include "foundation/scale.h"
#include "quiz/examprogressbar.h"

#include <QLabel>

namespace {

// px is the unscaled size; the scaling happens here, so a caller must not scale it first.
QString questionItemLabelStyle(int px)
{
    return QStringLiteral("QLabel { color: white; font-family: Microsoft YaHei;font-size:%1px; }")
        .arg(scaledFontPixelSize(px));
}

} // namespace

TExaminationQuestionItem::TExaminationQuestionItem(QWidget *parent) : IWidget(parent)
{
    setFixedSize(scaledInt(320), scaledInt(88));

    mNumberLabel = new QLabel(this);
    mNumberLabel->setGeometry(scaledInt(5), scaledInt(5), scaledInt(30), scaledInt(30));
    mNumberLabel->setStyleSheet(questionItemLabelStyle(16));

    mTypeLabel = new QLabel(this);
    // Before scaling, the number takes 5 to 35, the type 35 to 125 and the score 130 to 170.
    // Widening one label means moving its neighbours.
    mTypeLabel->setGeometry(scaledInt(35), scaledInt(5), scaledInt(90), scaledInt(30));
    mTypeLabel->setStyleSheet(questionItemLabelStyle(16));

    mScoreLabel = new QLabel(this);
    mScoreLabel->setGeometry(scaledInt(130), scaledInt(5), scaledInt(40), scaledInt(30));
    mScoreLabel->setStyleSheet(questionItemLabelStyle(14));

    mBar = new ExamProgressBar(this);
    mBar->setGeometry(scaledInt(15), scaledInt(35), scaledInt(270), scaledInt(50));
}

void TExaminationQuestionItem::setNumber(int number)
{
    mNumberLabel->setText(QStringLiteral("%1.").arg(number));
}

void TExaminationQuestionItem::setTypeAndScore(const QString &typeName, int score)
{
    mTypeLabel->setText(typeName);
    mScoreLabel->setText(QStringLiteral("%1分").arg(score));
}

void TExaminationQuestionItem::setCounts(int right, int wrong, int unanswered)
{
    mBar->setValues(right, wrong, unanswered);
}
