/*
 * Turns a file into numbered pages of text and hands them to the caller's callback. The extension
 * gives a kind, the file is read whole into memory, and the kind picks the reader. HTML and plain
 * text are decoded here, HTML as one page. PDF bytes go through a function pointer to a plug-in
 * that is opened at the first PDF, so a plug-in that does not load costs only the PDFs. A failure
 * comes back as a result value with its words in the reason string.
 */
#include "indexing/DocumentText.h"

#include "indexing/PdfReaderEntry.h"
#include "platform/FileSystem.h"
#include "platform/ProgramLocation.h"

#include <QStringDecoder>

#include <libxml/HTMLparser.h>
#include <libxml/tree.h>

#include <algorithm>
#include <cstring>
#include <dlfcn.h>
#include <unistd.h>

namespace libraxis {
namespace {

// Only a dot after the last separator counts: "v1.2/readme" gives an empty string and "a/B.PDF"
// gives "pdf". Bytes outside A to Z stay as they are, so the locale has no say.
std::string lowerExtension(const std::string& fileName)
{
    const std::size_t dot = fileName.find_last_of('.');
    const std::size_t separator = fileName.find_last_of("/\\");
    if (dot == std::string::npos || (separator != std::string::npos && dot < separator))
        return {};
    std::string extension = fileName.substr(dot + 1);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c); });
    return extension;
}

// A null pointer means the read cannot be cancelled. The relaxed load is enough because only the
// flag itself is read, no data behind it.
bool cancelled(const std::atomic<bool>* cancel)
{
    return cancel && cancel->load(std::memory_order_relaxed);
}

#ifndef LIBRAXIS_PLUGIN_DIRECTORY
#define LIBRAXIS_PLUGIN_DIRECTORY "../lib/libraxis"
#endif

// The PDF reader plug-in: in the program's plug-in directory once installed
// (the text reader, which lies there itself, finds it beside it), else where
// the build tree made it.
std::string pdfReaderPath()
{
    const std::string beside = platform::programDirectory() + "/liblxpdf.so";
    if (::access(beside.c_str(), R_OK) == 0)
        return beside;
    const std::string installed = platform::programDirectory() + "/" LIBRAXIS_PLUGIN_DIRECTORY "/liblxpdf.so";
#ifdef LIBRAXIS_PDF_READER_BUILD_PATH
    if (::access(installed.c_str(), R_OK) != 0 && ::access(LIBRAXIS_PDF_READER_BUILD_PATH, R_OK) == 0)
        return LIBRAXIS_PDF_READER_BUILD_PATH;
#endif
    // Returned even when nothing readable lies there, so that a missing plug-in surfaces as the
    // dlopen error in pdfReader().
    return installed;
}

// Loaded once, at the first PDF, and kept: poppler keeps global state.
struct PdfReader {
    LxpdfReadText read = nullptr;
    std::string failure;
};

const PdfReader& pdfReader()
{
    // The static's initializer runs once, even with several threads asking at the same time. A
    // failure is kept as well: every later PDF gets the same message until the program restarts.
    static const PdfReader reader = [] {
        PdfReader loaded;
        const std::string path = pdfReaderPath();
        // RTLD_NOW resolves the plug-in's functions here, so a missing one fails the load and not
        // a read halfway through. The handle is never closed, since loaded.read points into the
        // library.
        void* plugin = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!plugin) {
            const char* error = ::dlerror();
            loaded.failure = "the PDF reader could not be loaded (" + std::string(error ? error : path.c_str()) +
                             "); install Libraxis again";
            return loaded;
        }
        loaded.read = reinterpret_cast<LxpdfReadText>(::dlsym(plugin, LXPDF_READ_TEXT_SYMBOL));
        if (!loaded.read)
            loaded.failure = "the PDF reader " + path + " is of another version; install Libraxis again";
        return loaded;
    }();
    return reader;
}

bool skippedElement(const xmlNode* node)
{
    if (!node->name)
        return false;
    const char* name = reinterpret_cast<const char*>(node->name);
    return strcasecmp(name, "script") == 0 || strcasecmp(name, "style") == 0 || strcasecmp(name, "template") == 0;
}

} // namespace

DocumentKind documentKindOf(const std::string& fileName)
{
    const std::string extension = lowerExtension(fileName);
    if (extension == "pdf")
        return DocumentKind::pdf;
    if (extension == "htm" || extension == "html" || extension == "xhtml")
        return DocumentKind::html;
    if (extension == "txt" || extension == "text")
        return DocumentKind::text;
    return DocumentKind::unsupported;
}

DocumentTextResult readPdfText(const std::string& bytes, const std::atomic<bool>* cancel,
                               const std::function<void(TextPage&&)>& page, std::string& reason)
{
    const PdfReader& reader = pdfReader();
    if (!reader.read) {
        reason = reader.failure;
        return DocumentTextResult::unreadable;
    }
    // Captures nothing, so it converts to a plain function pointer; the caller's callback travels
    // as the context pointer. The const_cast below only fits it to void*, and the const is put
    // back here.
    const LxpdfPageSink sink = [](void* context, int number, const char16_t* text, std::size_t length) {
        TextPage result;
        result.number = number;
        result.text = QString::fromUtf16(text, static_cast<qsizetype>(length));
        (*static_cast<const std::function<void(TextPage&&)>*>(context))(std::move(result));
    };
    char failure[256] = {};
    const int result = reader.read(bytes.data(), bytes.size(), cancel, sink,
                                   const_cast<std::function<void(TextPage&&)>*>(&page), failure, sizeof failure);
    switch (result) {
    case lxpdfComplete: return DocumentTextResult::complete;
    case lxpdfCancelled: return DocumentTextResult::cancelled;
    default: reason = failure; return DocumentTextResult::unreadable;
    }
}

QString htmlText(const std::string& bytes)
{
    // The parser takes its length as an int, so a larger size must not reach the cast below.
    if (bytes.empty() || bytes.size() > static_cast<std::size_t>(INT32_MAX))
        return {};
    const int options = HTML_PARSE_RECOVER | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NONET;
    // The encoding comes from the document's own declaration, else libxml2's default.
    htmlDocPtr document = htmlReadMemory(bytes.data(), static_cast<int>(bytes.size()), nullptr, nullptr, options);
    if (!document)
        return {};
    QString text;
    // Walked without recursion: the depth of the tree is the file's to choose.
    xmlNode* node = xmlDocGetRootElement(document);
    // Depth-first walk: down to the children first, else climb until a node has a next sibling,
    // then step to it. Entering an element adds no space, leaving one does: "x<b>y</b>z" becomes
    // "xy  z", one space from the climb to b and one from the step past it.
    while (node) {
        if (node->type == XML_TEXT_NODE || node->type == XML_CDATA_SECTION_NODE) {
            if (node->content)
                text += QString::fromUtf8(reinterpret_cast<const char*>(node->content));
        }
        // A skipped element counts as a leaf: its script or style text is passed over, its
        // siblings are still read.
        const bool descend = node->type == XML_ELEMENT_NODE && node->children && !skippedElement(node);
        if (descend) {
            node = node->children;
            continue;
        }
        // Elements end words: "<td>a</td><td>b</td>" is two words.
        while (node && !node->next) {
            node = node->parent;
            if (node && node->type == XML_ELEMENT_NODE)
                text += QLatin1Char(' ');
            if (node && node->type != XML_ELEMENT_NODE)
                node = nullptr; // reached the document
        }
        if (node) {
            if (node->type == XML_ELEMENT_NODE)
                text += QLatin1Char(' ');
            node = node->next;
        }
    }
    xmlFreeDoc(document);
    return text;
}

QString plainText(const std::string& bytes)
{
    std::string_view view(bytes);
    if (view.size() >= 3 && view.substr(0, 3) == "\xEF\xBB\xBF")
        view.remove_prefix(3);
    // Stateless makes a sequence cut off at the end of the data an error instead of a remainder
    // held for a next call.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(QByteArrayView(view.data(), static_cast<qsizetype>(view.size())));
    // One invalid sequence sends the whole text to Latin-1, which has a character for every byte:
    // a lone E9 becomes "é".
    if (!utf8.hasError())
        return text;
    return QString::fromLatin1(view.data(), static_cast<qsizetype>(view.size()));
}

DocumentTextResult readDocumentText(const DocumentTextRequest& request, const std::function<void(TextPage&&)>& page,
                                    std::string& reason)
{
    if (request.kind == DocumentKind::unsupported) {
        reason = "not a kind of document the index reads";
        return DocumentTextResult::unreadable;
    }
    std::string bytes;
    if (const int error = platform::readWholeFile(request.path, bytes, request.maxBytes); error != 0) {
        reason = std::strerror(error);
        return DocumentTextResult::unreadable;
    }
    switch (request.kind) {
    case DocumentKind::pdf:
        return readPdfText(bytes, request.cancel, page, reason);
    case DocumentKind::html:
        page(TextPage{1, htmlText(bytes)});
        return DocumentTextResult::complete;
    case DocumentKind::text: {
        const QString text = plainText(bytes);
        int number = 1;
        qsizetype start = 0;
        // Each form feed closes a page, so n of them give n + 1 pages: "a\fb" gives "a" and "b",
        // "a\f" gives "a" and an empty page 2, and an empty file gives one empty page.
        for (;;) {
            if (cancelled(request.cancel))
                return DocumentTextResult::cancelled;
            const qsizetype feed = text.indexOf(QLatin1Char('\f'), start);
            page(TextPage{number++, text.mid(start, feed < 0 ? -1 : feed - start)});
            if (feed < 0)
                break;
            start = feed + 1;
        }
        return DocumentTextResult::complete;
    }
    case DocumentKind::unsupported: break;
    }
    return DocumentTextResult::unreadable;
}

} // namespace libraxis
