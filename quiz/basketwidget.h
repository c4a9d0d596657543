#pragma once

#include "foundation/iwidget.h"

class ILabel;

// The ball over a team's column: the team's total above, the points of the current question or
// task below. A highlighted ball (the team has finished its task) shows at full strength.
class BasketWidget : public IWidget
{
    Q_OBJECT
public:
    explicit BasketWidget(QWidget *parent = nullptr);

    void setTotal(int total);
    void setCurrent(int current);
    void setHighlighted(bool highlighted);
    void scale(float sx, float sy) override;

    bool isHighlighted() const { return mHighlighted; }
    QString totalText() const;
    QString currentText() const;
    qreal ballOpacity() const;

private:
    ILabel *mBall = nullptr;
    ILabel *mTotal = nullptr;
    ILabel *mCurrent = nullptr;
    // Dimmed until the team has completed its task.
    qreal mBallOpacity = 0.3;
    bool mHighlighted = false;
};
