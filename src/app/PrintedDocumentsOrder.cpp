/*
 * Gathers the books to order by walking the bookshelf's tree and then prints them as text below
 * the order form. The list holds plain pointers to the bookshelf's own records, so these must stay
 * alive and in place until the text has been made.
 */
#include "app/PrintedDocumentsOrder.h"

#include "common/ResourceTexts.h"

namespace libraxis {
namespace {

void collect(const DBRecord& entry, std::vector<const BookRecord*>& books)
{
    // Tested before the group branch, so a deleted group hides its whole subtree, even members
    // that are not deleted themselves.
    if (entry.isDeleted())
        return;
    if (entry.recordType == DBRecord::book) {
        const auto& book = static_cast<const BookRecord&>(entry);
        if (!book.pubNumber.empty())
            books.push_back(&book);
    } else if (entry.isGroup()) {
        for (const DBRecord* member : static_cast<const GroupRecord&>(entry).members())
            collect(*member, books);
    }
}

} // namespace

std::vector<const BookRecord*> booksToOrder(const BookshelfRecord& shelf, const DBRecord* chosen)
{
    std::vector<const BookRecord*> books;
    if (chosen) {
        collect(*chosen, books);
    } else {
        for (const DBRecord* entry : shelf.records())
            collect(*entry, books);
    }
    return books;
}

std::string printedDocumentsOrder(const std::vector<const BookRecord*>& books, const std::string& orderForm)
{
    std::string text = orderForm;
    if (!text.empty()) {
        // Ends an unfinished last line first, so that the next "\n" makes an empty line: "Form"
        // becomes "Form\n\n", and so does "Form\n".
        if (text.back() != '\n')
            text += '\n';
        text += '\n';
    }
    text += libraxis::text(TextId::OrderListHeading) + "\n";
    for (const BookRecord* book : books)
        text += book->pubNumber + "\t" + book->revision + "\t" + book->title + "\n";
    return text;
}

} // namespace libraxis
