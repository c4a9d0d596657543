#pragma once

#include "activities/electflow.h"
#include "foundation/shadowwindow.h"
#include "foundation/student.h"
#include "shell/featureservices.h"

#include <QList>
#include <QPointer>
#include <QString>

class CandidateWidget;
class MyMenu;
class QLabel;
class QLineEdit;
class QPushButton;
class StudentMainWindow;

// The election on the answer cards: the teacher names it, picks up to six candidates from the
// roster and runs a single-choice round in which each candidate is a letter. While it runs only
// the number of voters shows; the end orders the candidates by votes with bars and ranks.
// Nothing is stored or uploaded. Deleted on close; a round still running is ended then.
class ElectWindow : public ShadowWindow
{
    Q_OBJECT
public:
    enum State { Setup = 0, Running = 1, Ended = 2 };
    // Each press of the start/end button locks it this long.
    static constexpr int kButtonLockMs = 3000;

    explicit ElectWindow(const FeatureServices &services, QWidget *parent = nullptr);
    ~ElectWindow() override;

    int state() const { return mState; }
    QLineEdit *titleEdit() const { return mTitleEdit; }
    QPushButton *electButton() const { return mElectButton; }
    QPushButton *addCandidateButton() const { return mAddCandidateButton; }
    QWidget *countPanel() const { return mCountPanel; }
    QLabel *countLabel() const { return mCountLabel; }
    CandidateWidget *candidateWidget() const { return mCandidateWidget; }
    const ElectTally &tally() const { return mFlow.tally(); }
    const QList<Student> &candidates() const { return mCandidates; }
    // The open common-titles bubble and the open candidate picker, if any.
    MyMenu *commonElectMenu() const;
    StudentMainWindow *candidatePicker() const;

public Q_SLOTS:
    void onBtnAddCandidateClicked();
    void onBtnElectClicked();
    void showCommonElect();
    void onStudentsSelected(QList<Student> students);
    void enableButton();

private:
    void buildForm();
    void setElectButtonStyle(bool green, int radius);
    void lockElectButton();

    FeatureServices mServices;
    int mState = Setup;
    QLineEdit *mTitleEdit = nullptr;
    QPushButton *mElectButton = nullptr;
    QPushButton *mAddCandidateButton = nullptr;
    QWidget *mCountPanel = nullptr;
    QLabel *mCountLabel = nullptr;
    CandidateWidget *mCandidateWidget = nullptr;
    // Ends a round still running on the station when the window goes.
    ElectFlow mFlow;
    QList<Student> mCandidates;
    QPointer<MyMenu> mCommonMenu;
    QPointer<StudentMainWindow> mPicker;
};
