#include <gtest/gtest.h>

#include "changes/ChangeInfoMgr.h"
#include "common/ObjectBlocks.h"
#include "changes/LIFCommands.h"

#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace libraxis {
namespace {

// Fills every string of a command with a text too long to sit inside the
// string, so that a command whose memory was given back early or shared with
// another one shows up as a changed text (and to a sanitizer as a bad access).
std::unique_ptr<AddBookCmd> filledBook(int number)
{
    auto command = std::make_unique<AddBookCmd>();
    const std::string n = std::to_string(number);
    command->title = "The title of book number " + n;
    command->changeID = "change identifier " + n;
    command->description = "A description long enough for the heap " + n;
    return command;
}

bool holdsBook(const AddBookCmd& command, int number)
{
    const std::string n = std::to_string(number);
    return command.title == "The title of book number " + n && command.changeID == "change identifier " + n &&
           command.description == "A description long enough for the heap " + n && command.level == "customer";
}

TEST(CommandMemory, CommandsMadeInAScopeOutliveItAndAreDeletedInAnyOrder)
{
    // Enough commands to fill several blocks.
    constexpr int count = 3000;
    std::vector<std::unique_ptr<AddBookCmd>> commands;
    {
        ObjectBlocks blocks;
        for (int i = 0; i < count; ++i)
            commands.push_back(filledBook(i));
    }
    // Every other one first, then the rest from the back: blocks are given
    // back only once all of their commands are gone.
    for (int i = 0; i < count; i += 2)
        commands[static_cast<std::size_t>(i)].reset();
    for (int i = 1; i < count; i += 2)
        EXPECT_TRUE(holdsBook(*commands[static_cast<std::size_t>(i)], i)) << i;
    while (!commands.empty())
        commands.pop_back();
}

TEST(CommandMemory, CommandsMadeInsideAndOutsideScopesLiveSideBySide)
{
    auto before = filledBook(1);
    std::unique_ptr<AddBookCmd> outer;
    std::unique_ptr<AddBookCmd> inner;
    {
        ObjectBlocks outerScope;
        outer = filledBook(2);
        {
            ObjectBlocks innerScope;
            inner = filledBook(3);
        }
        auto afterInner = filledBook(4);
        EXPECT_TRUE(holdsBook(*afterInner, 4));
    }
    auto after = filledBook(5);
    inner.reset();
    EXPECT_TRUE(holdsBook(*before, 1));
    EXPECT_TRUE(holdsBook(*outer, 2));
    EXPECT_TRUE(holdsBook(*after, 5));
}

TEST(CommandMemory, CommandsAreDeletedOnAnotherThread)
{
    std::vector<std::unique_ptr<AddBookCmd>> commands;
    {
        ObjectBlocks blocks;
        for (int i = 0; i < 2000; ++i)
            commands.push_back(filledBook(i));
    }
    std::vector<std::unique_ptr<AddBookCmd>> secondHalf;
    for (std::size_t i = commands.size() / 2; i < commands.size(); ++i)
        secondHalf.push_back(std::move(commands[i]));
    commands.resize(commands.size() / 2);
    std::thread other([&] { secondHalf.clear(); });
    commands.clear();
    other.join();
    EXPECT_TRUE(secondHalf.empty());
}

TEST(CommandMemory, ReadCommandsStayWhenTheReaderIsGone)
{
    std::string text = "lifdatafileversion 9\nR9|2026-12-01||Release|\n";
    for (int i = 0; i < 2000; ++i)
        text += "Delete Entry customer|Shelf|CHG" + std::to_string(i) + "||" + std::to_string(i) +
                "|a reason long enough for the heap|CHG0|\n";
    std::vector<std::unique_ptr<LIFCommands>> kept;
    {
        ChangeInfoMgr changes;
        ASSERT_EQ(changes.readFromText(text), NoError);
        ASSERT_EQ(changes.commands().size(), 2000u);
        kept = changes.takeCommands();
    }
    for (std::size_t i = 0; i < kept.size(); ++i) {
        EXPECT_EQ(kept[i]->changeID, "CHG" + std::to_string(i));
        EXPECT_EQ(kept[i]->reason, "a reason long enough for the heap");
    }
}

} // namespace
} // namespace libraxis
