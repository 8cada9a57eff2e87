// A long random run of the hand edits of the shown bookshelf (add, change,
// delete for good, mark deleted, recover, move, undo), checked after every
// step against a model the test keeps: the bookshelf in memory and its data
// file read back must both equal the model, and Undo must put back the model
// as it was before the last edit.
//
// Like a window that refills itself after every edit, the run keeps no entry
// pointer from one step to the next: it finds entries by their numbers.
//
// Each seed is reproducible. LIBRAXIS_EDIT_SEED runs one seed of your choice,
// LIBRAXIS_EDIT_STEPS changes the number of steps of each seed.

#include "changes/EntryEditing.h"

#include "LibraryFixture.h"
#include "platform/NativePath.h"
#include "text/CaseInsensitive.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <sstream>

#include <unistd.h>

namespace libraxis::test {
namespace {

// Saves without flushing them to the disk: thousands of saves stay fast, and
// the data file reads back the same.
class UnflushedFileSystem final : public platform::SystemFileSystem {
public:
    UnflushedFileSystem() { platform::setFileSystem(this); }
    ~UnflushedFileSystem() override { platform::setFileSystem(nullptr); }
    int copyFile(const std::string& source, const std::string& destination) override
    {
        return real_.copyFile(source, destination);
    }
    int makeDirectory(const std::string& path) override { return real_.makeDirectory(path); }
    int setReadOnly(const std::string& path, bool readOnly) override { return real_.setReadOnly(path, readOnly); }
    int writeFileAtomically(const std::string& path, std::string_view bytes) override
    {
        const std::string partial = path + ".part";
        {
            std::ofstream out(partial, std::ios::binary | std::ios::trunc);
            out.write(bytes.data(), std::streamsize(bytes.size()));
            if (!out.flush())
                return 5;
        }
        return std::rename(partial.c_str(), path.c_str()) == 0 ? 0 : 5;
    }
    int writeFileWithPermissions(const std::string& path, std::string_view bytes, unsigned permissions) override
    {
        return real_.writeFileWithPermissions(path, bytes, permissions);
    }

private:
    platform::SystemFileSystem real_;
};

// The run saves the data file thousands of times: its temporary directory goes
// to the memory file system where there is one, so that the disk does not set
// the pace.
class TemporaryFilesInMemory {
protected:
    TemporaryFilesInMemory() : directory_("TMPDIR", memoryDirectory()) {}

private:
    static std::optional<std::string> memoryDirectory()
    {
        if (::access("/dev/shm", W_OK | X_OK) == 0)
            return "/dev/shm";
        if (const char* current = std::getenv("TMPDIR"))
            return current;
        return std::nullopt;
    }
    ScopedEnv directory_;
};

enum class Kind { book, program, group };

const char* kindName(Kind kind)
{
    return kind == Kind::book ? "book" : kind == Kind::program ? "program" : "group";
}

// What the test knows of an entry.
struct ModelEntry {
    Kind kind = Kind::book;
    std::string title;
    std::string fileName;  // books and programs
    int parent = -1;       // the entry number of its group, -1 at the top
    bool deleted = false;
    std::string directory; // books and programs: the native directory or archive
    bool operator==(const ModelEntry&) const = default;
};

struct Model {
    std::map<int, ModelEntry> entries;
    int highest = 0; // the number the bookshelf last handed out
};

std::string describe(int number, const ModelEntry& e)
{
    std::ostringstream out;
    out << "#" << number << " " << kindName(e.kind) << " '" << e.title << "'";
    if (e.kind != Kind::group)
        out << " " << e.directory << "/" << e.fileName;
    out << " in " << e.parent << (e.deleted ? " deleted" : "");
    return out.str();
}

std::string lowerCase(std::string text)
{
    for (char& c : text)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// A native directory as the test compares it: lexically normal, no trailing separator.
std::string normalDirectory(const std::string& native)
{
    std::string text = std::filesystem::path(native).lexically_normal().string();
    while (text.size() > 1 && text.back() == '/')
        text.pop_back();
    return text;
}

unsigned stepsPerSeed()
{
    if (const char* text = std::getenv("LIBRAXIS_EDIT_STEPS"))
        return unsigned(std::strtoul(text, nullptr, 10));
    return 3000;
}

class EntryEditingSequence : public ::testing::TestWithParam<unsigned>,
                             private TemporaryFilesInMemory,
                             public LibraryFixture {
protected:
    EntryEditingSequence()
    {
        manuals = shelf("Manuals");
        showInWindow(manuals);
        EXPECT_EQ(manuals->load(), NoError);
        const std::string books = normalDirectory(dir / "books");
        const std::string data = normalDirectory(dir / "data");
        archives.insert(books + "/pkg.lcp");
        model.entries = {
            {1, {Kind::group, "Guides", "", -1, false, ""}},
            {2, {Kind::book, "Guide", "guide.inf", 1, false, books}},
            {3, {Kind::book, "Reference", "ref.pdf", -1, false, books + "/pkg.lcp"}},
            {4, {Kind::program, "Tool", "tool", -1, false, books}},
            {5, {Kind::group, "Extras", "", -1, false, ""}},
            {6, {Kind::book, "Local", "local.inf", -1, false, data}},
        };
        model.highest = 6;
        files = {fileKey(model.entries[2]), fileKey(model.entries[6])};
    }

    // Runs the steps; false (with the failure reported) at the first difference.
    bool run(unsigned seed, unsigned steps);

    UnflushedFileSystem fileSystem;
    BookshelfRecord* manuals = nullptr;
    EditHistory history;
    EntryEditor editor{processor, history};

private:
    // ---- random choices
    unsigned below(unsigned n) { return n == 0 ? 0 : unsigned(rng() % n); }
    bool chance(unsigned percent) { return below(100) < percent; }
    std::string newTitle() { return "Title " + std::to_string(++titleCount); }
    std::string randomFileName()
    {
        const std::string name = "f" + std::to_string(below(8)) + ".pdf";
        if (!chance(10))
            return name;
        std::string upper = name;
        for (char& c : upper)
            c = char(std::toupper(static_cast<unsigned char>(c)));
        return upper;
    }
    int pickEntry()
    {
        if (model.entries.empty())
            return -1;
        auto at = model.entries.begin();
        std::advance(at, below(unsigned(model.entries.size())));
        return at->first;
    }

    // ---- the model
    bool isWithin(int group, int ancestor) const;
    bool holdsSibling(Kind kind, const std::string& fileName, int parent, int except) const;
    std::set<int> groupsOffered(int except) const;
    std::set<std::string> titlesOf(const std::function<bool(const ModelEntry&)>& shown, int parent) const;
    int numberOfTitle(const std::string& title) const;
    std::string fileOf(const ModelEntry& e) const { return e.directory + "/" + e.fileName; }
    // File names are matched without regard to case, as the library does: the key of an entry's file.
    std::string fileKey(const ModelEntry& e) const { return lowerCase(fileOf(e)); }
    bool isArchive(const std::string& directory) const { return archives.count(directory) != 0; }
    std::string directoryOf(int containerIndex) const;
    // Adds a group as addGroupToBookshelf does: a group of that title already
    // there is changed and moved instead. Its number.
    int modelAddGroup(const std::string& title, int parent);
    void removeSubtree(int number);

    // ---- the steps
    void addContained(Kind kind);
    void addGroup();
    void changeEntry();
    void deleteForGood();
    void markOrRecover(bool recover);
    void move(bool throughWindow);
    void undo();
    // One press of the move: the result copyABook must give, the model changed.
    int predictMove(int number, const std::vector<std::optional<std::string>>& answers, std::size_t& nextAnswer);

    // ---- the checks
    std::string differences(const BookshelfRecord& shelf, bool inMemory) const;
    std::string check() const;
    void fail(const std::string& what)
    {
        if (problem.empty())
            problem = what;
    }
    DBRecord* entry(int number) const { return number < 0 ? nullptr : manuals->findRecord(number); }
    void expectResult(const char* what, int result, int expected)
    {
        if (result != expected)
            fail(std::string(what) + " returned " + std::to_string(result) + ", the model expects " +
                 std::to_string(expected));
    }
    std::size_t questionsShown(std::size_t from) const
    {
        std::size_t count = 0;
        for (std::size_t i = from; i < ui.messages.size(); ++i)
            count += ui.messages[i].style.buttons == MessageButtons::YesNo ? 1 : 0;
        return count;
    }

    std::mt19937 rng;
    unsigned titleCount = 0;
    Model model;
    std::optional<Model> undoModel; // what Undo puts back
    std::set<std::string> files;    // the book and program files that exist (fileKey)
    std::set<std::string> archives;
    std::string problem;
    std::string step;
    mutable std::map<std::string, std::string> nativeDirectories; // stored path → normal native directory
};

// ---- the model ------------------------------------------------------------------

bool EntryEditingSequence::isWithin(int group, int ancestor) const
{
    for (int up = group, hops = 0; up >= 0 && hops <= int(model.entries.size()); ++hops) {
        if (up == ancestor)
            return true;
        const auto found = model.entries.find(up);
        up = found == model.entries.end() ? -1 : found->second.parent;
    }
    return false;
}

bool EntryEditingSequence::holdsSibling(Kind kind, const std::string& fileName, int parent, int except) const
{
    for (const auto& [number, e] : model.entries)
        if (number != except && e.kind == kind && e.parent == parent && iequals(e.fileName, fileName))
            return true;
    return false;
}

std::set<int> EntryEditingSequence::groupsOffered(int except) const
{
    std::set<int> groups;
    for (const auto& [number, e] : model.entries)
        if (e.kind == Kind::group && !e.deleted && (except < 0 || !isWithin(number, except)))
            groups.insert(number);
    return groups;
}

std::set<std::string> EntryEditingSequence::titlesOf(const std::function<bool(const ModelEntry&)>& shown,
                                                     int parent) const
{
    std::set<std::string> titles;
    for (const auto& [number, e] : model.entries)
        if (e.parent == parent && shown(e))
            titles.insert(e.title);
    return titles;
}

int EntryEditingSequence::numberOfTitle(const std::string& title) const
{
    for (const auto& [number, e] : model.entries)
        if (e.title == title)
            return number;
    return -1;
}

std::string EntryEditingSequence::directoryOf(int containerIndex) const
{
    const FileContainerRecord* container = app.library().getContainer(manuals, containerIndex);
    if (!container)
        return "(no container)";
    // Looked up on the disk once per stored path: every check asks for every entry's.
    auto [at, fresh] = nativeDirectories.try_emplace(container->containerPath());
    if (fresh)
        at->second = normalDirectory(app.paths().nativePath(container->containerPath()));
    return at->second;
}

int EntryEditingSequence::modelAddGroup(const std::string& title, int parent)
{
    for (auto& [number, e] : model.entries)
        if (e.kind == Kind::group && iequals(e.title, title)) {
            e.title = title;
            if (parent < 0 || !isWithin(parent, number))
                e.parent = parent;
            return number;
        }
    const int number = ++model.highest;
    model.entries[number] = {Kind::group, title, "", parent, false, ""};
    return number;
}

void EntryEditingSequence::removeSubtree(int number)
{
    std::vector<int> doomed;
    for (const auto& [each, e] : model.entries)
        if (isWithin(each, number))
            doomed.push_back(each);
    for (int each : doomed)
        model.entries.erase(each);
}

// ---- the steps ----------------------------------------------------------------------

void EntryEditingSequence::addContained(Kind kind)
{
    const bool cancel = chance(4);
    std::optional<EntryFormValues> chosen;
    Model before;
    ui.entryScripts.push_back([&](const EntryFormRequest& request) -> std::optional<EntryFormValues> {
        std::set<int> offered;
        for (const ChoiceRow& row : request.groups)
            offered.insert(row.handle);
        if (offered != groupsOffered(-1))
            fail("the window offers other groups than the model's");
        if (cancel)
            return std::nullopt;
        EntryFormValues values = request.values;
        values.fileName = randomFileName();
        values.title = newTitle();
        values.description = "About " + values.title;
        values.category = "2";
        if (kind == Kind::program)
            values.parameters = "--fast";
        if (!request.directories.empty() && !chance(3))
            values.directory = request.directories[below(unsigned(request.directories.size()))].handle;
        const std::vector<int> groups(offered.begin(), offered.end());
        values.group = groups.empty() || chance(30) ? -1 : groups[below(unsigned(groups.size()))];
        if (chance(2)) { // a new directory of the bookshelf
            const std::string name = "extra" + std::to_string(below(3));
            makeDirectories(dir / name);
            ui.containerAnswers.push_back(ContainerPathAnswer{true, "$+HOME.\\" + name});
            if (const std::optional<ChoiceRow> row = request.newDirectory())
                values.directory = row->handle;
            else
                fail("the new directory was refused");
        }
        if (chance(2)) { // a file chosen with Browse
            const std::string folder = dir / ("browsed" + std::to_string(below(2)));
            makeDirectories(folder);
            ui.openFileAnswers.push_back(folder + "/" + values.fileName);
            if (const std::optional<BrowsedFile> file = request.browse(values.directory)) {
                values.fileName = file->fileName;
                values.directory = file->directory.handle;
            } else {
                fail("browsing was refused");
            }
        }
        if (chance(4)) { // a new group, made in the group window the book window opens
            const bool reuse = !groups.empty() && chance(25);
            const std::string title =
                reuse ? std::string(model.entries[groups[below(unsigned(groups.size()))]].title) : newTitle();
            ui.entryScripts.push_back([title](const EntryFormRequest& groupRequest) -> std::optional<EntryFormValues> {
                EntryFormValues group = groupRequest.values;
                group.title = title;
                group.description = "A group";
                return group;
            });
            const Model beforeGroup = model;
            const int expected = modelAddGroup(title, values.group);
            undoModel = beforeGroup;
            const std::optional<ChoiceRow> row = request.newGroup(values.group);
            if (!row || row->handle != expected)
                fail("the new group is not the model's #" + std::to_string(expected));
            else
                values.group = row->handle;
        }
        before = model;
        chosen = values;
        return values;
    });
    const int result = kind == Kind::book ? editor.addItemCmd() : editor.addProgramCmd();
    if (!chosen) {
        expectResult("a cancelled add", result, 0);
        return;
    }
    step += " '" + chosen->fileName + "' in " + std::to_string(chosen->group);
    if (chosen->directory < 0) {
        expectResult("an add without a directory", result, 0);
        return;
    }
    const std::string directory = directoryOf(chosen->directory);
    if (holdsSibling(kind, chosen->fileName, chosen->group, -1)) {
        expectResult("an add of a duplicate", result, 0);
        return;
    }
    expectResult("an add", result, 1);
    model.entries[++model.highest] = {kind, chosen->title, chosen->fileName, chosen->group, false, directory};
    undoModel = before;
    if (!isArchive(directory) && chance(75)) {
        // Written as the library would find it: a name in another case is the same file.
        const ModelEntry& added = model.entries[model.highest];
        writeFile(platform::resolveCaseInsensitive(fileOf(added)), "content");
        files.insert(fileKey(added));
    }
}

void EntryEditingSequence::addGroup()
{
    const bool cancel = chance(4);
    std::optional<EntryFormValues> chosen;
    ui.entryScripts.push_back([&](const EntryFormRequest& request) -> std::optional<EntryFormValues> {
        std::set<int> offered;
        for (const ChoiceRow& row : request.groups)
            offered.insert(row.handle);
        if (offered != groupsOffered(-1))
            fail("the group window offers other parents than the model's");
        if (cancel)
            return std::nullopt;
        EntryFormValues values = request.values;
        const std::vector<int> groups(offered.begin(), offered.end());
        if (!groups.empty() && chance(15)) { // the title of a group there: that group changes
            values.title = model.entries[groups[below(unsigned(groups.size()))]].title;
            if (chance(50))
                for (char& c : values.title)
                    c = char(std::toupper(static_cast<unsigned char>(c)));
        } else {
            values.title = newTitle();
        }
        values.description = "A group";
        values.group = groups.empty() || chance(40) ? -1 : groups[below(unsigned(groups.size()))];
        chosen = values;
        return values;
    });
    const Model before = model;
    const int result = editor.addGroupCmd();
    if (!chosen) {
        expectResult("a cancelled group add", result, 0);
        return;
    }
    step += " '" + chosen->title + "' in " + std::to_string(chosen->group);
    expectResult("a group add", result, 1);
    modelAddGroup(chosen->title, chosen->group);
    undoModel = before;
}

void EntryEditingSequence::changeEntry()
{
    const int number = pickEntry();
    if (number < 0)
        return;
    const ModelEntry current = model.entries.at(number);
    step += " " + describe(number, current);
    const bool cancel = chance(4);
    std::optional<EntryFormValues> chosen;
    ui.entryScripts.push_back([&](const EntryFormRequest& request) -> std::optional<EntryFormValues> {
        std::set<int> offered;
        for (const ChoiceRow& row : request.groups)
            offered.insert(row.handle);
        if (offered != groupsOffered(current.kind == Kind::group ? number : -1))
            fail("the change window offers other groups than the model's");
        if (request.values.title != current.title || request.values.group != current.parent)
            fail("the change window is not filled from the entry");
        if (cancel)
            return std::nullopt;
        EntryFormValues values = request.values;
        values.title = newTitle();
        const std::vector<int> groups(offered.begin(), offered.end());
        if (chance(40))
            values.group = groups.empty() || chance(25) ? -1 : groups[below(unsigned(groups.size()))];
        else if (chance(8)) // a group the window did not offer: below itself, say
            values.group = pickEntry();
        if (current.kind != Kind::group) {
            if (chance(15))
                values.fileName = randomFileName();
            if (chance(15) && !request.directories.empty())
                values.directory = request.directories[below(unsigned(request.directories.size()))].handle;
        }
        chosen = values;
        return values;
    });
    const Model before = model;
    const int result = editor.modifyItemCmd(entry(number));
    if (!chosen) {
        expectResult("a cancelled change", result, 0);
        return;
    }
    int parent = -1;
    if (const auto found = model.entries.find(chosen->group);
        found != model.entries.end() && found->second.kind == Kind::group)
        parent = chosen->group;
    step += " to '" + chosen->fileName + "' in " + std::to_string(parent);
    if (current.kind == Kind::group && parent >= 0 && isWithin(parent, number)) {
        expectResult("a change of a group below itself", result, 0);
        return;
    }
    if (current.kind != Kind::group && holdsSibling(current.kind, chosen->fileName, parent, number)) {
        expectResult("a change to a duplicate", result, 0);
        return;
    }
    expectResult("a change", result, 1);
    ModelEntry& changed = model.entries.at(number);
    changed.title = chosen->title;
    changed.parent = parent;
    if (current.kind != Kind::group) {
        changed.fileName = chosen->fileName;
        changed.directory = directoryOf(chosen->directory);
    }
    undoModel = before;
}

void EntryEditingSequence::deleteForGood()
{
    const int number = pickEntry();
    if (number < 0)
        return;
    step += " " + describe(number, model.entries.at(number));
    const bool isGroup = model.entries.at(number).kind == Kind::group;
    const bool confirmed = !isGroup || chance(85);
    if (isGroup)
        ui.messageAnswers.push_back(confirmed ? MessageResult::Yes : MessageResult::No);
    const Model before = model;
    const int result = editor.deleteItemCmd(entry(number));
    if (!confirmed) {
        expectResult("a delete the user declined", result, 0);
        return;
    }
    expectResult("a delete", result, 1);
    removeSubtree(number);
    undoModel = before;
}

void EntryEditingSequence::markOrRecover(bool recover)
{
    const auto offered = [recover](const ModelEntry& e) {
        return recover ? e.deleted : !e.deleted && e.kind == Kind::book;
    };
    const std::set<std::string> expectedRows = titlesOf(offered, -1);
    std::vector<std::size_t> presses;
    if (!expectedRows.empty())
        for (unsigned i = 0, n = 1 + below(3); i < n; ++i)
            presses.push_back(below(unsigned(expectedRows.size())));
    const bool removeFiles = chance(50);
    for (int i = 0; i < 8; ++i)
        ui.messageAnswers.push_back(removeFiles ? MessageResult::Yes : MessageResult::No);
    ui.bookSelectScripts.push_back(presses);
    const std::size_t messagesBefore = ui.messages.size();
    const Model before = model;
    const int result = recover ? editor.recoverBookCmd() : editor.deleteBookCmd();
    if (ui.bookSelectWindows.empty()) {
        fail("no book selection window");
        return;
    }
    const ScriptedUserInterface::BookSelectWindow& window = ui.bookSelectWindows.back();
    std::set<std::string> rows;
    for (const BookRow& row : window.request.rows)
        rows.insert(row.title);
    if (rows != expectedRows || window.request.rows.size() != expectedRows.size()) {
        fail("the book selection window offers other rows than the model's");
        return;
    }
    int done = 0;
    std::size_t questions = 0;
    bool fileRemoved = false;
    for (std::size_t i = 0; i < presses.size(); ++i) {
        const int number = numberOfTitle(window.request.rows[presses[i]].title);
        ModelEntry& e = model.entries.at(number);
        step += " " + describe(number, e);
        int expected = 0;
        if (recover && e.deleted && (isArchive(e.directory) || files.count(fileKey(e)))) {
            e.deleted = false;
            expected = 1;
        } else if (!recover && !e.deleted) {
            e.deleted = true;
            expected = 1;
            if (!isArchive(e.directory) && files.count(fileKey(e))) {
                ++questions;
                if (removeFiles) {
                    files.erase(fileKey(e));
                    fileRemoved = true;
                }
            }
        }
        if (i >= window.results.size() || window.results[i] != expected) {
            fail("press " + std::to_string(i) + " on " + describe(number, e) + " did not give " +
                 std::to_string(expected));
            return;
        }
        done += expected;
    }
    expectResult(recover ? "recover" : "mark deleted", result, done ? 1 : 0);
    if (questionsShown(messagesBefore) != questions)
        fail("asked " + std::to_string(questionsShown(messagesBefore)) + " times whether a file goes, expected " +
             std::to_string(questions));
    // Undo puts entries back, not files: a removed file ends what it can take back.
    if (fileRemoved)
        undoModel.reset();
    else if (done)
        undoModel = before;
}

int EntryEditingSequence::predictMove(int number, const std::vector<std::optional<std::string>>& answers,
                                      std::size_t& nextAnswer)
{
    ModelEntry& e = model.entries.at(number);
    if (e.kind != Kind::book || isArchive(e.directory) || !files.count(fileKey(e)))
        return 0;
    if (nextAnswer >= answers.size())
        return 0; // the window was cancelled
    const std::optional<std::string>& answer = answers[nextAnswer++];
    if (!answer)
        return 0;
    const std::string target = normalDirectory(*answer);
    if (target == e.directory)
        return 1; // already there
    files.erase(fileKey(e));
    e.directory = target;
    files.insert(fileKey(e));
    // Undo puts entries back, not files.
    undoModel.reset();
    return 1;
}

void EntryEditingSequence::move(bool throughWindow)
{
    const int selected = chance(15) ? -1 : pickEntry();
    const std::vector<std::optional<std::string>> targets = {
        dir / "data/", dir / "books/", dir / "moved0", dir / "moved1/", dir / "data", dir / "books/../data/",
        std::nullopt,
    };
    std::vector<std::optional<std::string>> answers;
    for (int i = 0; i < 3; ++i)
        answers.push_back(targets[below(unsigned(targets.size()))]);
    for (const auto& answer : answers)
        ui.copyBookAnswers.push_back(answer);
    const std::size_t windowsBefore = ui.copyBookRequests.size();
    std::size_t nextAnswer = 0;
    if (!throughWindow) {
        if (selected < 0)
            return;
        step += " " + describe(selected, model.entries.at(selected));
        const int result = editor.copyABook(entry(selected));
        expectResult("a move", result, predictMove(selected, answers, nextAnswer));
    } else {
        int group = -1;
        if (selected >= 0) {
            const ModelEntry& e = model.entries.at(selected);
            step += " around " + describe(selected, e);
            group = e.kind == Kind::group ? selected : e.parent;
        }
        const std::set<std::string> expectedRows =
            titlesOf([](const ModelEntry& e) { return !e.deleted && e.kind == Kind::book; }, group);
        std::vector<std::size_t> presses;
        if (!expectedRows.empty())
            for (unsigned i = 0, n = 1 + below(3); i < n; ++i)
                presses.push_back(below(unsigned(expectedRows.size())));
        ui.bookSelectScripts.push_back(presses);
        const int result = editor.copyBookCmd(entry(selected));
        const ScriptedUserInterface::BookSelectWindow& window = ui.bookSelectWindows.back();
        std::set<std::string> rows;
        for (const BookRow& row : window.request.rows)
            rows.insert(row.title);
        if (rows != expectedRows || window.request.rows.size() != expectedRows.size()) {
            fail("the copy window offers other rows than the model's");
            return;
        }
        int moved = 0;
        for (std::size_t i = 0; i < presses.size(); ++i) {
            const int number = numberOfTitle(window.request.rows[presses[i]].title);
            step += " " + describe(number, model.entries.at(number));
            const int expected = predictMove(number, answers, nextAnswer);
            if (i >= window.results.size() || window.results[i] != expected) {
                fail("press " + std::to_string(i) + " did not give " + std::to_string(expected));
                return;
            }
            moved += expected;
        }
        expectResult("the copy window", result, moved ? 1 : 0);
    }
    if (ui.copyBookRequests.size() - windowsBefore != nextAnswer)
        fail("the copy-book window opened " + std::to_string(ui.copyBookRequests.size() - windowsBefore) +
             " times, the model expects " + std::to_string(nextAnswer));
}

void EntryEditingSequence::undo()
{
    const int result = editor.undo();
    if (!undoModel) {
        expectResult("an undo with nothing to undo", result, 0);
        return;
    }
    expectResult("an undo", result, 1);
    model = *undoModel;
    model.highest = model.entries.empty() ? 0 : model.entries.rbegin()->first;
    undoModel.reset();
}

// ---- the checks ----------------------------------------------------------------------

std::string EntryEditingSequence::differences(const BookshelfRecord& shelf, bool inMemory) const
{
    std::ostringstream out;
    std::set<const DBRecord*> all;
    std::set<int> numbers;
    for (const DBRecord& e : shelf.allRecords()) {
        if (!all.insert(&e).second)
            return "an entry is twice in allRecords";
        if (!numbers.insert(e.entryNumber).second)
            return "entry number " + std::to_string(e.entryNumber) + " is given twice";
        if (shelf.findRecord(e.entryNumber) != &e)
            return "findRecord(" + std::to_string(e.entryNumber) + ") finds another entry";
    }
    // Every entry is in exactly one list of siblings: its group's members or the top level.
    std::map<const DBRecord*, int> listed;
    for (const DBRecord* e : shelf.records()) {
        ++listed[e];
        if (e->parentGroup)
            return "top-level entry #" + std::to_string(e->entryNumber) + " has a group";
    }
    for (const DBRecord& e : shelf.allRecords())
        if (e.isGroup())
            for (const DBRecord* member : static_cast<const GroupRecord*>(&e)->members()) {
                ++listed[member];
                if (member->parentGroup != &e)
                    return "member #" + std::to_string(member->entryNumber) + " names another group";
            }
    for (const auto& [e, count] : listed)
        if (!all.count(e))
            return "a list of siblings holds an entry allRecords does not own";
    for (const DBRecord& e : shelf.allRecords()) {
        if (listed[&e] != 1)
            return "entry #" + std::to_string(e.entryNumber) + " is in " + std::to_string(listed[&e]) +
                   " lists of siblings";
        if (inMemory && e.bookshelf != &shelf)
            return "entry #" + std::to_string(e.entryNumber) + " names another bookshelf";
        if (e.parentGroup && !all.count(e.parentGroup))
            return "entry #" + std::to_string(e.entryNumber) + " names a group the bookshelf does not own";
    }
    // The entries as the model knows them.
    std::map<int, ModelEntry> found;
    for (const DBRecord& e : shelf.allRecords()) {
        ModelEntry seen;
        if (e.isGroup())
            seen.kind = Kind::group;
        else if (e.recordType == DBRecord::program)
            seen.kind = Kind::program;
        else if (e.recordType == DBRecord::book)
            seen.kind = Kind::book;
        else
            return "entry #" + std::to_string(e.entryNumber) + " is of an unexpected kind";
        seen.title = e.title;
        seen.parent = e.parentGroup ? e.parentGroup->entryNumber : -1;
        seen.deleted = e.isDeleted();
        if (const ContainedFile* file = containedFile(&e)) {
            seen.fileName = e.fileName;
            seen.directory = directoryOf(file->containerIndex);
        }
        found[e.entryNumber] = seen;
    }
    for (const auto& [number, expected] : model.entries) {
        const auto at = found.find(number);
        if (at == found.end())
            return "missing " + describe(number, expected);
        if (!(at->second == expected))
            return "found " + describe(number, at->second) + ", the model has " + describe(number, expected);
    }
    for (const auto& [number, seen] : found)
        if (!model.entries.count(number))
            return "unexpected " + describe(number, seen);
    if (inMemory && shelf.highestEntryNumber != model.highest)
        return "the highest entry number is " + std::to_string(shelf.highestEntryNumber) + ", the model has " +
               std::to_string(model.highest);
    return out.str();
}

std::string EntryEditingSequence::check() const
{
    if (std::string memory = differences(*manuals, true); !memory.empty())
        return "in memory: " + memory;
    BookshelfRecord disk;
    if (disk.loadFromText(readFile(dir / "data/manuals.lbs")) != NoError)
        return "the data file cannot be read";
    if (std::string saved = differences(disk, false); !saved.empty())
        return "in the data file: " + saved;
    if (editor.canUndo() != undoModel.has_value())
        return std::string("canUndo is ") + (editor.canUndo() ? "true" : "false") + ", the model says otherwise";
    std::set<std::string> directories;
    for (const FileContainerRecord& container : manuals->containers())
        if (container.recordType == FileContainerRecord::directory &&
            !directories.insert(directoryOf(container.index)).second)
            return "two directory records name " + directoryOf(container.index);
    // The files, each directory listed once: names are matched without regard to case.
    std::map<std::string, std::set<std::string>> names;
    for (const auto& [number, e] : model.entries) {
        if (e.kind == Kind::group || isArchive(e.directory))
            continue;
        auto [listed, fresh] = names.try_emplace(e.directory);
        std::error_code error;
        if (fresh)
            for (const auto& file : std::filesystem::directory_iterator(e.directory, error))
                listed->second.insert(lowerCase(file.path().filename().string()));
        const bool there = listed->second.count(lowerCase(e.fileName)) != 0;
        if (there != (files.count(fileKey(e)) != 0))
            return "the file of " + describe(number, e) + (there ? " is there" : " is gone");
    }
    if (!ui.entryScripts.empty())
        return "an entry window the model expected was not opened";
    return {};
}

bool EntryEditingSequence::run(unsigned seed, unsigned steps)
{
    rng.seed(seed);
    std::deque<std::string> recent;
    for (unsigned i = 0; i < steps; ++i) {
        // The bookshelf stays small: more deletes once it grows.
        const bool large = model.entries.size() > 60;
        const unsigned weights[] = {
            large ? 4u : 12u, // add book
            large ? 2u : 5u,  // add program
            large ? 2u : 6u,  // add group
            12,               // change
            large ? 16u : 5u, // delete for good
            7,                // mark deleted
            7,                // recover
            4,                // move through the copy window
            2,                // move one book
            9,                // undo
        };
        unsigned total = 0;
        for (unsigned w : weights)
            total += w;
        unsigned pick = below(total), op = 0;
        while (pick >= weights[op])
            pick -= weights[op++];
        static const char* const names[] = {"add book",      "add program", "add group", "change",
                                            "delete",        "mark deleted", "recover",   "move (window)",
                                            "move one book", "undo"};
        step = names[op];
        switch (op) {
        case 0: addContained(Kind::book); break;
        case 1: addContained(Kind::program); break;
        case 2: addGroup(); break;
        case 3: changeEntry(); break;
        case 4: deleteForGood(); break;
        case 5: markOrRecover(false); break;
        case 6: markOrRecover(true); break;
        case 7: move(true); break;
        case 8: move(false); break;
        default: undo(); break;
        }
        if (problem.empty())
            problem = check();
        recent.push_back(std::to_string(i) + ": " + step);
        if (recent.size() > 8)
            recent.pop_front();
        if (!problem.empty()) {
            std::string trail;
            for (const std::string& line : recent)
                trail += "\n  " + line;
            ADD_FAILURE() << "seed " << seed << ", step " << i << " of " << steps << ": " << problem
                          << "\nthe last steps:" << trail
                          << "\n(LIBRAXIS_EDIT_SEED=" << seed << " repeats this run)";
            return false;
        }
        // What the windows were asked is not needed after the step.
        ui.messages.clear();
        ui.messageAnswers.clear();
        ui.entryForms.clear();
        ui.bookSelectWindows.clear();
        ui.bookSelectScripts.clear();
        ui.copyBookRequests.clear();
        ui.copyBookAnswers.clear();
        ui.containerAnswers.clear();
        ui.openFileAnswers.clear();
        ui.openFileRequests.clear();
        ui.bookshelfFiles.clear();
        observer.events.clear();
    }
    return true;
}

TEST_P(EntryEditingSequence, KeepsTheBookshelfEqualToTheModelThroughARandomRunOfEdits)
{
    const unsigned fixedSeeds[] = {20261218, 7, 4242};
    unsigned seed = fixedSeeds[GetParam()];
    if (const char* chosen = std::getenv("LIBRAXIS_EDIT_SEED")) {
        if (GetParam() != 0)
            GTEST_SKIP() << "one seed chosen";
        seed = unsigned(std::strtoul(chosen, nullptr, 10));
    }
    EXPECT_TRUE(run(seed, stepsPerSeed()));
}

INSTANTIATE_TEST_SUITE_P(EntryEditingSeeds, EntryEditingSequence, ::testing::Values(0u, 1u, 2u));

} // namespace
} // namespace libraxis::test
