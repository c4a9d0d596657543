/*
 * Asks whether a missing seat chart should be set up and opens the wizard window for it. offer()
 * turns the answer into an operation and passes it to open(), which can also be called directly
 * when no question is needed.
 */
#include "roster/rosterseatwizard.h"

#include "foundation/modalquestion.h"
#include "foundation/scale.h"
#include "foundation/screenplacement.h"
#include "roster/seatmanagerwindow.h"

#include <QDebug>
#include <QMessageBox>

void RosterSeatWizard::offer(QWidget *parent, const FeatureServices &services, const QString &classId,
                             int teamType, bool teamsStored)
{
    const QString question = teamsStored
                                 ? QStringLiteral("当前未配置座次表，但当前班级小组已配置，是否导入此配置？")
                                 : QStringLiteral("当前未配置座次表，是否现在配置？");
    const auto answer = ModalQuestion::ask(parent, QMessageBox::Information, QStringLiteral("提示"), question,
                                           QMessageBox::Yes | QMessageBox::No);
    // Any answer but Yes ends here, before a wizard is created.
    if (answer != QMessageBox::Yes)
        return;
    open(services, teamsStored ? SeatManagerWindow::Import : SeatManagerWindow::New, classId, teamType);
}

void RosterSeatWizard::open(const FeatureServices &services, int operation, const QString &classId, int teamType)
{
    qInfo().noquote() << "StudentMainWindow: seat-chart wizard, operation " + QString::number(operation);
    auto *wizard = new SeatManagerWindow(services, nullptr);
    wizard->init(operation, classId, teamType);
    const QRect area = ScreenPlacement::usableArea();
    // Never above or left of the screen, where its title bar would be out of reach.
    wizard->move(area.topLeft() + QPoint(qMax(0, (area.width() - wizard->width()) / 2),
                                         qMax(0, area.height() - wizard->height() - scaledInt(50))));
    wizard->show();
}
