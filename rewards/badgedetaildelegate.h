#pragma once

#include "foundation/mydelegate.h"

#include <QColor>
#include <QString>

class QPixmap;

// Paints the badge issue history (BadgeDetailViewModel's cells): check boxes, the badge with a
// coloured points bubble, title and remark in two shades, the first picture of an award (with a
// play mark for a video), and status and operation codes as coloured words.
class BadgeDetailDelegate : public MyDelegate
{
public:
    // A word with its colour; an empty word draws nothing.
    struct Word
    {
        QString text;
        QColor colour;
    };

    ~BadgeDetailDelegate() override = default;

    void paintHeader(QPainter *painter, int column, const QRect &rect, const QVariant &value) override;
    void paint(QPainter *painter, const MyModelIndex &index, const QRect &rect) override;

    static Word statusWord(int status);
    static Word operationWord(int operation);
    // "+3", "+0", "-5".
    static QString pointsText(int points);
    // Design point size of the bubble text: the longer the text, the smaller.
    static int pointsFontSize(const QString &text);
    // Header design point size by the length of the text, and whether it wraps.
    static int headerFontSize(const QString &text, bool *wrap = nullptr);
    // The square a badge or award picture is drawn into: 70 % of the cell's smaller side,
    // centred.
    static QRect pictureSquare(const QRect &cell);

private:
    static void paintCheck(QPainter *painter, const QRect &rect, bool checked, int side);
    static void paintBadge(QPainter *painter, const QRect &rect, const QString &path, int points);
    static void paintRemark(QPainter *painter, const QRect &rect, const QString &title,
                            const QString &remark);
    static void paintMedia(QPainter *painter, const QRect &rect, const QString &path, int type);
    static void paintWord(QPainter *painter, const QRect &rect, const Word &word);
};
