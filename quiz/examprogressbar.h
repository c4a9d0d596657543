#pragma once

#include <QColor>
#include <QPixmap>
#include <QWidget>

// The bar of one question: green from the left for the students who answered right, red after it
// for the wrong answers, grey for the rest, each count in a marker above the middle of its part.
class ExamProgressBar : public QWidget
{
    Q_OBJECT
public:
    explicit ExamProgressBar(QWidget *parent = nullptr);

    void setValues(int right, int wrong, int unanswered);
    void setMarkersVisible(bool visible);

    int right() const { return mRight; }
    int wrong() const { return mWrong; }
    int unanswered() const { return mUnanswered; }
    int total() const { return mTotal; }

    static QColor rightColour() { return QColor(QStringLiteral("#2bca5f")); }
    static QColor wrongColour() { return QColor(QStringLiteral("#fd6d6e")); }
    static QColor unansweredColour() { return QColor(QStringLiteral("#999999")); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int mRight = 0;
    int mWrong = 0;
    int mUnanswered = 0;
    QColor mRightColour;
    QColor mWrongColour;
    QColor mUnansweredColour;
    QPixmap mRightMarker;
    QPixmap mWrongMarker;
    QPixmap mUnansweredMarker;
    int mTotal = 0;
    bool mMarkersVisible = true;
};
