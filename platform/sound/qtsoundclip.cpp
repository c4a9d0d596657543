#include "platform/sound/qtsoundclip.h"

#include <QSoundEffect>
#include <QUrl>

QtSoundClip::QtSoundClip(const QString &source, QObject *parent) : mEffect(new QSoundEffect(parent))
{
    // QSoundEffect reads resources through a "qrc" URL, not through the ":" path.
    mEffect->setSource(source.startsWith(QLatin1Char(':')) ? QUrl(QStringLiteral("qrc") + source)
                                                           : QUrl::fromLocalFile(source));
}

QtSoundClip::~QtSoundClip()
{
    delete mEffect;
}

void QtSoundClip::play()
{
    mEffect->play();
}

void QtSoundClip::stop()
{
    mEffect->stop();
}
