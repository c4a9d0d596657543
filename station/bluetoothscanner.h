#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <memory>

class BluetoothStack;
class ScanThread;

// Runs Bluetooth device scans on a ScanThread and reports their results in the GUI thread.
class BluetoothScanner : public QObject
{
    Q_OBJECT
public:
    // How long the destructor waits for scan threads to end at shutdown.
    static constexpr int kStopWaitMs = 5000;

    explicit BluetoothScanner(std::shared_ptr<BluetoothStack> stack, QObject *parent = nullptr);
    // Stops the running scan. At the program's shutdown (Services) it also waits for every scan
    // thread it started, stopped ones still inside their last pass included, at most kStopWaitMs
    // in all, so that none runs on while the process takes its statics down. A scanner that goes
    // while the program runs (its transport replaced) lets a last pass end by itself.
    ~BluetoothScanner() override;

    // Starts a scan. A scan that still runs is stopped first, so only the new one reports.
    void startScan();
    // Ends the running scan silently: nothing more of it is reported, not even finished().
    void stopScan();

Q_SIGNALS:
    void device_discovered(const QString &name, const QString &addr);
    void finished();
    void error(const QString &error);

public Q_SLOTS:
    void onDeviceDiscovered(const QString &name, const QString &addr);

private:
    void detach();

    std::shared_ptr<BluetoothStack> mStack;
    ScanThread *mPassThread = nullptr;
    // Stopped scans whose thread may still be inside a pass; each deletes itself when it ends.
    QList<QPointer<ScanThread>> mStopped;
    // Results already queued by a scan that has since been stopped are told apart by this.
    quint64 mScanId = 0;
};
