#pragma once

#include "cloud/authorizer.h"

#include <QDialog>
#include <QList>

class PlatMgr;
class QDialogButtonBox;
class QLabel;
class QListWidget;

// Lets an agent pick the teacher whose badge-issuing authority they act under; OK tells the cloud
// client the choice, Cancel and closing tell it nothing.
class AuthorizerSelectDialog : public QDialog
{
    Q_OBJECT
public:
    AuthorizerSelectDialog(PlatMgr &platform, const QList<Authorizer> &authorizers,
                           QWidget *parent = nullptr);

public Q_SLOTS:
    void on_buttonBox_accepted();

private:
    PlatMgr &mPlatform;
    QList<Authorizer> mAuthorizers;
    QDialogButtonBox *mButtonBox = nullptr;
    QListWidget *mListWidget = nullptr;
    QLabel *mLabel = nullptr;
};
