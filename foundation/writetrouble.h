#pragma once

#include <QString>

// Why files cannot be written in a folder, in the system's own words, and the one notice the user
// gets of a data folder that cannot be written.
//
// Why a trial file: the error of the write that failed often names a later step (a file whose
// folder could not be made gives "No such file or directory" on a read-only disk), and a disk that
// refuses one file refuses them all: every store of the program would tell the user of its own
// file. A trial file in the nearest folder that exists says what the disk says to any new file.
class WriteTrouble
{
public:
    // Why a new file cannot be made in `folder` (or in the nearest of its parents that exists):
    // the system's text for the failure ("Read-only file system", "No space left on device",
    // "Permission denied"); empty when a file can be made and written there.
    static QString causeIn(const QString &folder);

    // Whether `path` lies in the data folder.
    static bool inDataFolder(const QString &path);

    // Tells the user once per run that the data folder cannot be written, naming the folder and
    // `cause`, from the event loop. False when the user was told already (the caller says nothing
    // of its own then either).
    static bool tellDataFolder(const QString &cause);
    // Whether the user has been told in this run.
    static bool toldDataFolder();
    // Forgets the notice given, as a new run would (tests).
    static void forget();
};
