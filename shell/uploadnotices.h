#pragma once

#include <QObject>

class ResultUploadLine;

// What the result upload line tells the teacher, shown as the program's boxes: a failed upload
// counts its seconds down; what was kept aside, cannot be stored or may show twice stays until
// closed. Each is shown once the line has finished the step that told it.
class UploadNotices : public QObject
{
    Q_OBJECT
public:
    // From now on, for as long as the line lives; a line already followed is followed once.
    static void follow(ResultUploadLine &line);

private:
    explicit UploadNotices(ResultUploadLine &line);
    void show(const QString &title, const QString &text, bool staysUntilClosed);
};
