#pragma once

#include "foundation/iwidget.h"

class QLabel;

// One paper of the paper list: its name, and its number of questions with its time.
class TExaminationListItem : public IWidget
{
    Q_OBJECT
public:
    explicit TExaminationListItem(QWidget *parent = nullptr);

    void setTexts(const QString &name, const QString &info);

    QLabel *nameLabel() const { return mNameLabel; }
    QLabel *infoLabel() const { return mInfoLabel; }

private:
    QLabel *mNameLabel = nullptr;
    QLabel *mInfoLabel = nullptr;
};
