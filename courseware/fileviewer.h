#pragma once

#include <QMainWindow>

// The base window of the program's own file viewers (pictures, web pages): it destroys itself
// when closed and says so through `closed()`, so the operator that opened it can forget it.
class FileViewer : public QMainWindow
{
    Q_OBJECT
public:
    explicit FileViewer(QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~FileViewer() override;

Q_SIGNALS:
    void closed();

protected:
    void closeEvent(QCloseEvent *event) override;
};
