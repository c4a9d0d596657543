#pragma once

#include <QObject>
#include <QPointer>

class ExamPreviewer;

// What a previewed page sees as "bridge" on its web channel: Done() alone, which closes the
// preview. The window itself is not published, so the page can neither call the window's other
// slots (close, show, setStyleSheet...) nor change its properties.
class ExamPreviewBridge : public QObject
{
    Q_OBJECT
public:
    explicit ExamPreviewBridge(ExamPreviewer *previewer);

public Q_SLOTS:
    void Done();

private:
    QPointer<ExamPreviewer> mPreviewer;
};
