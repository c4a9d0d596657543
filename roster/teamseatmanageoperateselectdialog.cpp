/*
 * Turns a click into one of the wizard's operations: each slot names an operation, and openWizard
 * passes it on with the class and team type fixed at construction. The caller decides through two
 * flags which stored data is offered; nothing is looked up here.
 */
#include "roster/teamseatmanageoperateselectdialog.h"

#include "cloud/platmgr.h"
#include "roster/seatmanagerwindow.h"

#include <QPushButton>
#include <QVBoxLayout>

namespace TeamSeatOperateDialog {

QPushButton *makeOperateButton(QWidget *parent, const char *name, const QString &text)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(QLatin1String(name));
    button->setMinimumHeight(40);
    return button;
}

} // namespace TeamSeatOperateDialog

using namespace TeamSeatOperateDialog;

TeamSeatManageOperateSelectDialog::TeamSeatManageOperateSelectDialog(const FeatureServices &services,
                                                                     bool showImportTeam, bool showModify,
                                                                     const QString &classId, int teamType,
                                                                     QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowCloseButtonHint), mServices(services),
      mClassId(classId), mTeamType(teamType)
{
    setObjectName(QStringLiteral("TeamSeatManageOperateSelectDialog"));
    setAttribute(Qt::WA_DeleteOnClose);
    resize(387, 337);
    auto *widget = new QWidget(this);
    widget->setObjectName(QStringLiteral("widget"));
    widget->setGeometry(50, 32, 291, 271);
    auto *layout = new QVBoxLayout(widget);
    layout->setObjectName(QStringLiteral("verticalLayout"));
    layout->setContentsMargins(0, 0, 0, 0);
    QPushButton *importTeam =
        makeOperateButton(widget, "btnImportTeamConfig", QStringLiteral("导入现有小组信息"));
    QPushButton *modify =
        makeOperateButton(widget, "btnImportTeamSeatConfig", QStringLiteral("修改小组和座次表"));
    QPushButton *create =
        makeOperateButton(widget, "btnNewTeamSeatConfig", QStringLiteral("重新创建小组和座次表"));
    layout->addWidget(importTeam);
    layout->addWidget(modify);
    layout->addWidget(create);
    // The slots are named in the pattern of connectSlotsByName() but connected by hand; calling
    // that function as well would run each slot twice per click.
    connect(importTeam, &QPushButton::clicked, this,
            &TeamSeatManageOperateSelectDialog::on_btnImportTeamConfig_clicked);
    connect(modify, &QPushButton::clicked, this,
            &TeamSeatManageOperateSelectDialog::on_btnImportTeamSeatConfig_clicked);
    connect(create, &QPushButton::clicked, this,
            &TeamSeatManageOperateSelectDialog::on_btnNewTeamSeatConfig_clicked);

    setWindowTitle(QStringLiteral("请选择"));
    // A hidden button takes no room in the layout, so the rest close up. create is left visible
    // whatever the flags say.
    importTeam->setVisible(showImportTeam);
    modify->setVisible(showModify);
    connect(&mServices.platform, &PlatMgr::logout_platform, this, &QWidget::close);
}

TeamSeatManageOperateSelectDialog::~TeamSeatManageOperateSelectDialog() = default;

// The wizard has no parent, so it outlives this dialog, which close() deletes. It is initialised
// before it is shown, and shown before the dialog closes: with Qt's default setting, closing the
// last visible window first could end the application.
void TeamSeatManageOperateSelectDialog::openWizard(int operation)
{
    auto *wizard = new SeatManagerWindow(mServices, nullptr);
    wizard->init(operation, mClassId, mTeamType);
    wizard->show();
    close();
}

void TeamSeatManageOperateSelectDialog::on_btnNewTeamSeatConfig_clicked()
{
    openWizard(SeatManagerWindow::New);
}

// Opens Modify; the Import operation belongs to the slot whose name lacks Seat.
void TeamSeatManageOperateSelectDialog::on_btnImportTeamSeatConfig_clicked()
{
    openWizard(SeatManagerWindow::Modify);
}

void TeamSeatManageOperateSelectDialog::on_btnImportTeamConfig_clicked()
{
    openWizard(SeatManagerWindow::Import);
}
