/*
 * Checks that a second claim on one title fails and makes the first holder's raise handler run,
 * while another title can be claimed beside it.
 */
#include <gtest/gtest.h>

#include "app/SingleInstance.h"

#include <QCoreApplication>
#include <QElapsedTimer>

namespace libraxis {
namespace {

TEST(SingleInstanceTest, SecondCopyAsksTheFirstToRaiseItsWindow)
{
    // The process id keeps test runs side by side from claiming each other's title.
    const std::string title = "Libraxis test " + std::to_string(QCoreApplication::applicationPid());
    SingleInstance first(title);
    ASSERT_TRUE(first.claim());
    bool raised = false;
    first.onRaiseRequest([&raised] { raised = true; });

    SingleInstance second(title);
    EXPECT_FALSE(second.claim());
    QElapsedTimer timer;
    timer.start();
    // The request arrives through Qt's event loop, so events are pumped here until the flag is set
    // or five seconds pass.
    while (!raised && timer.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_TRUE(raised);

    SingleInstance other(title + " other");
    EXPECT_TRUE(other.claim()) << "another title is another program";
    EXPECT_NE(SingleInstance::socketName(title), SingleInstance::socketName(title + " other"));
}

} // namespace
} // namespace libraxis
