#include "foundation/soundeffect.h"

#include "foundation/soundengine.h"
#include "foundation/soundmonitor.h"

#include <QCoreApplication>
#include <QDebug>
#include <QPluginLoader>

namespace {

// The process's engine: looked for once, on the first sound, and kept until the process ends
// (players made by it may live as long). Null when there is none.
SoundEngine *soundEffectEngine()
{
    static SoundEngine *engine = []() -> SoundEngine * {
        if (qEnvironmentVariable("ANSWER_SOUND") == QLatin1String("none")) {
            qInfo() << "sound off";
            return nullptr;
        }
        // Beside the program in a deployment; in the build tree, where the tests run from.
        QStringList folders{QCoreApplication::applicationDirPath() + QStringLiteral("/plugins")};
#ifdef ANSWER_PLUGIN_BUILD_DIR
        folders << QStringLiteral(ANSWER_PLUGIN_BUILD_DIR);
#endif
        QStringList errors;
        for (const QString &folder : qAsConst(folders)) {
            auto *loader = new QPluginLoader(folder + QStringLiteral("/answer_sound"), qApp);
            if (auto *found = qobject_cast<SoundEngine *>(loader->instance())) {
                qInfo().noquote() << "sound engine: " + loader->fileName();
                return found;
            }
            errors << loader->errorString();
            delete loader;
        }
        qWarning().noquote() << "no sound engine, sounds stay silent: " + errors.join(QStringLiteral("; "));
        return nullptr;
    }();
    return engine;
}

} // namespace

SoundEffect::SoundEffect(QObject *parent) : QObject(parent) {}

SoundEffect::~SoundEffect() = default;

void SoundEffect::setSource(const QUrl &source)
{
    mSource = source;
    if (mPlayer)
        mPlayer->setSource(source);
}

bool SoundEffect::engineAvailable()
{
    return soundEffectEngine() != nullptr;
}

void SoundEffect::play()
{
    qDebug().noquote() << "play sound " + mSource.toString();
    Q_EMIT SoundMonitor::instance()->started(mSource);
    if (!mPlayer) {
        SoundEngine *engine = soundEffectEngine();
        if (!engine)
            return;
        mPlayer.reset(engine->createPlayer());
        mPlayer->setSource(mSource);
    }
    mPlayer->play();
}

void SoundEffect::stop()
{
    Q_EMIT SoundMonitor::instance()->stopped(mSource);
    if (mPlayer)
        mPlayer->stop();
}
