#pragma once

#include <QObject>

#include <functional>

// What a page of an address sees as "bridge" on its web channel when the program asks for it (the
// question bank's paper preview): Done() alone, which the viewer tells the program so that it
// closes the preview. It has no signal or property of its own and nothing else of the viewer is
// published, so the page can call nothing else.
class DoneBridge : public QObject
{
    Q_OBJECT
public:
    DoneBridge(std::function<void()> onDone, QObject *parent);

public Q_SLOTS:
    void Done();

private:
    std::function<void()> mOnDone;
};
