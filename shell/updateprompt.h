#pragma once

#include <QString>

class Settings;
class Updater;
class UpdateTipWindow;
class UpdaterWindow;

// What an owner of an Updater (the panel, the hub) does when a newer version is announced: ask
// the teacher, and on a yes follow the download in a progress window. Both owners answer alike.
class UpdatePrompt
{
public:
    // Shows the question for the announced version; its confirm() goes on with startDownload().
    // centred: in the middle of the primary screen's available area (the hub's way). When this
    // account cannot write the installation, nothing is offered: the teacher is told why, once
    // for that version (kept in `settings`), and nothing is downloaded. Null then.
    static UpdateTipWindow *offer(Updater *updater, const QString &version, const QString &desc,
                                  bool centred, Settings &settings);
    // What the teacher is told when the installation cannot be written.
    static QString unwritableText(const QString &version, const QString &folder);
    // Shows a progress window that follows the updater's download (closing it stops the
    // download), then starts the download.
    static UpdaterWindow *startDownload(Updater *updater);
};
