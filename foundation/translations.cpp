#include "foundation/translations.h"

#include "foundation/appdir.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace {

QTranslator *install(const QString &file, const QString &dir)
{
    auto *translator = new QTranslator;
    if (!translator->load(file, dir) || !QCoreApplication::installTranslator(translator)) {
        delete translator;
        return nullptr;
    }
    return translator;
}

} // namespace

ChineseTranslations::ChineseTranslations()
{
    const QString qtDir = QLibraryInfo::location(QLibraryInfo::TranslationsPath);
    // qt_zh_CN is the catalogue that pulls in the modules' ones (qtbase_zh_CN, ...); where a
    // build ships only the modules', qtbase's alone carries the standard buttons.
    QTranslator *qt = install(QStringLiteral("qt_zh_CN.qm"), qtDir);
    if (!qt)
        qt = install(QStringLiteral("qtbase_zh_CN.qm"), qtDir);
    mQtLoaded = qt != nullptr;
    if (qt)
        mInstalled.append(qt);
    // Our own texts are written in Chinese; a catalogue of them ships only where one is built.
    if (QTranslator *own = install(QStringLiteral("translation_zh_CN.qm"), AppDir::path()))
        mInstalled.append(own);
}

ChineseTranslations::~ChineseTranslations()
{
    for (QTranslator *translator : qAsConst(mInstalled)) {
        QCoreApplication::removeTranslator(translator);
        delete translator;
    }
}
