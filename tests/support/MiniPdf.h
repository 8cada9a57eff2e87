#pragma once
// A small PDF writer for tests and benchmarks: each page shows its lines in
// Helvetica, top to bottom, in an uncompressed content stream. Enough for
// any PDF reader to find the text; characters outside printable ASCII are
// not supported (the lines are written as PDF literal strings).

#include <cstdio>
#include <string>
#include <vector>

namespace libraxis::test {

inline std::string pdfLiteral(const std::string& text)
{
    std::string out = "(";
    for (char c : text) {
        if (c == '(' || c == ')' || c == '\\')
            out += '\\';
        out += c;
    }
    return out + ")";
}

// pages[i] is the lines of page i + 1. Every content stream begins with
// `prologue` and ends with `epilogue` (operators of a test's own).
inline std::string miniPdf(const std::vector<std::vector<std::string>>& pages, const std::string& prologue = {},
                           const std::string& epilogue = {})
{
    const std::size_t count = pages.size();
    // Objects: 1 catalog, 2 pages, 3 font, then a page and its content for each page.
    std::vector<std::string> objects;
    objects.push_back("<< /Type /Catalog /Pages 2 0 R >>");
    std::string kids;
    for (std::size_t i = 0; i < count; ++i)
        kids += std::to_string(4 + 2 * i) + " 0 R ";
    objects.push_back("<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(count) + " >>");
    objects.push_back("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    for (std::size_t i = 0; i < count; ++i) {
        objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents " +
                          std::to_string(5 + 2 * i) + " 0 R /Resources << /Font << /F1 3 0 R >> >> >>");
        std::string stream = prologue + "BT /F1 10 Tf 12 TL 40 760 Td\n";
        for (const std::string& line : pages[i])
            stream += pdfLiteral(line) + " Tj T*\n";
        stream += "ET" + epilogue;
        objects.push_back("<< /Length " + std::to_string(stream.size()) + " >>\nstream\n" + stream + "\nendstream");
    }
    std::string body = "%PDF-1.4\n";
    std::vector<std::size_t> offsets;
    for (std::size_t n = 0; n < objects.size(); ++n) {
        offsets.push_back(body.size());
        body += std::to_string(n + 1) + " 0 obj\n" + objects[n] + "\nendobj\n";
    }
    const std::size_t xref = body.size();
    body += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (std::size_t offset : offsets) {
        char line[24];
        std::snprintf(line, sizeof line, "%010zu 00000 n \n", offset);
        body += line;
    }
    body += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
            std::to_string(xref) + "\n%%EOF\n";
    return body;
}

} // namespace libraxis::test
