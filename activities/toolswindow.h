#pragma once

#include "foundation/progressdialog.h"
#include "shell/featureservices.h"

#include <QPointer>
#include <QWidget>

// The tools menu: a dark column of green buttons beside the side panel that opens the timer,
// the screen board, the noise meter, the vote and the election, and locks or unlocks the
// students' cards for schools with R4412 devices. The tools that need the station connect it
// first and start once it is up. The panel keeps one menu; closing only hides it.
class ToolsWindow : public QWidget
{
    Q_OBJECT
public:
    enum StationTool { VoteTool = 0, ElectTool = 1, LockCardTool = 2, UnlockCardTool = 3 };

    explicit ToolsWindow(const FeatureServices &services, QWidget *parent = nullptr);
    ~ToolsWindow() override;

    ProgressDialog *connectDialog() const { return mConnectDialog; }
    int pendingTool() const { return mPendingTool; }
    bool hasCardLock() const { return mHasCardLock; }
    int arrowY() const { return mArrowY; }

Q_SIGNALS:
    void tool_selected();

public Q_SLOTS:
    void onTimerClicked();
    void onScreenBoardClicked();
    void onLockCardClicked();
    void onUnlockCardClicked();
    void onNoiseCheckClicked();
    void onVoteClicked();
    void onElectClicked();
    void onConnectStateChanged(int state);

private:
    // Whether the station is connected now; otherwise connects it (or says why it cannot) and
    // remembers `tool` to start once it is up.
    bool ensureStation(int tool);
    void startStationTool(int tool);
    void openToolWindow(QWidget *window);

    FeatureServices mServices;
    int mPendingTool = -1;
    QPointer<ProgressDialog> mConnectDialog;
    int mArrowY = 0;
    bool mHasCardLock = false;
};
