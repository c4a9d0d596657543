#include "station/r2208setting.h"

#include "foundation/scale.h"
#include "station/r2208comunicator.h"
#include "station/r2208connectpage.h"
#include "station/r2208selectpage.h"

#include <QCloseEvent>
#include <QDebug>

R2208Setting::R2208Setting(R2208Comunicator &communicator, QWidget *parent) : QWizard(parent)
{
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowCloseButtonHint);
    setAttribute(Qt::WA_DeleteOnClose);
    setPage(SelectPage, new R2208SelectPage(&communicator, this));
    setPage(ConnectPage, new R2208ConnectPage(&communicator, this));
    setStartId(SelectPage);
    setWizardStyle(QWizard::ModernStyle);
    setWindowTitle(tr("数据基站配置向导"));
    resize(scaledInt(640), scaledInt(480));
}

void R2208Setting::accept()
{
    const QString name = field(QStringLiteral("device.name")).toString();
    const QString addr = field(QStringLiteral("device.addr")).toString();
    qInfo().noquote() << QStringLiteral("set device name: ") + name;
    Q_EMIT device_setted(name, addr);
    QWizard::accept();
}

void R2208Setting::closeEvent(QCloseEvent *event)
{
    // Closing is not finishing: nothing is handed on.
    event->accept();
}
