#pragma once

#include "cloud/examrecordquestion.h"
#include "quiz/answerentry.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QWidget>

class ColorProgressBar;
class ILabel;
class QLabel;

// The result window of one question as the station collects it: a small dark panel that shows
// how many students have answered while the question runs and, once it ended, the result view
// that each question type builds on contentPanel(). The owner hands the answers over, switches
// the view, and uploads when the window asks it to; answer lists opened from the window close
// with it.
class TResultWindow : public QWidget
{
    Q_OBJECT
public:
    explicit TResultWindow(QWidget *parent = nullptr);

    // The answers collected for a running question, handed over when it ends.
    virtual void setAnswers(const QList<AnswerEntry> &answers);
    // The recorded answers of an earlier question, with its right answer fixed.
    virtual void setRecordAnswers(const ExamRecordQuestion &question, const QString &rightAnswer);

    // The answered count in the ring and the label; the ring refuses a count above the class size.
    void setAnsweredCount(int n);
    // The class size behind the ring and after the slash; the ring keeps its maximum for 0.
    void setStudentCount(int n);
    // From the collecting view to the result view, for good.
    void showResultView();
    // The owner's upload failed: clears the uploaded flag and offers "提交结果" again, so the
    // teacher can retry without choosing the right answer anew.
    void reofferUpload();

    // Gray before a right answer is chosen, then green for the right answer and red for the others.
    static QColor barColor(const QString &rightAnswer, const QString &label);

    QWidget *contentPanel() const { return mContentPanel; }
    QWidget *collectingView() const { return mCollectingView; }
    ColorProgressBar *ring() const { return mRing; }
    QLabel *answeredLabel() const { return mAnsweredLabel; }
    QLabel *totalLabel() const { return mTotalLabel; }
    bool isUploaded() const { return mUploaded; }

Q_SIGNALS:
    // Every answer list opened from this window closes on it.
    void close_result_list();
    // Asks the owner to upload the answers with this right answer.
    void upload_answer(QString rightAnswer);

public Q_SLOTS:
    void closeAll();

protected:
    // A subclass shows its upload button again here, where its state allows an upload.
    virtual void uploadReoffered() {}

    // Set by a subclass once its result went to the owner for upload.
    bool mUploaded = false;

private:
    QWidget *mContentPanel = nullptr;
    QWidget *mCollectingView = nullptr;
    ColorProgressBar *mRing = nullptr;
    QLabel *mAnsweredLabel = nullptr;
    QLabel *mTotalLabel = nullptr;
};
