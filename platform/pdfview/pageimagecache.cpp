#include "platform/pdfview/pageimagecache.h"

PageImageCache::PageImageCache(qint64 budgetBytes, int maxEntries)
    : mBudgetBytes(budgetBytes), mMaxEntries(maxEntries < 1 ? 1 : maxEntries)
{
}

QImage PageImageCache::find(int page, const QSize &size)
{
    const int at = indexOf(page, size);
    if (at < 0)
        return QImage();
    if (at > 0)
        mEntries.move(at, 0);
    return mEntries.first().image;
}

void PageImageCache::insert(int page, const QSize &size, const QImage &image)
{
    const int at = indexOf(page, size);
    if (at >= 0) {
        mBytes -= mEntries.at(at).image.sizeInBytes();
        mEntries.remove(at);
    }
    mEntries.prepend(Entry{page, size, image});
    mBytes += image.sizeInBytes();
    while (mEntries.size() > 1 && (mEntries.size() > mMaxEntries || mBytes > mBudgetBytes)) {
        mBytes -= mEntries.last().image.sizeInBytes();
        mEntries.removeLast();
    }
}

void PageImageCache::clear()
{
    mEntries.clear();
    mBytes = 0;
}

bool PageImageCache::contains(int page, const QSize &size) const
{
    return indexOf(page, size) >= 0;
}

int PageImageCache::indexOf(int page, const QSize &size) const
{
    for (int i = 0; i < mEntries.size(); ++i) {
        if (mEntries.at(i).page == page && mEntries.at(i).size == size)
            return i;
    }
    return -1;
}
