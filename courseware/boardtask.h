#pragma once

#include <QString>

// One file the board client still has to obtain: what it is ("teacher_xml", "teacher_detail",
// "teacher_img", "redflag_xml" or "redflag_img") and the address it comes from.
struct BoardTask
{
    QString tag;
    QString url;

    bool operator==(const BoardTask &other) const { return tag == other.tag && url == other.url; }
};
