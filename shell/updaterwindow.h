#pragma once

#include <QString>
#include <QWidget>

class QLabel;
class QProgressBar;

// "软件升级": the progress of the release download. Closing it destroys it; its owner stops the
// download on that, keeping what arrived.
class UpdaterWindow : public QWidget
{
    Q_OBJECT
public:
    explicit UpdaterWindow(QWidget *parent = nullptr);

public Q_SLOTS:
    void setDownloadVersion(QString version);
    void setProgress(int progress);
    void setDownloadFailed();
    void setWaitingForRun();

private:
    QLabel *label;
    QProgressBar *progressBar;
};
