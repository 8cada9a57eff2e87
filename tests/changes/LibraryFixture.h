#pragma once
// A small installation for the tests of the command processor: a settings
// file, two bookshelves with data files, a few books and their files.
//
//   Manuals (number 1, manuals.lbs)      containers 1 D $+HOME.\books\ (ends with a backslash),
//                                        2 A $+HOME.\books\pkg.lcp, 3 D $+HOME.\data\ (the same)
//     #1 group "Guides"
//        #2 book guide.inf  (container 1, file books/guide.inf)
//     #3 book ref.pdf       (container 2, in the archive)
//     #4 program tool       (container 1)
//     #5 group "Extras"
//     #6 book local.inf     (container 3, file data/local.inf)
//   Tools (number 2, tools.lbs)          container 1 D $+HOME.\books\ (the same), no entries

#include "app/Application.h"
#include "support/ScriptedUserInterface.h"
#include "changes/CommandProcessor.h"
#include "library/BookshelfRecord.h"
#include "library/DBRecord.h"
#include "library/LibraryEvents.h"
#include "support/TestSupport.h"

#include <memory>
#include <string>
#include <vector>

namespace libraxis::test {

// Records what the processor told the application's notifier: "added
// Manuals 7", "bookshelves", ...
class RecordingObserver final : public LibraryObserver {
public:
    void entryAdded(BookshelfRecord& shelf, DBRecord& entry) override { record("added", shelf, entry); }
    void entryChanged(BookshelfRecord& shelf, DBRecord& entry) override { record("changed", shelf, entry); }
    void entryRemoving(BookshelfRecord& shelf, DBRecord& entry) override { record("removing", shelf, entry); }
    void bookshelvesChanged() override { events.push_back("bookshelves"); }
    void categoriesChanged() override { events.push_back("categories"); }
    void libraryChanged() override { events.push_back("library"); }

    std::vector<std::string> events;

private:
    void record(const char* fact, const BookshelfRecord& shelf, const DBRecord& entry)
    {
        events.push_back(std::string(fact) + " " + shelf.systemName + " " + std::to_string(entry.entryNumber));
    }
};

class LibraryFixture {
public:
    LibraryFixture()
    {
        app.paths().setAppBasePath(dir.path());
        app.paths().setLocalBasePath(dir.path());
        makeDirectories(dir / "bin");
        makeDirectories(dir / "data");
        writeFile(dir / "books/guide.inf", "guide");
        writeFile(dir / "books/pkg.lcp", "archive");
        writeFile(dir / "data/local.inf", "local copy");

        auto* manuals = addShelf("Manuals", "manuals.lbs", 1);
        manuals->addContainer(std::unique_ptr<FileContainerRecord>(new DirectoryRecord(1, "$+HOME.\\books\\")));
        manuals->addContainer(std::unique_ptr<FileContainerRecord>(new ArchiveRecord(2, "$+HOME.\\books\\pkg.lcp")));
        manuals->addContainer(std::unique_ptr<FileContainerRecord>(new DirectoryRecord(3, "$+HOME.\\data\\")));
        auto* guides = addGroup(*manuals, 1, "Guides", nullptr);
        addBook(*manuals, 2, "guide.inf", "Guide", 1, guides);
        addBook(*manuals, 3, "ref.pdf", "Reference", 2, nullptr);
        auto* tool = new ProgramRecord(manuals);
        tool->entryNumber = 4;
        tool->fileName = "tool";
        tool->title = "Tool";
        tool->containerIndex = 1;
        tool->revision = "1.0";
        manuals->addRecord(std::unique_ptr<DBRecord>(tool));
        addGroup(*manuals, 5, "Extras", nullptr);
        addBook(*manuals, 6, "local.inf", "Local", 3, nullptr);
        manuals->highestEntryNumber = 6;

        auto* tools = addShelf("Tools", "tools.lbs", 2);
        tools->addContainer(std::unique_ptr<FileContainerRecord>(new DirectoryRecord(1, "$+HOME.\\books\\")));
        tools->highestEntryNumber = 0;

        for (BookshelfRecord& shelf : app.library().shelves()) {
            EXPECT_EQ(shelf.save(), NoError);
            shelf.unload(); // the processor loads what it needs
            shelf.setContainersChanged(false);
        }
        EXPECT_EQ(app.saveIniFile(), NoError);
        app.notifier().subscribe(observer);
    }

    // As the main window does: it shows the active bookshelf.
    void showInWindow(BookshelfRecord* shelf)
    {
        app.library().activeBookshelf = shelf;
        app.setWindowShowsActiveBookshelf(true);
    }

    std::string path(const std::string& relative) const { return dir / relative; }

    // The bookshelf as its data file on disk holds it now.
    std::unique_ptr<BookshelfRecord> onDisk(const std::string& dataFile) const
    {
        auto shelf = std::make_unique<BookshelfRecord>();
        EXPECT_EQ(shelf->loadFromText(readFile(dir / ("data/" + dataFile))), NoError);
        return shelf;
    }
    std::string settingsText() const { return readFile(dir / "bin/libraxis.ini"); }

    BookshelfRecord* shelf(const std::string& name) { return app.library().findBookshelf(name); }

    FakeMountTable mounts; // no volumes: every path is local
    TempDir dir;
    ScriptedUserInterface ui;
    Application app{ui};
    RecordingObserver observer;
    CommandProcessor processor{app.changeContext()};

private:
    BookshelfRecord* addShelf(const std::string& name, const std::string& file, unsigned number)
    {
        auto* shelf = new BookshelfRecord;
        shelf->systemName = name;
        shelf->description = name + " shelf";
        shelf->dataFileName = "$+HOME.\\data\\" + file;
        shelf->bookshelfNumber = number;
        shelf->loaded = 1;
        app.library().addBookshelf(std::unique_ptr<BookshelfRecord>(shelf));
        return shelf;
    }
    static GroupRecord* addGroup(BookshelfRecord& shelf, int number, const std::string& title, GroupRecord* parent)
    {
        auto* group = new GroupRecord(&shelf);
        group->entryNumber = number;
        group->title = title;
        group->parentGroup = parent;
        shelf.addRecord(std::unique_ptr<DBRecord>(group));
        return group;
    }
    static BookRecord* addBook(BookshelfRecord& shelf, int number, const std::string& file, const std::string& title,
                               int container, GroupRecord* parent)
    {
        auto* book = new BookRecord(&shelf);
        book->entryNumber = number;
        book->fileName = file;
        book->title = title;
        book->containerIndex = container;
        book->parentGroup = parent;
        shelf.addRecord(std::unique_ptr<DBRecord>(book));
        return book;
    }
};

} // namespace libraxis::test
