#pragma once

#include "platform/windowcontrol.h"

#include <QHash>
#include <QList>
#include <QString>

// Stands in for the window system while it exists: the test says which window is in front,
// and the fake records the windows it was asked to close. A closed window that is in front
// leaves nothing in front.
class FakeDesktop : public WindowControl::Backend
{
public:
    FakeDesktop();
    ~FakeDesktop() override;

    void setActiveWindow(quint32 windowId) { mActive = windowId; }
    QList<quint32> closed() const { return mClosed; }
    void setTitle(quint32 windowId, const QString &title) { mTitles.insert(windowId, title); }

    quint32 activeWindow() override { return mActive; }
    void closeWindow(quint32 windowId) override;
    QString windowTitle(quint32 windowId) override { return mTitles.value(windowId); }

private:
    quint32 mActive = 0;
    QList<quint32> mClosed;
    QHash<quint32, QString> mTitles;
};
