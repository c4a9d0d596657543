/*
 * Gives every caller the same object, so one close_login() reaches all connected windows.
 */
#include "shell/twindowmgr.h"

#include "foundation/services.h"

TWindowMgr *TWindowMgr::instance()
{
    return Services::instanceOf<TWindowMgr>([] { return new TWindowMgr; });
}
