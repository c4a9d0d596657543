#pragma once

#include "foundation/iwidget.h"

#include <QString>

class QLabel;
struct MenuEntry;

// One tile of the panel's menu, or the strip's small collapse button: a picture and a caption
// that turn green while pressed. The layout is fixed when the tile is made: a new caption later
// changes neither the tile's height nor its line wrap, so the panel's column never shifts.
class ListButton : public IWidget
{
    Q_OBJECT
public:
    // entry: owned by the caller and kept alive as long as the tile.
    ListButton(QWidget *parent, MenuEntry *entry);

    void setText(QString text);
    MenuEntry *entry() const { return mEntry; }

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QString captionStyle(const char *color) const;
    void showIcon(const QString &path);

    QLabel *mIconLabel = nullptr;
    QLabel *mTitleLabel = nullptr;
    MenuEntry *mEntry = nullptr;
    int mFontPx = 0;
};
