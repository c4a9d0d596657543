#pragma once

#include <QString>
#include <QWidget>

class QLabel;
class QPushButton;

// "版本升级": offers the newer version found, with its description. "现在升级" confirms; the
// window's own close button, "暂不升级" and Escape decline. It comes by itself and takes no key
// typed into another program.
class UpdateTipWindow : public QWidget
{
    Q_OBJECT
public:
    UpdateTipWindow(QString version, QString desc, QWidget *parent = nullptr);

Q_SIGNALS:
    void confirm();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    QPushButton *btnConfirm;
    QPushButton *btnCancel;
    QLabel *label;
    QLabel *labelDesc;
};
