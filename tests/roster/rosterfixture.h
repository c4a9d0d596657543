#pragma once

#include "foundation/student.h"

#include <QList>
#include <QString>

// A class of twelve: boys (sex 1) and girls (sex 0) with Chinese, Latin, digit, empty and
// punctuation names, in this order (the positions of a selector built on it):
//   0 张伟 Z boy      4 李娜 L girl     8 ·小明 (none) boy
//   1 王芳 W girl     5 刘洋 L boy      9 绿萝 L girl
//   2 Alice A girl    6 3号 3 boy      10 7七 7 boy
//   3 bob B boy       7 "" (none) girl 11 U+9FA6 子 (none) girl
inline QList<Student> fixtureClass()
{
    struct Row
    {
        QString name;
        int sex;
    };
    const QList<Row> rows = {
        {QStringLiteral("张伟"), 1},  {QStringLiteral("王芳"), 0},
        {QStringLiteral("Alice"), 0}, {QStringLiteral("bob"), 1},
        {QStringLiteral("李娜"), 0},  {QStringLiteral("刘洋"), 1},
        {QStringLiteral("3号"), 1},   {QString(), 0},
        {QStringLiteral("·小明"), 1}, {QStringLiteral("绿萝"), 0},
        {QStringLiteral("7七"), 1},   {QString(QChar(0x9FA6)) + QStringLiteral("子"), 0},
    };
    QList<Student> students;
    for (int i = 0; i < rows.size(); ++i) {
        Student s;
        s.sid = 5001 + i;
        s.empName = rows.at(i).name;
        s.sex = rows.at(i).sex;
        s.imgUrl = QStringLiteral("http://127.0.0.1/photo/%1.png").arg(s.sid);
        students.append(s);
    }
    return students;
}
