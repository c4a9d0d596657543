#pragma once

#include <QWizard>

class R2208Comunicator;
class R2208ConnectPage;
class R2208SelectPage;

// The station set-up wizard: pick a station from a scan, connect it, and on Finish hand its
// name and address to whoever stores them. It writes no file itself.
class R2208Setting : public QWizard
{
    Q_OBJECT
public:
    enum PageId { SelectPage = 0, ConnectPage = 1 };

    // Works through the given communicator, the program's own one when none is given.
    explicit R2208Setting(R2208Comunicator &communicator, QWidget *parent = nullptr);

    void accept() override;

Q_SIGNALS:
    void device_setted(const QString &name, const QString &addr);

protected:
    void closeEvent(QCloseEvent *event) override;
};
