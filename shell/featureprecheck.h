#pragma once

#include "shell/featureregistry.h"
#include "shell/featureservices.h"

#include <QObject>
#include <QPointer>

class ProgressDialog;
class QWidget;

// Whether a feature may open now, as its entry's checks ask: the station connected, a login and
// a class, students, students with cards. What is missing is told in a box, or started for the
// feature (the station's connection, a login window): the feature waits as the pending one and
// the panel opens it once that succeeds (the last feature that waited wins).
class FeaturePreCheck : public QObject
{
    Q_OBJECT
public:
    // panel: the owner of the connection's progress dialog.
    FeaturePreCheck(const FeatureServices &services, QWidget *panel);

    // False when a box told the teacher why not, or when the station connection or a login was
    // started for feature `id`.
    bool check(int id, const FeatureChecks &checks);
    // The feature that waits for the station or a login.
    int pendingFeatureId() const { return mPendingFeatureId; }
    // Shown while the station connects for the pending feature; made on first need and kept.
    ProgressDialog *connectDialog() const { return mConnectDialog; }
    // What an agent is told of a feature that only the teacher may open.
    static QString agentRefusal();

Q_SIGNALS:
    // The login a feature waited for succeeded.
    void logged_in();
    // A feature needed a class and none is chosen.
    void class_wanted();

private:
    FeatureServices mServices;
    QWidget *mPanel;
    int mPendingFeatureId = 0;
    QPointer<ProgressDialog> mConnectDialog;
};
