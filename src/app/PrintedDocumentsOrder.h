#pragma once
// The order of printed documents: a text list of the chosen books' document
// numbers, revisions and titles, after the installation's order form (the
// file orderform.txt of the data directory, which says where to send it) when
// there is one. The user saves it and sends it as the form says.

#include "library/BookshelfRecord.h"

#include <string>
#include <vector>

namespace libraxis {

// The books to order: the chosen one, every book below a chosen group, or
// every book of the bookshelf when nothing is chosen; deleted books and books
// without a document number are left out.
std::vector<const BookRecord*> booksToOrder(const BookshelfRecord& shelf, const DBRecord* chosen);

// The order form (may be empty), an empty line, the heading and one line per book.
std::string printedDocumentsOrder(const std::vector<const BookRecord*>& books, const std::string& orderForm);

} // namespace libraxis
