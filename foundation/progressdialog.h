#pragma once

#include <QDialog>

class ProgressBar;
class QLabel;
class QPushButton;

// A small "busy" dialog: a turning picture, a text and a "取消" button that closes it. With a
// parent it shows over the middle of the parent's window.
class ProgressDialog : public QDialog
{
    Q_OBJECT
public:
    explicit ProgressDialog(QWidget *parent = nullptr, Qt::WindowFlags f = Qt::WindowFlags());

    void setText(const QString &text);
    QString text() const;
    void setCancelButtonVisible(bool visible);

    ProgressBar *progressBar() const { return mBar; }
    QPushButton *cancelButton() const { return mCancel; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    // The dialog's size: 150 x 100 (scaled), or more where its text needs it.
    void fitToContents();

    ProgressBar *mBar;
    QLabel *mLabel;
    QPushButton *mCancel;
};
