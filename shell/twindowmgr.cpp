#include "shell/twindowmgr.h"

TWindowMgr *TWindowMgr::instance()
{
    static TWindowMgr *mgr = new TWindowMgr;
    return mgr;
}
