#pragma once

#include "foundation/basewindow.h"
#include "quiz/answerstatistics.h"
#include "quiz/answertimes.h"

#include <QFont>
#include <QRect>
#include <QString>

class HistogramWidget;
class ILabel;
class RightAnswerWidget;

// A result window opened for a question the teacher ran from the phone. It only shows: the
// phone chooses the view, the right answer comes checked on disabled buttons, and the bars
// answer no click (the phone asks for student lists itself). The opener sets the class size,
// places the window, hands over the statistics and then asks for a view.
class ResultWindow : public BaseWindow
{
    Q_OBJECT
public:
    // The view words the phone sends.
    static const QString kResultView; // "result_distribution"
    static const QString kTimeView;   // "time_distribution"

    explicit ResultWindow(QWidget *parent = nullptr);

    // The number of students of the class; 0 until the opener sets it.
    int studentCount() const { return mStudentCount; }
    void setStudentCount(int n) { mStudentCount = n; }

    // Fills the charts and the right answer. The base window has nothing to fill.
    virtual void setAnswerStatistics(const AnswerStatistics &statistics);
    // Switches to the view the word names and fades the window in; the base only fades in.
    virtual void showView(const QString &view);

    ILabel *background() const { return mBackground; }

    // How fast the class answered: every entry that has an answer (status 0 or more) is timed;
    // the divisor is each window's own.
    static AnswerTimes answerTimes(const AnswerStatistics &statistics, qint64 divisor);
    // Entries with an answer, as the choice windows divide by.
    static int answeredCount(const AnswerStatistics &statistics);
    // The size of one answer's group, 0 when nobody gave it.
    static int groupSize(const AnswerStatistics &statistics, const QString &answer);

    // The design size every child is laid out at; the window scales them from there.
    static constexpr int kWidth = 560;
    static constexpr int kHeight = 400;

protected:
    // Scales the background, then the subclass's children by the same factors.
    void resizeEvent(QResizeEvent *event) override;
    virtual void scaleChildren(float sx, float sy);

    // The chart filling the window under the title row.
    HistogramWidget *createChart();
    // The light "答案" caption before the right-answer buttons, at a design rectangle and size.
    ILabel *createAnswerCaption(int x, int y, int w, int h, int pointSize);
    // Lays an ILabel or IWidget out at a design rectangle, scaled to the screen, as its base
    // geometry.
    template <typename Item> static Item *placed(Item *item, int x, int y, int w, int h)
    {
        const QRect r = screenRect(x, y, w, h);
        item->setBaseGeometry(r.x(), r.y(), r.width(), r.height());
        return item;
    }
    // A design rectangle scaled to the screen.
    static QRect screenRect(int x, int y, int w, int h);
    // A light "微软雅黑" label font of a design point size, scaled to the screen.
    static QFont labelFont(int pointSize);
    // A label's font made smaller where its text runs wider or taller than its box (the "答案"
    // caption, the counts); after each scale and each new text.
    static void fitLabelFont(ILabel *label);
    // Shows the caption and the checked right answer, or hides both when there is none.
    static void showRightAnswer(ILabel *caption, RightAnswerWidget *picker, const QString &rightAnswer);

private:
    int mStudentCount = 0;
    ILabel *mBackground = nullptr;
};
