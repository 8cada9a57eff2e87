#pragma once
// The user interface of runs without a window (the unattended and package
// modes, lxstool): messages go to a stream (standard error) under the
// standard title; every question takes its safe default at once, and every
// window is cancelled. It never blocks.

#include "port/UserInterface.h"

#include <iosfwd>

namespace libraxis {

class NonInteractiveUserInterface final : public UserInterface {
public:
    explicit NonInteractiveUserInterface(std::ostream& out);

    MessageResult showMessage(const MessageRequest& request) override;
    std::optional<std::string> askLine(const LineRequest& request) override;
    std::optional<ListAnswer> chooseFromList(const ListRequest& request) override;
    int askTwoButtons(const TwoButtonRequest& request) override;
    std::unique_ptr<ProgressWindow> openProgress(const std::string& title) override;
    std::optional<std::string> findBookshelfFile(const BookshelfFileRequest& request) override;
    std::optional<std::string> askPassword() override;
    std::optional<std::string> askNewPassword() override;
    std::optional<bool> askLiteStartup(bool doNotShowAgain) override;

private:
    void note(const std::string& title, const std::string& text);
    std::ostream& out_;
};

} // namespace libraxis
