#pragma once

#include <QList>
#include <QString>

#include <functional>

class ListButton;
class QLabel;
class QWidget;
struct MenuEntry;

// The panel's column of feature tiles on its half-dark background, top down: attendance,
// courseware, quick question, class test, group compete, badges, tools, roll call. The panel
// takes the column's size.
class PanelTiles
{
public:
    // `tapped` gets the index of the tile tapped.
    PanelTiles(QWidget &panel, std::function<void(int index)> tapped);
    ~PanelTiles();

    const QList<ListButton *> &buttons() const { return mButtons; }
    // The feature id of tile `index`, -1 for none.
    int featureIdAt(int index) const;
    // The tiles are sized at the layout rate: made again when a screen change has changed it.
    void layOut();
    // The badge tile's caption, the school's word for badges: only the words change.
    void setBadgeCaption(const QString &caption);
    // Decodes into the cache the pictures every roster and badge window asks for.
    static void warmUpPictures();

private:
    QWidget &mPanel;
    std::function<void(int index)> mTapped;
    QList<MenuEntry *> mEntries;
    QList<ListButton *> mButtons;
    QLabel *mBackground;
    ListButton *mBadgeButton = nullptr;
};
