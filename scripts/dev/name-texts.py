#!/usr/bin/env python3
"""Rewrites the numeric text ids of src/ and tests/ into TextId names.

    python3 scripts/dev/name-texts.py [--check]

Re-runnable: a tree already swept is left as it is. The names come from the
name column of resources/texts.txt. What it rewrites, in code only (never in
comments or string literals):

1. Declarations that hold a text id: `unsigned long` parameters, fields,
   variables, return types and containers named in TYPE_RULES become TextId.
2. Local aliases `constexpr unsigned long name = 10281;` are dropped and
   every use of the alias becomes the text's own name, so one text has one name.
3. Every remaining literal that is a text id (1xxxx, and 504/708 where they
   stand for texts) becomes TextId::Name; literals that are not text ids
   although they share a number (error codes, counts) are listed in KEEP.
4. `LoadStringA(x)` becomes `text(x)` (`libraxis::text(x)` in files that
   have a `text` of their own), and LoadStringA itself is removed.

--check only reports what it would change. Rules that matched nothing are
listed at the end: on a tree that others have reshaped, they show where to look.
"""
import pathlib
import re
import sys

ROOT = pathlib.Path(__file__).resolve().parents[2]
CHECK = "--check" in sys.argv


def text_names():
    names = {}
    for line in (ROOT / "resources/texts.txt").read_text().split("\n"):
        if not line or line.startswith("#"):
            continue
        number, name, _ = line.split("\t", 2)
        names[int(number)] = name
    return names


NAMES = text_names()

# (file name pattern, regex, replacement). The file pattern matches the path
# relative to the root, so a file that moved to another folder is still found.
TYPE_RULES = [
    # The port and the common layer.
    (r"port/UserInterface\.h$", r"unsigned long (textId|titleId) = 0;", r"TextId \1 = TextId::None;"),
    (r"port/UserInterface\.(h|cpp)$", r"messageBox\(UserInterface& ui, unsigned long textId", "messageBox(UserInterface& ui, TextId textId"),
    (r"common/ErrorCodes\.cpp$", r"unsigned long textId;", "TextId textId;"),
    (r"common/ErrorCodes\.(h|cpp)$", r"unsigned long ErrorTextId", "TextId ErrorTextId"),
    (r"common/ErrorCodes\.cpp$", r"entry->textId : 0;", "entry->textId : TextId::None;"),
    (r"common/FileDamage\.h$", r"unsigned long what = 0;", "TextId what = TextId::None;"),
    (r"common/FileDamage\.(h|cpp)$", r"damageMessage\(unsigned long textId", "damageMessage(TextId textId"),
    (r"library/Bookshelf(Manager|Record)\.(h|cpp)$", r"unsigned long what\)", "TextId what)"),
    (r"library/BookshelfManager\.h$", r"unsigned long readingWhat_ = 0;", "TextId readingWhat_ = TextId::None;"),
    (r"search/SearchHost\.h$", r"text\(unsigned long id\)", "text(TextId id)"),
    # Functions of the higher layers that take a text id.
    (r"", r"\bformatMessage\(unsigned long id", "formatMessage(TextId id"),
    (r"", r"\b(fill|filled|say|showText|fail|warn|withNumber|withText|labelOf|plainLabel|checkBox|addRow|addLine|addBox|chooseBookshelf|showBookList|string|dword|readString)\(((?:[\w:&*]+ )*?[\w:&*]+, )?(const char\* name, )?unsigned long (id|textId|titleId|promptId|label|labelId|nameId)\b", r"\1(\2\3TextId \4"),
    (r"", r"\b(QString|std::string) text\(unsigned long id\)", r"\1 text(TextId id)"),
    (r"", r"\bstd::string (\w+::)?text\(unsigned long id\)", r"std::string \1text(TextId id)"),
    (r"", r"\bQString (\w+::)?text\(unsigned long id\) const", r"QString \1text(TextId id) const"),
    (r"", r"function<void\(unsigned long textId\)>", "function<void(TextId textId)>"),
    (r"^(?!src/ui/MainFrame\.cpp$)", r"\[(this|&)\]\(unsigned long (textId|id|nameId|name)\)", r"[\1](TextId \2)"),  # MainFrame's are command ids
    (r"", r"\[&\]\(unsigned long (\w+)\)", r"[&](TextId \1)"),
    (r"", r"\(unsigned long menuLabel,", "(TextId menuLabel,"),
    (r"", r"std::pair<unsigned long, std::function", "std::pair<TextId, std::function"),
    (r"", r"std::pair<unsigned long, const std::string\*>", "std::pair<TextId, const std::string*>"),
    (r"", r"std::pair<(Column|SearchScope), unsigned long>", r"std::pair<\1, TextId>"),
    (r"", r"\bunsigned long (headingId|label|nameId|textId|messageId|message|what|value|help|extraColumnsUnused);", r"TextId \1;"),
    (r"", r"std::vector<unsigned long> (extraColumns|headings|messages|refusals|present)\b", r"std::vector<TextId> \1"),
    (r"", r"std::vector<unsigned long> (\w+::)?detailsColumnHeadings", r"std::vector<TextId> \1detailsColumnHeadings"),
    (r"", r"const std::vector<unsigned long>& extra", "const std::vector<TextId>& extra"),
    (r"", r"unsigned long (\w+::)?(splashTextId|helpLibrariesTextId|filterTitleId)\(", r"TextId \1\2("),
    (r"", r"virtual void attachHelp\(unsigned long", "virtual void attachHelp(TextId"),
    (r"", r"void attachHelp\(unsigned long (\w+)\) override", r"void attachHelp(TextId \1) override"),
    (r"", r"unsigned long (splashId|missingText|levelHeading) =", r"TextId \1 ="),
    (r"", r"const unsigned long levelHeading", "const TextId levelHeading"),
    (r"", r"(static )?constexpr unsigned long (headings|protectionLabels|bookColumns)\[\]", r"\1constexpr TextId \2[]"),
    (r"", r"\bfor \(unsigned long id : c\.present\)", "for (TextId id : c.present)"),
    # The tests: what the scripted user interface was shown, and the tables of cases.
    (r"^tests/", r"std::vector<unsigned long>", "std::vector<TextId>"),
    (r"^tests/", r"std::map<unsigned long, std::string>", "std::map<TextId, std::string>"),
    (r"^tests/", r"\bunsigned long (textId|id|help|name);", r"TextId \1;"),
    (r"^tests/", r"void (setString|setDword|set)\(unsigned long (id|nameId)", r"void \1(TextId \2"),
    (r"^tests/", r"std::optional<std::string> get\(unsigned long nameId\)", "std::optional<std::string> get(TextId nameId)"),
    (r"^tests/", r"const unsigned long id = ErrorTextId", "const TextId id = ErrorTextId"),
    (r"^tests/", r"unsigned long help = 0;", "TextId help = TextId::None;"),
    (r"^tests/", r"for \(unsigned long id : \{((?:1\d{4}ul, )*1\d{4}ul)\}\)", lambda m: "for (TextId id : {" + m.group(1).replace("ul", "") + "})"),
    (r"^tests/", r"std::string text\(unsigned long id, const std::string& s1", "std::string text(TextId id, const std::string& s1"),
    (r"^tests/changes/CommandProcessorTest\.cpp$", r'(\{"\w+", "[^"\n]*", "[^"\n]*", "[^"\n]*", -?\d+, )0\b', r"\1TextId::None"),
    (r"^tests/common/ErrorCodesTest\.cpp$", r"(SCOPED_TRACE|contains)\(m\.id\)", r"\1(static_cast<unsigned long>(m.id))"),
    (r"^tests/ui/SearchWindowTest\.cpp$", r"std::to_string\(id\)", "std::to_string(static_cast<unsigned long>(id))"),
    # Runs of texts numbered in a row.
    (r"", r"\b(1\d{4}) \+ (?:unsigned\()?(\w+)\)?(?=\))", r"textAfter(\1, std::size_t(\2))"),
    # "No text" where a text id is tested for presence, or left out of a request.
    (r"", r"((?:showMessage|askLine)\(\{(?:[^{}\"]|\"(?:\\.|[^\"\\])*\")*), 0\}\)", r"\1, TextId::None})"),
    (r"", r"\.label (=|==) 0\b", r".label \1 TextId::None"),
    (r"", r"\b(request\.titleId|column\.headingId|c\.messageId) \?", r"\1 != TextId::None ?"),
    (r"", r"\{Column::icon, 0\}", "{Column::icon, TextId::None}"),
    # lxstool text N: any number the user gives.
    (r"tools/Commands\.cpp$", r"LoadStringA\(id\)", "ResourceTexts::program().text(id)"),
]

# Literals that share a number with a text but are none: (file pattern, regex
# whose match covers the literal).
KEEP = [
    (r"common/ErrorCodes\.h$", r"= \d+"),
    (r"common/ErrorCodes\.cpp$", r"\{\w+, (?=\d)"),  # the code column of the table (named, never a literal)
    (r"tests/common/ErrorCodesTest\.cpp$", r"\{\d+(?=, (\d|TextId::))"),  # error code, text id
    (r"tests/library/BookshelfRecordTest\.cpp$", r"depth = \d+"),
    (r"tests/changes/ChangeFileRunTest\.cpp$", r"\b10000 \+|growManuals\(\w+, \d+\)|from 10000 on"),
    (r"tests/release/", r".+"),
    (r"tests/platform/", r".+"),
    (r"src/platform/", r".+"),
    (r"src/release/", r".+"),
    (r"tests/app/ScramblerTest\.cpp$", r".+"),
    (r"ReleaseInstaller\.cpp$", r"result == \d+"),  # an error code
]

SEGMENT = re.compile(r'//[^\n]*|/\*.*?\*/|"(?:\\.|[^"\\\n])*"|\'(?:\\.|[^\'\\\n])*\'', re.S)
ALIAS = re.compile(r"^[ \t]*(?:inline )?(?:static )?constexpr unsigned long (\w+) = (1\d{4}|504|708);[^\n]*\n", re.M)
LITERAL = re.compile(r"(?<![\w.])(1\d{4}|504|708)(?:ul)?\b(?!\.)")


def code_spans(source):
    """(start, end) of the code between comments and literals."""
    spans, at = [], 0
    for m in SEGMENT.finditer(source):
        spans.append((at, m.start()))
        at = m.end()
    spans.append((at, len(source)))
    return spans


def in_code(source, fn):
    """Applies fn to the code parts of source only."""
    out, at = [], 0
    for m in SEGMENT.finditer(source):
        out.append(fn(source[at:m.start()]))
        out.append(m.group(0))
        at = m.end()
    out.append(fn(source[at:]))
    return "".join(out)


def name_of(number):
    return "TextId::" + NAMES[int(number)]


used = {i: 0 for i in range(len(TYPE_RULES))}
aliases = {}  # alias name -> TextId name, from headers (seen by every file)


def collect_header_aliases(files):
    for path, source in files.items():
        if path.endswith(".h"):
            for m in ALIAS.finditer(source):
                aliases[m.group(1)] = name_of(m.group(2))


def rewrite(rel, source):
    # 1. Types.
    for index, (where, pattern, replacement) in enumerate(TYPE_RULES):
        if re.search(where, rel):
            source, count = re.subn(pattern, replacement, source)
            used[index] += count
    # 2. Aliases of this file (and of the headers) become the text's name.
    local = {m.group(1): name_of(m.group(2)) for m in ALIAS.finditer(source)}
    source = ALIAS.sub("", source)
    known = {**aliases, **local}
    if known:
        alias = re.compile(r"(?<![\w.>:])(" + "|".join(map(re.escape, known)) + r")\b(?!\s*\()")
        source = in_code(source, lambda code: alias.sub(lambda m: known[m.group(1)], code))
    # 3. Literals.
    keep = [p for where, p in KEEP if re.search(where, rel)]

    def literals(code):
        kept = [m.span() for p in keep for m in re.finditer(p, code)]

        def one(m):
            if int(m.group(1)) not in NAMES or any(a <= m.start() < b for a, b in kept):
                return m.group(0)
            return name_of(m.group(1))

        return LITERAL.sub(one, code)

    source = in_code(source, literals)
    # 4. A file's own QString text(TextId) would be ambiguous with libraxis::text
    # (found through TextId): it becomes uiText.
    if re.search(r"^QString text\(TextId id\)", source, re.M):
        source = in_code(source, lambda code: re.sub(r"(?<![\w.>:])text\(", "uiText(", code))
    # 5. The look-up.
    own_text = re.search(r"(?:\bstd::string|\bQString|\bauto|\bstring|>)\s*[&*]?\s*(?:\w+::)?text\b|\btext\(\w+ id,", source)
    source = re.sub(r"\bLoadStringA\(", "libraxis::text(" if own_text else "text(", source)
    return source


def add_include(rel, source):
    """#include "common/TextId.h" after a file's own header, else before its first include."""
    include = '#include "common/TextId.h"\n'
    own = re.search(r'#include "[^"]*/' + re.escape(pathlib.Path(rel).stem) + r'\.h"\n', source)
    if own and rel.endswith(".cpp"):
        return source[:own.end()] + "\n" + include + source[own.end():]
    first = re.search(r"^#include ", source, re.M)
    if first:
        return source[:first.start()] + include + ("\n" if source[first.start() + 9] == "<" else "") + source[first.start():]
    pragma = re.search(r"#pragma once\n", source)
    at = pragma.end() if pragma else 0
    return source[:at] + include + source[at:]


def main():
    files = {}
    for folder in ("src", "tests"):
        for path in sorted((ROOT / folder).rglob("*")):
            if path.suffix in (".h", ".cpp"):
                files[str(path.relative_to(ROOT))] = path.read_text()
    collect_header_aliases(files)
    changed = 0
    for rel, source in files.items():
        if rel.startswith("src/common/ResourceTexts"):
            continue
        new = rewrite(rel, source)
        if re.search(r"\bTextId\b", new) and not re.search(r"\bTextId\b", source):
            if '#include "common/ResourceTexts.h"' not in new and '#include "common/TextId.h"' not in new:
                new = add_include(rel, new)
        if new != source:
            changed += 1
            print("rewrote", rel)
            if not CHECK:
                (ROOT / rel).write_text(new)
    # LoadStringA goes: text(TextId) is the one look-up.
    for rel in ("src/common/ResourceTexts.h", "src/common/ResourceTexts.cpp"):
        path = ROOT / rel
        source = path.read_text()
        new = re.sub(r"// The numbered text `id` of the program; empty when there is none\.\nstd::string LoadStringA\(unsigned long id\);\n\n", "", source)
        new = re.sub(r"std::string LoadStringA\(unsigned long id\)\n\{\n    return ResourceTexts::program\(\)\.text\(id\);\n\}\n\n", "", new)
        if new != source:
            print("rewrote", rel)
            if not CHECK:
                path.write_text(new)
    for index, count in used.items():
        if count == 0:
            print("rule matched nothing:", TYPE_RULES[index][1], file=sys.stderr)
    print(changed, "files")


if __name__ == "__main__":
    main()
