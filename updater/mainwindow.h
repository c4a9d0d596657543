#pragma once

#include "updater/answerstarter.h"
#include "updater/updatethread.h"

#include <QMainWindow>
#include <QString>

#include <memory>

class QLabel;
class QProgressBar;
class QPushButton;

// The installer's one window: what the worker is doing, its progress, the outcome, and after a
// success the button that starts the main program again. It stays open until the user closes it
// or starts the main program (Escape closes it too), and it cannot be closed while the worker changes
// the installation.
class MainWindow : public QMainWindow
{
    Q_OBJECT
public:
    explicit MainWindow(QWidget *parent = nullptr);
    ~MainWindow() override;

    // How the finish button starts the main program (tests replace it).
    void setStarter(const AnswerStarter &starter) { mStarter = starter; }
    // Handed to the worker of the next startUpdate: lets tests hold it at a known step.
    void setCheckpoint(const UpdateThread::Checkpoint &checkpoint) { mCheckpoint = checkpoint; }

    // Starts the worker on the archive and the installation; its reports reach the window's slots.
    void startUpdate(const QString &zipPath, const QString &installDir);

    QString installDir() const { return mInstallDir; }
    bool isUpdating() const { return mUpdating; }

public slots:
    void onProgressChanged(int progress);
    void onActionChanged(const QString &action);
    void onUpdateFinished(bool ret);
    void on_btnStartAnswer_clicked();

protected:
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    // The widgets of the form, owned by the window through their parents.
    struct Form
    {
        QWidget *centralWidget = nullptr;
        QProgressBar *progressBar = nullptr;
        QLabel *label = nullptr;
        QPushButton *btnStartAnswer = nullptr;
    };

    void setupForm();
    // "升级失败" with the cause the worker found.
    QString failureText() const;

    std::unique_ptr<Form> ui;
    QString mInstallDir;
    AnswerStarter mStarter;
    UpdateThread::Checkpoint mCheckpoint;
    bool mUpdating = false;
    UpdateThread *mThread = nullptr;
};
