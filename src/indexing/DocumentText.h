#pragma once
// The text of a document, page by page, for the full-text index: PDF through
// poppler, HTML through libxml2's HTML parser, plain text as it is. Every
// reader takes untrusted files: a file it cannot read ends in
// DocumentTextResult::unreadable with a reason, never in a crash.

#include <QString>

#include <atomic>
#include <functional>
#include <string>

namespace libraxis {

enum class DocumentKind { unsupported, pdf, html, text };

// The kind a file name's extension names (without regard to case): .pdf;
// .htm, .html, .xhtml; .txt, .text. Anything else is unsupported.
DocumentKind documentKindOf(const std::string& fileName);

struct TextPage {
    int number = 1; // from 1
    QString text;
};

enum class DocumentTextResult { complete, cancelled, unreadable };

// Hands each page to `page` in order. A PDF gives its pages; an HTML file is
// one page; a text file is split at form feeds as printers do. Stops between
// pages once `cancel` is set. Files larger than `maxBytes` are unreadable.
struct DocumentTextRequest {
    std::string path; // native
    DocumentKind kind = DocumentKind::unsupported;
    const std::atomic<bool>* cancel = nullptr;
    std::size_t maxBytes = std::size_t{1} << 30;
};
DocumentTextResult readDocumentText(const DocumentTextRequest& request, const std::function<void(TextPage&&)>& page,
                                    std::string& reason);

// The readers behind readDocumentText, also given text in memory (the fuzz
// targets and tests feed them).
DocumentTextResult readPdfText(const std::string& bytes, const std::atomic<bool>* cancel,
                               const std::function<void(TextPage&&)>& page, std::string& reason);
QString htmlText(const std::string& bytes);
// UTF-8 when the bytes are valid UTF-8, else Latin-1; a byte-order mark is dropped.
QString plainText(const std::string& bytes);

} // namespace libraxis
