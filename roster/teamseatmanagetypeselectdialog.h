#pragma once

#include "shell/featureservices.h"

#include <QDialog>
#include <QString>

class ProgressDialog;
class QPushButton;

// Asks which team type of the current class the teacher wants to manage: the public teams or
// the teacher's own two sets. Each button shows how many seat blocks the type's stored chart
// has; the counts missing from the cloud client are fetched first. The public teams are for the
// head teacher only, and an agent may manage none. A type with teams or a chart leads to the
// choice of import, modify or new; a type with neither opens the wizard as new. Deletes itself
// when closed, and closes on logout.
class TeamSeatManageTypeSelectDialog : public QDialog
{
    Q_OBJECT
public:
    TeamSeatManageTypeSelectDialog(const FeatureServices &services, QWidget *parent = nullptr);
    ~TeamSeatManageTypeSelectDialog() override;

    // True once the dialog closed itself while it was being built (no class chosen): the opener
    // then leaves it unshown.
    bool isClosing() const { return mClosing; }
    int pendingRequests() const { return mPendingRequests; }
    ProgressDialog *progressDialog() const { return mProgress; }

    void openOperateDialog();
    void updateButtonTexts();

public Q_SLOTS:
    void on_btnDefaultTeam_clicked();
    void on_btnMyTeam_clicked();
    void on_btnMyTeam2_clicked();
    void checkRequestData();
    void onGetTeamResult(int code, QString msg);
    void onGetTeamSeatResult(int code, QString msg);
    void onUploadTeamSeatResult(int code, QString msg);

private:
    FeatureServices mServices;
    // The login and agent checks every type button makes first; false: the press ends there.
    bool mayChooseType();
    void chooseType(int type, const QString &name);
    QPushButton *typeButton(int type) const;

    QPushButton *mBtnDefaultTeam;
    QPushButton *mBtnMyTeam;
    QPushButton *mBtnMyTeam2;
    QString mTypeName;
    QString mClassId;
    int mTeamType = 0;
    ProgressDialog *mProgress = nullptr;
    int mPendingRequests = 0;
    bool mClosing = false;
};
