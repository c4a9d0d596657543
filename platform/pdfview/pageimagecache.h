#pragma once

#include <QImage>
#include <QSize>
#include <QVector>

// The rendered pages the view keeps, most recently used first, so that turning back or
// redrawing does not render again. Bounded in bytes and in entries; the page shown last always
// stays, even alone over the budget, since the view is drawing it.
class PageImageCache
{
public:
    static constexpr qint64 kDefaultBudgetBytes = 64 * 1024 * 1024;
    static constexpr int kDefaultMaxEntries = 6;

    explicit PageImageCache(qint64 budgetBytes = kDefaultBudgetBytes, int maxEntries = kDefaultMaxEntries);

    // The page rendered at exactly that size, or a null image; a hit becomes the most recent.
    QImage find(int page, const QSize &size);
    // Keeps the image as the most recent, replacing one of the same page and size, then drops
    // the least recently used entries past the bounds.
    void insert(int page, const QSize &size, const QImage &image);
    void clear();

    int count() const { return mEntries.size(); }
    qint64 bytes() const { return mBytes; }
    bool contains(int page, const QSize &size) const;

private:
    struct Entry
    {
        int page;
        QSize size;
        QImage image;
    };

    int indexOf(int page, const QSize &size) const;

    QVector<Entry> mEntries; // most recent first
    qint64 mBytes = 0;
    qint64 mBudgetBytes;
    int mMaxEntries;
};
