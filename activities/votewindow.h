#pragma once

#include "activities/voteflow.h"
#include "foundation/shadowwindow.h"
#include "shell/featureservices.h"

class PieWidget;
class QLabel;
class QPushButton;

// A yes/no vote on the answer cards: the station runs it as a true/false question; at its end
// the window shows agree, disagree and not voted as a pie.
class VoteWindow : public ShadowWindow
{
    Q_OBJECT
public:
    static constexpr int kButtonPauseMs = 3000;

    explicit VoteWindow(const FeatureServices &services, QWidget *parent = nullptr);

    int state() const { return mState; }
    QPushButton *voteButton() const { return mVoteButton; }
    QWidget *countPanel() const { return mCountPanel; }
    QWidget *resultPanel() const { return mResultPanel; }
    QLabel *countLabel() const { return mCountLabel; }
    PieWidget *pieWidget() const { return mPieWidget; }

public Q_SLOTS:
    void onBtnVoteClicked();
    void enableButton();

private:
    void setButton(const QString &text, bool green, int radius);
    void setPanelSize(int w, int h);
    void pauseButton();

    int mState = 0; // 0 setup, 1 voting, 2 ended
    FeatureServices mServices;
    QPushButton *mVoteButton = nullptr;
    QWidget *mCountPanel = nullptr;
    QWidget *mResultPanel = nullptr;
    QLabel *mCountLabel = nullptr;
    PieWidget *mPieWidget = nullptr;
    // Ends a vote still running on the station when the window goes.
    VoteFlow mFlow;
};
