#pragma once

#include "shell/featureservices.h"

#include <QDialog>
#include <QString>

// Asks what to do with a team type that already has teams or a seat chart: start from the
// stored teams (only when there are some), from the stored chart (only when there is one), or
// anew. Each choice opens the seat-chart wizard in that operation and closes the dialog. Deletes
// itself when closed, and closes on logout.
class TeamSeatManageOperateSelectDialog : public QDialog
{
    Q_OBJECT
public:
    TeamSeatManageOperateSelectDialog(const FeatureServices &services, bool showImportTeam, bool showModify,
                                      const QString &classId, int teamType, QWidget *parent = nullptr);
    ~TeamSeatManageOperateSelectDialog() override;

public Q_SLOTS:
    void on_btnNewTeamSeatConfig_clicked();
    void on_btnImportTeamSeatConfig_clicked();
    void on_btnImportTeamConfig_clicked();

private:
    FeatureServices mServices;
    void openWizard(int operation);

    QString mClassId;
    int mTeamType;
};
