/*
 * Turns a web page's call of Done() into a callback.
 */
#include "pageviewer/donebridge.h"

DoneBridge::DoneBridge(std::function<void()> onDone, QObject *parent)
    : QObject(parent), mOnDone(std::move(onDone))
{
}

void DoneBridge::Done()
{
    if (mOnDone)
        mOnDone();
}
