#pragma once

#include <QString>

// The one folder under which the program keeps everything it stores. Its place comes from
// "data/dir" in the application directory's local_setting.ini, else the per-user data location.
class DataDir
{
public:
    static DataDir *instance();

    // Absolute, forward slashes, no trailing slash.
    QString path;

    QString badgePath(const QString &url) const;
    QString filesPath() const;
    // Where a picture or video of the platform is kept for this run: "<data>/download_cache/<md5 of
    // url>". The folder is owner-only and emptied at its first use in a run.
    static QString tempFilePath(const QString &url);
    static QString downloadCachePath();

    // Takes effect at once and is remembered for the next start; files are not moved.
    void setPath(const QString &dir);

    // The folder a fresh start would use, read from local_setting.ini in appDir.
    static QString configuredPath(const QString &appDir);
    static QString defaultPath();

    // With HOME unset or empty (a start from a service or a bare session), the account's home from
    // the password database takes its place, before anything reads it: else the data would go to
    // "/.local/share" and the account's own would never be read. False when the account has none.
    static bool useAccountHome();

private:
    DataDir();
};
