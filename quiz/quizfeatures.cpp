#include "quiz/quizfeatures.h"

#include "foundation/progressdialog.h"
#include "quiz/examlistwindow.h"
#include "quiz/examquestionlistbase.h"
#include "quiz/texamfloatwindow.h"
#include "quiz/texaminationpaperlist.h"
#include "quiz/texamprocessor.h"
#include "quiz/texamstartwindow.h"
#include "quiz/tgroupwindowmgr.h"
#include "quiz/tresultwindow.h"
#include "quiz/ttestprocessor.h"
#include "quiz/tteststartwindow.h"
#include "shell/featurepanel.h"
#include "shell/featureregistry.h"
#include "shell/panelfeatures.h"
#include "shell/teamscoreboard.h"

#include <QPointer>

namespace {

void openQuickQuestionFor(FeaturePanel &panel, const FeatureServices &services)
{
    auto *processor = new TTestProcessor(services, nullptr);
    panel.whenAnotherFeatureOpens(processor, [processor] { processor->onExit(); });
    panel.whenAllClose(processor, [processor] { processor->onExit(); });
    processor->showWindows();
}

// The paper class test of the panel's class-test tile, kept by the panel.
TExamProcessor *createPaperExamProcessor(FeaturePanel &panel, const FeatureServices &services)
{
    auto *processor = new TExamProcessor(services, panel.widget());
    QObject::connect(processor, &TExamProcessor::paper_selected, panel.widget(),
                     [&panel] { panel.makeWay(); });
    panel.whenPanelHides(processor, [processor] { processor->hideAll(); });
    panel.whenAllClose(processor, [processor] { processor->onExit(); });
    panel.whenAnotherFeatureOpens(processor, [processor] { processor->onExit(); });
    return processor;
}

class PaperExam : public PaperClassTest
{
public:
    QObject *create(FeaturePanel &panel, const FeatureServices &services) override
    {
        mProcessor = createPaperExamProcessor(panel, services);
        return mProcessor;
    }
    void showPaperList(int y) override
    {
        if (mProcessor)
            mProcessor->showPaperList(y);
    }

private:
    QPointer<TExamProcessor> mProcessor;
};

// The question-bank paper list, closed with the panel's other feature windows.
void openQuestionBankListFor(FeaturePanel &panel, const FeatureServices &services)
{
    auto *window = new ExamListWindow(services, nullptr);
    panel.whenAnotherFeatureOpens(window, [window] { window->close(); });
    window->show();
}

} // namespace

void QuizFeatures::install(FeatureRegistry &registry)
{
    // The team-score side panel that everyone shares; its window is made when first needed.
    registry.provide<TeamScoreBoard>(std::make_unique<TGroupWindowMgr>());
    registry.provide<PaperClassTest>(std::make_unique<PaperExam>());

    FeatureEntry quickQuestion;
    quickQuestion.id = FeatureId::kQuickQuestion;
    quickQuestion.name = QStringLiteral("quick question");
    quickQuestion.checks = FeatureChecks().station().loggedIn().cards().exclusive();
    quickQuestion.placement = FeatureEntry::Placement::SelfHidingPanel;
    quickQuestion.open = [](const FeatureContext &context) -> QWidget * {
        openQuickQuestionFor(context.panel, context.services);
        return nullptr;
    };
    registry.add(std::move(quickQuestion));

    // The class test from the question bank; the settings may choose the panel's paper test instead.
    FeatureEntry classTest;
    classTest.id = FeatureId::kClassTest;
    classTest.name = QStringLiteral("question-bank test");
    classTest.checks = FeatureChecks().loggedIn().cards().exclusive();
    classTest.placement = FeatureEntry::Placement::SelfHidingPanel;
    classTest.open = [](const FeatureContext &context) -> QWidget * {
        openQuestionBankListFor(context.panel, context.services);
        return nullptr;
    };
    registry.add(std::move(classTest));
}
