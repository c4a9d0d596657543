/*
 * Acts as WindowControl's backend while it exists and records the windows closed.
 */
#include "fakedesktop.h"

FakeDesktop::FakeDesktop()
{
    WindowControl::setBackend(this);
}

FakeDesktop::~FakeDesktop()
{
    WindowControl::setBackend(nullptr);
}

void FakeDesktop::closeWindow(quint32 windowId)
{
    mClosed << windowId;
    // Closing a window other than the active one leaves the active one as it is.
    if (mActive == windowId)
        mActive = 0;
}
