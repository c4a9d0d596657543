#pragma once

#include "foundation/pixmapcache.h"
#include "testwaits.h"

#include <QString>
#include <QtTest/qtestsystem.h>

// A picture from outside (a photo, badge or pet picture) is decoded off the GUI thread: the cache
// gives the fallback until it is there, however long a loaded machine takes. A test that compares
// what is shown of such a picture first waits with this until the cache holds it decoded (asking
// for it when it is not), and then compares. Whatever shows it through the cache has heard
// `pictureReady` by then.
//
// True once path is decoded; false when it cannot be (unreadable, missing) or after the ceiling,
// which a decode only reaches when it never ends.
inline bool waitUntilDecoded(const QString &path, int timeoutMs = kSignalWaitMs)
{
    PixmapCache *cache = PixmapCache::instance();
    const auto decoded = [cache, &path] {
        const QPixmap *picture = cache->get(path, QString());
        return picture && !picture->isNull();
    };
    if (decoded())
        return true;
    // Asked for by the get above: once no longer pending it is decoded or has failed.
    return QTest::qWaitFor([&] { return !cache->isPending(path); }, timeoutMs) && decoded();
}
