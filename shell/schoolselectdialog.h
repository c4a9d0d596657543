#pragma once

#include <QDialog>
#include <QStringList>

class QComboBox;
class QLabel;
class QPushButton;

// Asks a teacher who belongs to several schools (campuses) which one this login is for. The
// caller reads currentIndex() after exec() whatever the result, so Escape keeps the school shown.
class SchoolSelectDialog : public QDialog
{
    Q_OBJECT
public:
    SchoolSelectDialog(const QString &title, const QStringList &names, QWidget *parent = nullptr);

    int currentIndex() const;

public Q_SLOTS:
    void on_btnOK_clicked();

private:
    QLabel *mLabelTitle = nullptr;
    QComboBox *mComboBox = nullptr;
    QPushButton *mBtnOK = nullptr;
};
