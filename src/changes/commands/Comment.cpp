// A comment: its line and its effect, which is to be reported.

#include "changes/commands/Comment.h"

#include "changes/CommandFields.h"
#include "changes/CommandProcessor.h"

namespace libraxis {

// The comment's text runs to the line end; a carriage return before it is
// part of the line end, not of the text.
template <typename Visitor, typename Self>
void CommentCmd::fields(Visitor& v, Self&)
{
    v.keyword("* ");
}
int CommentCmd::read(TextScanner& in, unsigned)
{
    if (in.readField(comment, '\n', 260) || in.atEof()) {
        // Every carriage return before the line feed belongs to the line end
        // ("\r\r\n" from a file converted twice), never to the comment.
        while (!comment.empty() && comment.back() == '\r')
            comment.pop_back();
        if (comment.size() > 259)
            in.fail();
    }
    return readResult(in);
}
int CommentCmd::write(std::string& out) const
{
    out += "* ";
    out += comment;
    out += endOfLine;
    return 1;
}
std::string CommentCmd::display() const { return "Comment: " + comment; }

LIBRAXIS_LIF_EFFECT(CommentCmd)
template <>
CommandResult CommandProcessor::apply(const CommentCmd& cmd)
{
    return succeeded(cmd.display());
}

} // namespace libraxis
