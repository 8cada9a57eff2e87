// The PDF reader plug-in: poppler's C++ interface behind the plain entry
// point of indexing/PdfReaderEntry.h.

#include "indexing/PdfReaderEntry.h"

#include <poppler/cpp/poppler-document.h>
#include <poppler/cpp/poppler-global.h>
#include <poppler/cpp/poppler-page.h>

#include <climits>
#include <cstring>
#include <memory>
#include <mutex>

namespace {

// Writes nothing when the caller passed no buffer or one of size 0, so a reason is optional for
// callers.
void setReason(char* reason, std::size_t reasonSize, const char* text)
{
    if (!reason || reasonSize == 0)
        return;
    // strncpy writes no terminator when the text fills the space, hence the explicit one: a buffer
    // of 8 keeps 7 characters and the zero.
    std::strncpy(reason, text, reasonSize - 1);
    reason[reasonSize - 1] = '\0';
}

// poppler reports every oddity of a damaged file on standard error; the
// indexer reports an unreadable book itself.
void quietPoppler()
{
    // The error function is global to the process, so it is set once even when several threads
    // enter together.
    static std::once_flag once;
    std::call_once(once, [] { poppler::set_debug_error_function([](const std::string&, void*) {}, nullptr); });
}

} // namespace

extern "C" __attribute__((visibility("default"))) int lxpdf_read_text_1(const char* bytes, std::size_t size,
                                                                        const std::atomic<bool>* cancel,
                                                                        LxpdfPageSink page, void* context,
                                                                        char* reason, std::size_t reasonSize)
{
    quietPoppler();
    // load_from_raw_data takes its length as an int, so a larger size must be refused before the
    // cast.
    if (size > static_cast<std::size_t>(INT_MAX)) {
        setReason(reason, reasonSize, "the file is too large");
        return lxpdfUnreadable;
    }
    std::unique_ptr<poppler::document> document(
        poppler::document::load_from_raw_data(bytes, static_cast<int>(size)));
    if (!document) {
        setReason(reason, reasonSize, "not a PDF file poppler can read");
        return lxpdfUnreadable;
    }
    if (document->is_locked()) {
        setReason(reason, reasonSize, "the PDF file is protected by a password");
        return lxpdfUnreadable;
    }
    const int count = document->pages();
    for (int index = 0; index < count; ++index) {
        // Asked between pages: a page already begun is finished and delivered first. A null
        // `cancel` means the run can't be cancelled.
        if (cancel && cancel->load(std::memory_order_relaxed))
            return lxpdfCancelled;
        // A page that can't be created is passed over without renumbering: if index 4 fails, the
        // sink gets page 4 and then page 6.
        std::unique_ptr<poppler::page> source(document->create_page(index));
        if (!source)
            continue;
        // Reading order, as pdftotext gives it by default.
        const poppler::ustring text = source->text(poppler::rectf(), poppler::page::non_raw_non_physical_layout);
        // `text` dies at the end of this turn of the loop, so the sink must copy what it wants to
        // keep.
        page(context, index + 1, reinterpret_cast<const char16_t*>(text.data()), text.size());
    }
    return lxpdfComplete;
}
