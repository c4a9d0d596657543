#include "quiz/resultwindow.h"

#include "foundation/compositorshape.h"
#include "foundation/ilabel.h"
#include "foundation/labelfit.h"
#include "foundation/scale.h"
#include "quiz/histogramwidget.h"
#include "quiz/resultviewparts.h"
#include "quiz/rightanswerwidget.h"

#include <QFontInfo>
#include <QResizeEvent>

#include <algorithm>

const QString ResultWindow::kResultView = QStringLiteral("result_distribution");
const QString ResultWindow::kTimeView = QStringLiteral("time_distribution");

ResultWindow::ResultWindow(QWidget *parent) : BaseWindow(parent)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_TranslucentBackground);

    mBackground = new ILabel(this);
    mBackground->setObjectName(QStringLiteral("bg"));
    mBackground->setBaseGeometry(0, 0, scaledInt(kWidth), scaledInt(kHeight));
    mBackground->setStyleSheet(QStringLiteral("background-color: rgba(0, 0, 0, 128); border-radius:10px"));
    CompositorShape::keepCutToPanel(this, mBackground, 10);

    resize(scaledInt(kWidth), scaledInt(kHeight));
}

void ResultWindow::setAnswerStatistics(const AnswerStatistics &) {}

void ResultWindow::showView(const QString &)
{
    showAnimation();
}

AnswerTimes ResultWindow::answerTimes(const AnswerStatistics &statistics, qint64 divisor)
{
    return AnswerTimes::compute(statistics.answers, divisor,
                                [](const AnswerEntry &entry) { return entry.status >= 0; });
}

int ResultWindow::answeredCount(const AnswerStatistics &statistics)
{
    return int(std::count_if(statistics.answers.cbegin(), statistics.answers.cend(),
                             [](const AnswerEntry &entry) { return entry.status >= 0; }));
}

int ResultWindow::groupSize(const AnswerStatistics &statistics, const QString &answer)
{
    return int(statistics.groups.value(answer).size());
}

void ResultWindow::resizeEvent(QResizeEvent *)
{
    const float sx = float(width()) / float(scaledInt(kWidth));
    const float sy = float(height()) / float(scaledInt(kHeight));
    mBackground->scale(sx, sy);
    scaleChildren(sx, sy);
}

void ResultWindow::scaleChildren(float, float) {}

HistogramWidget *ResultWindow::createChart()
{
    auto *chart = placed(new HistogramWidget(this), 5, 50, 550, 350);
    chart->setCaption(ResultViewParts::kAnswerCaption);
    chart->setUnitText(ResultViewParts::kTimeUnit);
    chart->setAxisTitle(ResultViewParts::kCountAxis);
    return chart;
}

ILabel *ResultWindow::createAnswerCaption(int x, int y, int w, int h, int pointSize)
{
    auto *caption = placed(new ILabel(this), x, y, w, h);
    caption->setObjectName(QStringLiteral("answerLabel"));
    caption->setText(tr("答案"));
    caption->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    caption->setBaseFont(labelFont(pointSize));
    caption->setStyleSheet(QStringLiteral("color: rgb(240, 240, 240);"));
    fitLabelFont(caption);
    return caption;
}

void ResultWindow::fitLabelFont(ILabel *label)
{
    // Boxes sized for another font's characters: where the text runs wider, or its line taller,
    // the font is set smaller.
    QFont font = label->font();
    const int px = QFontInfo(font).pixelSize();
    const int fitted = LabelFit::fittedPixelSize(font, label->text(), label->contentsRect().size(), px);
    if (fitted < px) {
        font.setPixelSize(fitted);
        label->setFont(font);
    }
}

QRect ResultWindow::screenRect(int x, int y, int w, int h)
{
    return scaledRect(QRect(x, y, w, h));
}

QFont ResultWindow::labelFont(int pointSize)
{
    QFont font(QStringLiteral("微软雅黑"));
    font.setPointSize(scaledFontPointSize(pointSize));
    return font;
}

void ResultWindow::showRightAnswer(ILabel *caption, RightAnswerWidget *picker, const QString &rightAnswer)
{
    const bool known = !rightAnswer.isEmpty();
    caption->setVisible(known);
    picker->setVisible(known);
    if (known)
        picker->setRightAnswer(rightAnswer);
}
