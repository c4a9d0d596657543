#pragma once

#include <QList>

class QTranslator;

// The Chinese catalogues the program's windows are shown with: Qt's own (the standard buttons of
// message boxes and dialogs, "是" / "否" / "确定") from Qt's translations folder, then our
// translation_zh_CN.qm from the application directory where one ships. Installed into the
// application until the object goes.
class ChineseTranslations
{
public:
    ChineseTranslations();
    ~ChineseTranslations();
    ChineseTranslations(const ChineseTranslations &) = delete;
    ChineseTranslations &operator=(const ChineseTranslations &) = delete;

    // Whether Qt's catalogue was found and installed.
    bool qtLoaded() const { return mQtLoaded; }

private:
    QList<QTranslator *> mInstalled;
    bool mQtLoaded = false;
};
