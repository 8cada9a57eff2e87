// lxstext KIND FILE MAXBYTES: the text reader the index starts for every
// book. It reads one document (KIND pdf, html or text) with the readers of
// indexing/DocumentText and writes its pages to standard output as frames
// (indexing/TextReaderProtocol.h). It runs under the memory and time bounds
// the index sets: a document made to exhaust a parser exhausts this process
// only, and the index goes on with the next book.

#include "indexing/DocumentText.h"
#include "indexing/TextReaderProtocol.h"

#include <libxml/xmlmemory.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <unistd.h>

namespace {

using namespace libraxis;

// libxml2 gives up quietly when memory runs out (a document cut short); the
// reader reports it as what it is.
std::atomic<bool> allocationFailed{false};

void* trackedMalloc(std::size_t size)
{
    void* block = std::malloc(size);
    if (!block)
        allocationFailed = true;
    return block;
}

void* trackedRealloc(void* block, std::size_t size)
{
    void* moved = std::realloc(block, size);
    if (!moved)
        allocationFailed = true;
    return moved;
}

char* trackedStrdup(const char* text)
{
    char* copy = ::strdup(text);
    if (!copy)
        allocationFailed = true;
    return copy;
}

void writeAll(const void* data, std::size_t size)
{
    const char* bytes = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t written = ::write(STDOUT_FILENO, bytes, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            std::_Exit(1); // the index stopped listening
        bytes += written;
        size -= static_cast<std::size_t>(written);
    }
}

void sendFrame(TextReaderFrame kind, std::int32_t value, const void* payload, std::uint32_t count, std::size_t unit)
{
    TextReaderHeader header{};
    header.kind = kind;
    header.value = value;
    header.count = count;
    writeAll(&header, sizeof header);
    writeAll(payload, count * unit);
}

void sendPage(const TextPage& page)
{
    const qsizetype size = page.text.size();
    qsizetype start = 0;
    do {
        const auto count = static_cast<std::uint32_t>(std::min<qsizetype>(size - start, textReaderPieceUnits));
        sendFrame(TextReaderFrame::text, page.number, page.text.constData() + start, count, sizeof(char16_t));
        start += count;
    } while (start < size);
}

void sendEnd(TextReaderEnd end, const std::string& reason)
{
    const auto count = static_cast<std::uint32_t>(std::min<std::size_t>(reason.size(), textReaderReasonBytes));
    sendFrame(TextReaderFrame::end, end, reason.data(), count, 1);
}

DocumentKind kindNamed(const std::string& name)
{
    if (name == "pdf")
        return DocumentKind::pdf;
    if (name == "html")
        return DocumentKind::html;
    if (name == "text")
        return DocumentKind::text;
    return DocumentKind::unsupported;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4)
        return 64;
    xmlMemSetup(std::free, trackedMalloc, trackedRealloc, trackedStrdup);
    DocumentTextRequest request;
    request.kind = kindNamed(argv[1]);
    request.path = argv[2];
    request.maxBytes = std::strtoull(argv[3], nullptr, 10);
    std::string reason;
    try {
        const DocumentTextResult result = readDocumentText(request, sendPage, reason);
        if (allocationFailed)
            sendEnd(textReaderOutOfMemory, {});
        else
            sendEnd(result == DocumentTextResult::complete ? textReaderComplete : textReaderUnreadable, reason);
    } catch (const std::bad_alloc&) {
        sendEnd(textReaderOutOfMemory, {});
    }
    return 0;
}
