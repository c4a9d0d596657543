#pragma once

#include <QString>
#include <QWidget>

class QLabel;
class TouchScrollArea;

// The analysis text of one exam question in a small dark panel beside its result window; the
// text scrolls by dragging, the close icon closes (and so deletes) the window.
class TExamQuestionAnalysisWindow : public QWidget
{
    Q_OBJECT
public:
    explicit TExamQuestionAnalysisWindow(const QString &analysis, QWidget *parent = nullptr);

    QLabel *textLabel() const { return mText; }
    TouchScrollArea *scrollArea() const { return mScrollArea; }
    QWidget *closeIcon() const { return mCloseIcon; }

private:
    QLabel *mText = nullptr;
    TouchScrollArea *mScrollArea = nullptr;
    QWidget *mCloseIcon = nullptr;
};
