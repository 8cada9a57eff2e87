#pragma once
// The user-interface port answered by Qt windows: modal message boxes with
// the standard title and the general-purpose dialogs, owned by the main window.

#include "app/UserInterface.h"

#include <QPointer>
#include <QWidget>

namespace libraxis {

class QtUserInterface final : public UserInterface {
public:
    explicit QtUserInterface(QWidget* owner = nullptr) : owner_(owner) {}
    void setOwner(QWidget* owner) { owner_ = owner; }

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
    QPointer<QWidget> owner_;
};

} // namespace libraxis
