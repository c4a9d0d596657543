#pragma once

#include "quiz/answerentry.h"
#include "quiz/answeroption.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class ColorProgressBar;
struct ExamRecordQuestion;
class HistogramWidget;
class ILabel;
class QPushButton;
class QWidget;

// The pieces that the result views of single choice, multiple choice and true/false have in
// common, so that the three windows look and move alike: the "答案" caption before the picker,
// the two arrows and the strip they slide, the charts as the strip holds them, and the upload
// button in the title row.
class ResultViewParts
{
public:
    // What the bar of the students without an answer reads.
    static const QString kNoAnswerLabel; // "未答"
    // What the bar of the merged rare multiple answers reads.
    static const QString kOtherLabel;    // "其他"
    static const QString kAnswerCaption; // "答案分布图"
    static const QString kTimeCaption;   // "时间分布图"
    static const QString kTimeUnit;      // "时间(s)"
    static const QString kCountAxis;     // "人数(人)"
    // The strip's position of the answer page and, at -kPageWidth, of the time page.
    static constexpr int kPageWidth = 330;
    static constexpr int kStripY = 85;
    static constexpr int kSlideMs = 500;

    // White Microsoft YaHei text of a design size in pixels.
    static QString whiteTextStyle(int px);
    // The letters of the choice questions, "A" to "F".
    static QStringList choiceLetters();
    // The caption "答案" left of the right-answer buttons.
    static ILabel *answerCaption(const QString &text, QWidget *panel);
    // The letter buttons of the choice pickers: white, light green when checked.
    static QString letterOptionStyle();
    // One white letter button per letter, text and value the letter.
    static QList<AnswerOption> letterOptions(const QStringList &letters);
    // The two picture buttons of true/false, "Y" and "N", each brighter when checked.
    static QList<AnswerOption> judgeOptions();
    // "%1人": how the counts under the true/false ring read.
    static QString peopleText(int n);
    // The true/false ring and its three counts. The ring holds the class; more answers than
    // students (students who left the class since) raise it, so both shares still fit, and the
    // no-answer count never drops below 0.
    static void showJudgeCounts(ColorProgressBar *ring, ILabel *rightCount, ILabel *wrongCount,
                                ILabel *noneCount, int right, int wrong, int classSize);
    // The strip of two pages side by side, twice the panel's width.
    static QWidget *pagesContainer(QWidget *panel);
    // A chart on the strip at design x, shrunk to four fifths as every result chart is.
    static HistogramWidget *chart(int x, QWidget *container);
    // The answer chart on the strip's first page, with the answer chart's texts.
    static HistogramWidget *answerChart(QWidget *container);
    // The next (x 300) or previous (x 0) arrow over the middle of the strip.
    static QPushButton *arrowButton(const QString &icon, int x, QWidget *panel);
    // "提交结果", hidden. It sits in the title row, clear of both pages: over a page it would hide
    // what the teacher checks before sending, and a button on the answer page would slide away
    // with it.
    static QPushButton *uploadButton(QWidget *panel);
    // Slides the strip from one page to the other over half a second.
    static void slide(QWidget *container, int fromX, int toX);
    // The arrows' turn: slides to the time page (toTime) or back to the answer page, and shows
    // only the arrow that leads back.
    static void turnPage(QWidget *container, QPushButton *next, QPushButton *prev, bool toTime);
    // The answers a recorded question holds, each right when it equals `rightAnswer`; `comparable`
    // (when given) brings each recorded answer into the form the right answer has.
    static QList<AnswerEntry> recordedAnswers(const ExamRecordQuestion &question, const QString &rightAnswer,
                                              const std::function<QString(const QString &)> &comparable = {});
    // The time chart as the second page shows it, with its average in the title.
    static void showTimeChartTexts(HistogramWidget *chart, qint64 averageMs);
    // The answer chart: its caption only, one plain bar per answer.
    static void showAnswerChartTexts(HistogramWidget *chart);
};
