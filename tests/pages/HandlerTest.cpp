// An error that ends a handler: one error box, the cleanup around the handler still runs, and the
// page goes on answering.
#include "PageHarness.h"

#include "Handler.h"
#include "Template.h"
#include "WizError.h"

#include <QKeyEvent>
#include <QTest>
#include <QTimer>
#include <stdexcept>

namespace zanto::test {
namespace {

// Counts how often the cleanup written around a handler's steps ran.
struct Cleanup {
    // Keeps a reference to the caller's counter, not a copy, so the counter must outlive this
    // object. In FailIfTold it is a member of the page.
    explicit Cleanup(int &count) : count_(count) {}
    // Runs on a plain return and also while an exception unwinds the stack, so one counter covers
    // both ways out.
    ~Cleanup() { ++count_; }
    // A copy would be destroyed as well and count the same run twice.
    Cleanup(const Cleanup &) = delete;
    Cleanup &operator=(const Cleanup &) = delete;
    int &count_;
};

// A page whose handlers fail once when told to.
class FailingPage : public TFormTemplate {
public:
    FailingPage(Navigator &navigator, WizGlobals &globals)
        : TFormTemplate(navigator, globals, QStringLiteral("FailingPage"), 0),
          SpeedButtonWork(new SpeedButton("SpeedButtonWork", 4, PanelContainer)) {
        OnClick(SpeedButtonWork, &FailingPage::SpeedButtonWorkClick);
    }

    // The click is counted before anything can throw, so a failed click counts too. With askFirst
    // set, a question comes first, and Yes clears the flag so that the next click asks nothing.
    // FailIfTold runs whichever answer is given.
    void SpeedButtonWorkClick() {
        ++clicks;
        if (askFirst && globals_.AskYesNo(QStringLiteral("Sure?"), QStringLiteral("Go on?")))
            askFirst = false;
        FailIfTold();
    }
    // Asks for Hide before it fails, so the test can tell that the error overrules a close that
    // was already agreed to.
    void FormClose(CloseAction &action) override {
        action = CloseAction::Hide;
        FailIfTold();
    }
    // Qt calls this override directly, so it wraps its own body in Handle. An exception must not
    // travel up through Qt's event dispatch.
    void keyPressEvent(QKeyEvent *event) override {
        Handle([this, event] {
            ++keys;
            event->accept();
            FailIfTold();
        });
    }

    void FailIfTold() {
        // Built before the early return, so it counts each call, failed or not.
        const Cleanup cleanup(cleanups);
        if (failure.isEmpty())
            return;
        // Empties the member before throwing, so one order to fail gives one failure and the next
        // call returns normally.
        const QString text = std::exchange(failure, QString());
        if (text == QLatin1String("std"))
            throw std::runtime_error("disk on fire");
        throw WizError(text);
    }

    SpeedButton *SpeedButtonWork;
    QString failure;
    bool askFirst = false;
    int clicks = 0;
    int keys = 0;
    int cleanups = 0;
};

class HandlerTest : public PageTest {
protected:
    // The page is given the globals by reference, so they are filled before it is built.
    HandlerTest() {
        InitGlobals();
        page_ = std::make_unique<FailingPage>(navigator_, globals_);
        page_->FormCreate();
        page_->ShowPage();
    }
    std::unique_ptr<FailingPage> page_;
};

TEST_F(HandlerTest, AnErrorShowsOneBoxAndThePageGoesOn) {
    struct Case {
        const char *where;
        const char *failure;
        // The expected text differs from the thrown one by its ending: "Cannot go on" gains a full
        // stop, while "Bad key!" already ends with a mark and stays as it is.
        QString shown;
        std::function<void(FailingPage &)> act;
    };
    const Case cases[] = {
        {"click", "Cannot go on", QStringLiteral("Cannot go on."),
         [](FailingPage &page) { QTest::mouseClick(page.SpeedButtonWork, Qt::LeftButton); }},
        {"key", "Bad key!", QStringLiteral("Bad key!"),
         [](FailingPage &page) { QTest::keyClick(&page, Qt::Key_A); }},
        {"close", "Still busy", QStringLiteral("Still busy."), [](FailingPage &page) { page.close(); }},
        {"timer", "Late", QStringLiteral("Late."),
         [](FailingPage &page) {
             QTimer::singleShot(0, &page, [&page] { page.Handle([&page] { page.FailIfTold(); }); });
             // The timer fires from the event loop, so the test has to let the loop run before it
             // looks at the boxes.
             QTest::qWait(20);
         }},
        {"question", "Answered", QStringLiteral("Answered."),
         [](FailingPage &page) {
             page.askFirst = true;
             QTest::mouseClick(page.SpeedButtonWork, Qt::LeftButton);
         }},
        {"other exception", "std", QStringLiteral("disk on fire."),
         [](FailingPage &page) { QTest::mouseClick(page.SpeedButtonWork, Qt::LeftButton); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.where);
        FailingPage &page = *page_;
        Dialogs().boxes.clear();
        // Queued in every round, though one case asks. The leftover answer is dropped before the
        // second click.
        Dialogs().QueueAnswer(BoxYes); // for the question
        page.failure = QString::fromLatin1(c.failure);
        const int cleanupsBefore = page.cleanups;
        c.act(page);

        // The question case leaves two boxes, the question and the error, so the errors are picked
        // out by icon before counting.
        std::vector<BoxRequest> errors;
        for (const BoxRequest &box : Dialogs().boxes)
            if (box.icon == BoxIcon::Error)
                errors.push_back(box);
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_EQ(errors[0].caption, QStringLiteral("ZANTO Wizard"));
        EXPECT_EQ(errors[0].text, c.shown);
        EXPECT_EQ(errors[0].buttons, unsigned(BoxOk));
        // The page is shared by all cases and its counter keeps growing, so the check is on the
        // difference from this round's start.
        EXPECT_EQ(page.cleanups, cleanupsBefore + 1) << "the cleanup around the handler did not run";
        EXPECT_TRUE(page.isVisible()) << "a failed close must keep the page";

        // The page answers the next click as usual.
        Dialogs().answers.clear();
        Dialogs().boxes.clear();
        const int clicks = page.clicks;
        QTest::mouseClick(page.SpeedButtonWork, Qt::LeftButton);
        EXPECT_EQ(page.clicks, clicks + 1);
        EXPECT_TRUE(Dialogs().boxes.empty());
    }
}

TEST_F(HandlerTest, RunHandlerReportsOnlyFailures) {
    EXPECT_TRUE(RunHandler(Dialogs(), [] {}));
    EXPECT_TRUE(Dialogs().boxes.empty());
    // Without a page around it, RunHandler itself turns the exception into the box and reports it
    // by returning false.
    EXPECT_FALSE(RunHandler(Dialogs(), [] { throw WizError(QStringLiteral("Unable to write to /x")); }));
    ASSERT_EQ(Dialogs().boxes.size(), 1u);
    EXPECT_EQ(Dialogs().boxes[0].text, QStringLiteral("Unable to write to /x."));
    EXPECT_EQ(Dialogs().boxes[0].icon, BoxIcon::Error);
}

} // namespace
} // namespace zanto::test
