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
};

} // namespace libraxis
