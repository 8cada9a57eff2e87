// A comment: its line and its effect, which is to be reported.

#include "changes/commands/Comment.h"

#include "changes/CommandFields.h"
#include "changes/CommandProcessor.h"

namespace libraxis {
namespace {

constexpr std::size_t maxCommentLength = 259;

} // namespace

// The comment's text runs to the line end; a carriage return before it is
// part of the line end, not of the text.
template <typename Visitor, typename Self>
void CommentCmd::fields(Visitor& v, Self&)
{
    v.keyword("* ");
}
int CommentCmd::read(TextScanner& in, unsigned)
{
    // Measured before reading: a comment too long on the last line, which has
    // no line end, is damage as it is on any other line, and not a text cut
    // off by the end of the data.
    std::string_view line = in.text().substr(in.position(), maxCommentLength + 3);
    line = line.substr(0, line.find('\n'));
    while (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    if (line.size() > maxCommentLength) {
        in.fail();
        return 0;
    }
    if (in.readField(comment, '\n', 260) || in.atEof()) {
        // Every carriage return before the line feed belongs to the line end
        // ("\r\r\n" from a file converted twice), never to the comment.
        while (!comment.empty() && comment.back() == '\r')
            comment.pop_back();
        if (comment.size() > maxCommentLength)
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
