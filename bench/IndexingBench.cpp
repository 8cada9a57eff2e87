// The full-text index against pdftotext (poppler-utils) over the same PDFs,
// in one run: a library of generated PDFs (BM_IndexingCorpus pages of text
// each), read by `pdftotext FILE -` one process per file, by the index's PDF
// reader alone, and by a whole `lxstool index` run on a new embedded search
// database (reading, splitting into words, inserting the places, committing).
// Every figure is pages per wall-clock second.

#include "indexing/DocumentText.h"
#include "indexing/LibraryIndexer.h"
#include "indexing/WordSplitter.h"
#include "library/BookshelfManager.h"
#include "library/BookshelfRecord.h"
#include "support/MiniPdf.h"

#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

using namespace libraxis;

constexpr int books = 20;
constexpr int pagesPerBook = 50;
constexpr int linesPerPage = 55;

// Made once per run: pages of prose-like lines from a vocabulary of 3000
// words of 2 to 12 letters, drawn with a skew as words of manuals are.
class Corpus {
public:
    Corpus()
    {
        std::uint32_t seed = 12345;
        auto next = [&seed] { return seed = seed * 1103515245u + 12345u, (seed >> 8) & 0xFFFFFF; };
        std::vector<std::string> vocabulary;
        for (int i = 0; i < 3000; ++i) {
            std::string word;
            const int length = 2 + static_cast<int>(next() % 11);
            for (int c = 0; c < length; ++c)
                word += static_cast<char>('a' + next() % 26);
            if (i % 7 == 0)
                word[0] = static_cast<char>(word[0] - 'a' + 'A');
            vocabulary.push_back(word);
        }
        for (int b = 0; b < books; ++b) {
            std::vector<std::vector<std::string>> pages(pagesPerBook);
            for (auto& page : pages)
                for (int l = 0; l < linesPerPage; ++l) {
                    std::string line;
                    while (line.size() < 90) {
                        const std::uint32_t r = next();
                        line += vocabulary[(r % 3000) * (r % 3000) / 3000] + (r % 9 == 0 ? ", " : " ");
                    }
                    page.push_back(line);
                }
            const std::string path = dir_.path().toStdString() + "/book" + std::to_string(b) + ".pdf";
            std::ofstream(path, std::ios::binary) << test::miniPdf(pages);
            files_.push_back(path);
        }
    }
    const std::vector<std::string>& files() const { return files_; }
    std::string directory() const { return dir_.path().toStdString(); }

private:
    QTemporaryDir dir_;
    std::vector<std::string> files_;
};

const Corpus& corpus()
{
    static const Corpus made;
    return made;
}

void countPages(benchmark::State& state)
{
    state.SetItemsProcessed(state.iterations() * books * pagesPerBook);
}

void BM_IndexingPdftotext(benchmark::State& state)
{
    if (std::system("pdftotext -v >/dev/null 2>&1") != 0) {
        state.SkipWithError("pdftotext is missing (scripts/deps.sh installs poppler-utils)");
        return;
    }
    for (auto _ : state)
        for (const std::string& file : corpus().files())
            if (std::system(("pdftotext '" + file + "' - >/dev/null").c_str()) != 0)
                state.SkipWithError("pdftotext failed");
    countPages(state);
}
BENCHMARK(BM_IndexingPdftotext)->UseRealTime()->Unit(benchmark::kMillisecond);

// The reader and the word splitter, without a database.
void BM_IndexingReadWords(benchmark::State& state)
{
    std::size_t words = 0;
    for (auto _ : state)
        for (const std::string& file : corpus().files()) {
            std::string reason;
            readDocumentText({file, DocumentKind::pdf}, [&](TextPage&& page) {
                WordSplitter::forEachWord(page.text, [&](const std::string&, qsizetype, qsizetype) { ++words; });
            }, reason);
        }
    benchmark::DoNotOptimize(words);
    countPages(state);
}
BENCHMARK(BM_IndexingReadWords)->UseRealTime()->Unit(benchmark::kMillisecond);

// A whole run on a new embedded database.
void BM_IndexingLibrary(benchmark::State& state)
{
    InstallationPaths paths;
    BookshelfManager library;
    auto* shelf = new BookshelfRecord;
    shelf->systemName = "Manuals";
    shelf->loaded = 1;
    library.addBookshelf(std::unique_ptr<BookshelfRecord>(shelf), 1);
    shelf->addContainer(std::unique_ptr<FileContainerRecord>(new DirectoryRecord(1, corpus().directory() + "/")));
    for (int b = 0; b < books; ++b) {
        auto* book = new BookRecord(shelf);
        book->entryNumber = b + 1;
        book->fileName = "book" + std::to_string(b) + ".pdf";
        book->containerIndex = 1;
        shelf->addRecord(std::unique_ptr<DBRecord>(book));
    }
    QTemporaryDir databases;
    long long places = 0;
    int run = 0;
    for (auto _ : state) {
        const std::string file = databases.path().toStdString() + "/search" + std::to_string(run++) + ".sqlite";
        places += LibraryIndexer(library, paths, SearchDataSource::embedded(file), {corpus().directory()}).run({}).places;
    }
    state.counters["places"] = benchmark::Counter(static_cast<double>(places) / static_cast<double>(state.iterations()));
    countPages(state);
}
BENCHMARK(BM_IndexingLibrary)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace
