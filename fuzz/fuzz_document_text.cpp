// Feeds arbitrary bytes to the full-text index's readers of HTML and plain
// text and splits what they give into words, checking that every word lies
// inside the text and that its key fits the search table's name column.
// (PDF goes to poppler, which is fuzzed by its own project.)
#include "indexing/DocumentText.h"
#include "indexing/WordSplitter.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

void checkWords(const QString& text)
{
    libraxis::WordSplitter::forEachWord(text, [&](const std::string& key, qsizetype offset, qsizetype length) {
        if (key.empty() || key.size() > libraxis::WordSplitter::longestKey || offset < 0 || length < 2 ||
            offset + length > text.size())
            std::abort();
    });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    checkWords(libraxis::htmlText(bytes));
    checkWords(libraxis::plainText(bytes));
    return 0;
}
