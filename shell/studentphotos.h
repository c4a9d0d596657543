#pragma once

#include <QObject>

class StudentData;
class StudentDataDownloader;

// The photos of the roster in use: those on disk are decoded into the picture cache off the GUI
// thread, the missing ones downloaded, and so is one the cache finds unreadable (it has deleted
// the file by then). Each roster put in use has its photos downloaded.
class StudentPhotos : public QObject
{
    Q_OBJECT
public:
    StudentPhotos(StudentData &roster, QObject *parent);

    // Decoding every photo takes longer than building the whole panel, and nothing shows a photo
    // before a roster window opens: called on the event loop's first turn, once the panel shows.
    void warmUp();

Q_SIGNALS:
    // A photo was stored; url is the one it was asked from.
    void photo_downloaded(QString url);

private:
    void onRosterReplaced();

    StudentData &mRoster;
    StudentDataDownloader *mDownloader;
    // Downloads again a photo on disk that the picture cache found unreadable.
    QMetaObject::Connection mUnreadablePhotos;
};
