#pragma once

#include <QString>

// What the board endpoint says is current: the version and address of the teacher part and of
// the honour roll. A field the reply lacks is empty.
struct BoardReply
{
    QString teacherVersion;
    QString teacherFile;
    QString redflagVersion;
    QString redflagFile;
};
