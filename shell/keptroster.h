#pragma once

#include "shell/featureservices.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class QWidget;

// The badge roster kept between uses (the roster feature's window, reached through PanelRoster):
// opened again as it was, dropped when its students or teams are out of date (a new roster in use,
// a teams answer), forgotten at logout (it closes itself then), and shown each downloaded photo.
// Where the roster feature is missing it logs and opens nothing.
class KeptRoster : public QObject
{
    Q_OBJECT
public:
    explicit KeptRoster(const FeatureServices &services, QObject *parent = nullptr);
    // The kept roster goes with its keeper.
    ~KeptRoster() override;

    // Null until it is first opened and after it was dropped.
    QWidget *window() const { return mWindow; }
    // Whether the kept roster is on screen.
    bool visible() const;
    // Brings back the kept roster or opens a new one that minimises to the button `button` gives
    // (asked for only when the roster feature is there).
    void open(const std::function<QWidget *()> &button);
    // Lets the kept roster go: it closes and deletes itself, and the next opening builds a new one.
    void drop();
    // The roster closed itself (at logout): nothing is kept.
    void forget() { mWindow = nullptr; }
    void updatePhoto(const QString &url);

private:
    void onTeams(int code, QString msg);

    FeatureServices mServices;
    // Guarded: the roster deletes itself when the teacher logs out.
    QPointer<QWidget> mWindow;
};
