#pragma once
// The words of a page: runs of letters and digits (with the marks that
// belong to them), each with its offset and length in characters of the
// page's text (UTF-16 code units, as QString counts them). The key a word is
// kept under is its lower-case form in UTF-8: searches ignore case, and the
// search tables hold names as bytes.

#include <QString>

#include <string>

namespace libraxis {

struct WordSplitter {
    // Words shorter than this are not kept: single letters and digits would
    // only fill the tables.
    static constexpr qsizetype shortestWord = 2;
    // A key must fit the search table's name column (50 bytes).
    static constexpr std::size_t longestKey = 50;

    // Calls found(key, offset, length) for every word worth keeping.
    template <typename Found>
    static void forEachWord(const QString& text, Found&& found)
    {
        const qsizetype size = text.size();
        const QChar* data = text.constData();
        qsizetype i = 0;
        while (i < size) {
            while (i < size && !data[i].isLetterOrNumber())
                ++i;
            const qsizetype start = i;
            while (i < size && (data[i].isLetterOrNumber() || (i > start && data[i].isMark())))
                ++i;
            const qsizetype length = i - start;
            if (length < shortestWord)
                continue;
            const std::string key = keyOf(QStringView(data + start, length));
            if (!key.empty())
                found(key, start, length);
        }
    }

    // The lower-case UTF-8 form; empty when it is longer than longestKey.
    static std::string keyOf(QStringView word)
    {
        bool ascii = true;
        for (QChar c : word)
            ascii = ascii && c.unicode() < 0x80;
        if (ascii) {
            if (static_cast<std::size_t>(word.size()) > longestKey)
                return {};
            std::string key(static_cast<std::size_t>(word.size()), '\0');
            for (qsizetype i = 0; i < word.size(); ++i) {
                const char c = static_cast<char>(word[i].unicode());
                key[static_cast<std::size_t>(i)] = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
            }
            return key;
        }
        const QByteArray utf8 = word.toString().toLower().toUtf8();
        if (static_cast<std::size_t>(utf8.size()) > longestKey)
            return {};
        return utf8.toStdString();
    }

    static bool continuesWord(QChar c) { return c.isLetterOrNumber() || c.isMark(); }
};

// The words of a page that arrives in pieces, found exactly as
// WordSplitter::forEachWord finds them in the whole page, with offsets in the
// page. A word cut by the end of a piece waits for the next; it never holds
// more than a key's length, so a page of any size takes a few bytes here.
class PageWords {
public:
    // Calls found(key, offset, length) for every word that ends in the piece.
    template <typename Found>
    void add(QStringView piece, Found&& found)
    {
        const qsizetype size = piece.size();
        const QChar* data = piece.data();
        qsizetype i = 0;
        if (inWord_) {
            while (i < size && WordSplitter::continuesWord(data[i]))
                ++i;
            keep(piece.first(i));
            if (i == size) {
                seen_ += size;
                return;
            }
            endWord(found);
        }
        while (i < size) {
            while (i < size && !data[i].isLetterOrNumber())
                ++i;
            if (i == size)
                break;
            const qsizetype start = i;
            while (i < size && (data[i].isLetterOrNumber() || (i > start && data[i].isMark())))
                ++i;
            if (i == size) { // the next piece may go on with it
                inWord_ = true;
                wordStart_ = seen_ + start;
                keep(piece.sliced(start));
                break;
            }
            report(QStringView(data + start, i - start), seen_ + start, found);
        }
        seen_ += size;
    }

    // The end of the page: its last word, and a fresh start for the next page.
    template <typename Found>
    void end(Found&& found)
    {
        if (inWord_)
            endWord(found);
        seen_ = 0;
    }

private:
    // Longer than any word worth keeping: a key of 50 bytes has at most 50 code units.
    static constexpr qsizetype longestKept = static_cast<qsizetype>(WordSplitter::longestKey);

    void keep(QStringView more)
    {
        wordLength_ += more.size();
        if (wordLength_ <= longestKept)
            word_ += more;
    }

    template <typename Found>
    void endWord(Found&& found)
    {
        if (wordLength_ <= longestKept)
            report(word_, wordStart_, found);
        inWord_ = false;
        word_.clear();
        wordLength_ = 0;
    }

    template <typename Found>
    static void report(QStringView word, qsizetype offset, Found&& found)
    {
        if (word.size() < WordSplitter::shortestWord)
            return;
        const std::string key = WordSplitter::keyOf(word);
        if (!key.empty())
            found(key, offset, word.size());
    }

    qsizetype seen_ = 0; // code units of the page before the current piece
    bool inWord_ = false; // a word reached the end of the last piece
    qsizetype wordStart_ = 0;
    qsizetype wordLength_ = 0;
    QString word_; // its first longestKept units at most
};

} // namespace libraxis
