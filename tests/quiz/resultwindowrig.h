#pragma once

// The set-up the station result windows' tests share: a class of numbered students at the design
// scale of a 1920-wide screen, one window at a time made for it, its right-answer buttons clicked,
// and, after each test, the window and the lists opened from it closed. A test class inherits it
// beside QObject and calls setUpClass() from initTestCase() and tearDownWindow() from cleanup().

#include "foundation/scale.h"
#include "foundation/settings.h"
#include "foundation/studentdata.h"
#include "quiz/rightanswerwidget.h"
#include "resultwindowkit.h"
#include "testenv.h"

#include <QPointer>
#include <QPushButton>
#include <QtTest>

#include <memory>

template <typename Window> class ResultWindowRig
{
protected:
    // The resources, a throw-away home, and a class of `classSize` from `firstSid`; `photos`
    // chooses whether the answer lists show student pictures or names.
    void setUpClass(int classSize, int firstSid, bool photos)
    {
        Q_INIT_RESOURCE(answer);
        mEnv = std::make_unique<TestEnv>(0);
        setScaleRates(96, 1920);
        mClassSize = classSize;
        StudentData::instance()->setStudents(ResultWindowKit::numberedClass(classSize, firstSid));
        Settings::instance()->setDisplayStudentImage(photos);
    }

    // A window told the class size, as its owner makes it.
    Window *makeWindow()
    {
        mWindow = new Window(*StudentData::instance());
        mWindow->setStudentCount(mClassSize);
        return mWindow;
    }

    // Clicks the right-answer button of this value.
    void pick(const QString &value)
    {
        QPushButton *button = mWindow->picker()->buttons().value(value);
        QVERIFY(button);
        button->click();
    }

    // A recorded question's right answer stays as recorded: its buttons are disabled, a click on
    // another one changes nothing, and no upload is offered, not even after a failed one.
    void verifyRightAnswerFixed(const QString &otherValue, const QString &rightAnswer)
    {
        for (QPushButton *button : mWindow->picker()->buttons())
            QVERIFY(!button->isEnabled());
        QTest::mouseClick(mWindow->picker()->buttons().value(otherValue), Qt::LeftButton);
        QCOMPARE(mWindow->rightAnswer(), rightAnswer);
        QVERIFY(mWindow->uploadButton()->isHidden());
        mWindow->reofferUpload();
        QVERIFY(mWindow->uploadButton()->isHidden());
    }

    // Closes the answer lists and the window, and waits until the window is gone.
    void tearDownWindow()
    {
        ResultWindowKit::closeVisibleLists();
        if (mWindow)
            mWindow->closeAll();
        QTRY_VERIFY(mWindow.isNull());
    }

    std::unique_ptr<TestEnv> mEnv;
    QPointer<Window> mWindow;

private:
    int mClassSize = 0;
};
