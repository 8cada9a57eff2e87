/*
 * Turns user interface calls into lines of text on one stream and returns an answer at once. The
 * stream given to the constructor is kept by reference and handed on to the progress objects
 * openProgress makes, so it must outlive both. Calls that carry a default answer return that
 * default, while requests for text, a file, a password or a list choice return an empty optional,
 * which stands for a cancel.
 */
#include "app/NonInteractiveUserInterface.h"

#include <ostream>

namespace libraxis {
namespace {

// Progress of a run without a window: status lines are written as they come,
// and nobody can press Cancel.
class StreamProgress final : public ProgressWindow {
public:
    StreamProgress(std::ostream& out, std::string title) : out_(out), title_(std::move(title)) {}
    void setStatusLine(const std::string& text) override
    {
        // A status equal to the one before it is dropped: "Copying", "Copying", "Done" gives two
        // lines. last_ starts empty, so an empty first status writes nothing.
        if (text != last_)
            out_ << title_ << ": " << text << '\n';
        last_ = text;
    }
    void setRange(unsigned short, unsigned short) override {}
    void setStep(unsigned short) override {}
    void step() override {}
    bool cancelled() const override { return false; }

private:
    std::ostream& out_;
    std::string title_;
    std::string last_;
};

const char* iconWord(MessageIcon icon)
{
    switch (icon) {
    case MessageIcon::Warning: return "warning";
    case MessageIcon::Error: return "error";
    case MessageIcon::Question: return "question";
    // Any icon without a case of its own is worded as information, so the result is never null.
    default: return "information";
    }
}

} // namespace

NonInteractiveUserInterface::NonInteractiveUserInterface(std::ostream& out) : out_(out) {}

void NonInteractiveUserInterface::note(const std::string& title, const std::string& text)
{
    out_ << title << ": " << text << '\n';
    // Flushed after each note so that the line is out before the caller goes on with the answer.
    out_.flush();
}

MessageResult NonInteractiveUserInterface::showMessage(const MessageRequest& request)
{
    out_ << request.title << " (" << iconWord(request.style.icon) << "): " << request.text << '\n';
    out_.flush();
    // The answer comes from the request's style; the line written above does not say which one was
    // taken.
    return request.style.defaultAnswer;
}

std::optional<std::string> NonInteractiveUserInterface::askLine(const LineRequest& request)
{
    note(request.title, request.prompt + " (no answer without a window: cancelled)");
    return std::nullopt;
}

std::optional<ListAnswer> NonInteractiveUserInterface::chooseFromList(const ListRequest& request)
{
    note(request.title, "a choice is needed (no answer without a window: cancelled)");
    return std::nullopt;
}

int NonInteractiveUserInterface::askTwoButtons(const TwoButtonRequest& request)
{
    // Only 1 selects button1; any other number is worded as button2. The number itself is returned
    // unchanged, so the caller gets exactly the safeDefault it passed in.
    const std::string& answer = request.safeDefault == 1 ? request.button1 : request.button2;
    note(request.title, request.message + " (answered: " + answer + ")");
    return request.safeDefault;
}

std::unique_ptr<ProgressWindow> NonInteractiveUserInterface::openProgress(const std::string& title)
{
    return std::make_unique<StreamProgress>(out_, title);
}

std::optional<std::string> NonInteractiveUserInterface::findBookshelfFile(const BookshelfFileRequest& request)
{
    note(request.title, request.message + " (no answer without a window: cancelled)");
    return std::nullopt;
}

std::optional<std::string> NonInteractiveUserInterface::askPassword()
{
    note(messageBoxTitle(), "a password is needed (no answer without a window: cancelled)");
    return std::nullopt;
}

std::optional<std::string> NonInteractiveUserInterface::askNewPassword()
{
    // Cancelled like askPassword, but without a line on the stream.
    return std::nullopt;
}

std::optional<bool> NonInteractiveUserInterface::askLiteStartup(bool)
{
    return std::nullopt;
}

} // namespace libraxis
