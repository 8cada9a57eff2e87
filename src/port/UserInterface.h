#pragma once
// The user-interface port: every message box, question and dialog that code
// outside the windows needs goes through this interface. The Qt windows
// implement it for interactive runs; NonInteractiveUserInterface serves the
// unattended and package modes and lxstool; ScriptedUserInterface serves tests.
//
// Requests carry finished texts (macros replaced); every message box carries
// the standard title (messageBoxTitle()).

#include "common/TextId.h"
#include "common/ErrorCodes.h"
#include "common/ViewChoices.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace libraxis {

enum class MessageIcon { Information, Warning, Error, Question };
enum class MessageButtons { Ok, OkCancel, YesNo, YesNoCancel, RetryCancel };
enum class MessageResult { Ok, Cancel, Yes, No, Retry };

struct MessageStyle {
    MessageIcon icon = MessageIcon::Information;
    MessageButtons buttons = MessageButtons::Ok;
    // The answer a window preselects, and the one given when nobody can answer.
    MessageResult defaultAnswer = MessageResult::Ok;

    static MessageStyle information() { return {}; }
    static MessageStyle warning() { return {MessageIcon::Warning, MessageButtons::Ok, MessageResult::Ok}; }
    static MessageStyle error() { return {MessageIcon::Error, MessageButtons::Ok, MessageResult::Ok}; }
    // A yes/no question answered "no" when nobody can answer.
    static MessageStyle question(MessageResult safeDefault = MessageResult::No)
    {
        return {MessageIcon::Question, MessageButtons::YesNo, safeDefault};
    }
};

struct MessageRequest {
    std::string title;
    std::string text;
    MessageStyle style;
    TextId textId = TextId::None; // the numbered text shown, 0 for a literal text
};

// One-line entry: title and prompt, an optional preset entry.
struct LineRequest {
    std::string title;
    std::string prompt; // empty: the window's own prompt
    std::string entry;
    TextId titleId = TextId::None;
};

// A folder to put files in: title and prompt, and the folder the entry
// starts with. The windows add a button that opens the desktop's folder chooser.
struct LocationRequest {
    std::string title;
    std::string prompt;
    std::string entry;
};

// A list of rows to pick from, with an optional check box.
struct ListRequest {
    std::string title;
    std::vector<std::string> rows;
    std::string checkLabel; // empty: no check box
    std::vector<std::size_t> preselected; // rows selected when the window opens
    std::string prompt;                   // the line above the list; empty: none
};

struct ListAnswer {
    std::vector<std::size_t> selected; // row numbers
    bool checked = false;
};

// The about window: program and owner, the installed version and release, the mode.
struct AboutRequest {
    std::string title;
    std::string program;  // product name, copyright and owner; lines end with '\n'
    std::string version;  // version, a line break, release
    std::string mode;
};

// A question whose two buttons the opener names; the answer is 1 or 2.
struct TwoButtonRequest {
    std::string title;
    std::string message;
    std::string button1;
    std::string button2;
    int safeDefault = 2;
};

// Where a bookshelf's data file lies: texts for the window and a preset path.
struct BookshelfFileRequest {
    std::string title;
    std::string description;
    std::string message;
    std::string entry;
};

// The confirmation before a release is installed. With `previousOK` clear
// (the last installation did not end well) OK stays disabled until the user
// resets the status to "OK".
struct ReleaseLine {
    std::string releaseID;
    std::string name; // empty when no description names the release
    std::string date; // as the release description stores it
};

struct ReleaseConfirmationRequest {
    std::string currentName;   // empty when no current release is known
    std::string currentDate;
    std::string newName;
    std::string newDate;
    std::string status;
    bool previousOK = true;
    std::string releaseNotesPath; // native; empty when the medium has none
    ReleaseLine installed;     // the identity file's current release; empty ID when none
    std::vector<ReleaseLine> chain; // every release the installation applies, in order
    // Who signed the medium ("Signed by ..."), or that it is unsigned or not
    // correctly signed; empty when the installation does not check signatures.
    std::string signature;
};

// The summary after releases or packages were applied.
struct ProcessingSummary {
    std::string status;
    int commandCount = 0;
    int skippedCount = 0;
    int rejectedCount = 0;
    int failedCount = 0;
    // The update logs the details button shows, in the order they were
    // written: one per release of a release chain, one for a package.
    std::vector<std::string> updateLogPaths;
};

// Where packages come from and where they are unpacked; reset works as in
// the release confirmation.
struct PackageLocations {
    std::string packageDirectory;
    std::string workDirectory;
    std::string status;
};

// One row of the installed-releases window.
struct InstalledReleaseRow {
    std::string releaseID;
    std::string name; // "Unknown" when the installed description lacks the release
    std::string installDate;
};

// One favorite as the favorites windows show it: its name, the bookshelf's
// name, the book's title and the page (counted from 1; empty for none).
struct FavoriteRow {
    std::string name;
    std::string shelf;
    std::string book;
    std::string page;
    bool operator==(const FavoriteRow&) const = default;
};

// The three favorites windows. Open closes with the chosen row; Edit and
// Delete act on the selected row (button, Enter, double click) and stay open,
// showing the rows again after every action, until the user closes them.
enum class FavoritesAction { open, edit, remove };

struct FavoritesRequest {
    FavoritesAction action = FavoritesAction::open;
    std::string title;
    std::function<std::vector<FavoriteRow>()> rows;
    // Edit and Delete: what the button does with a row.
    std::function<void(std::size_t row)> act;
};

// A comment as its window shows and edits it: the four texts are shown
// only; the six answers (yes: true), their remarks and the comment are edited.
struct CommentFields {
    static constexpr std::size_t answerCount = 6;
    std::string title;
    std::string documentNumber;
    std::string revision;
    std::string fileName;
    std::array<bool, answerCount> answers{true, true, true, true, true, true};
    std::array<std::string, answerCount> remarks;
    std::string comment;
    bool operator==(const CommentFields&) const = default;
};

// A colour as red, green and blue, each 0 to 255.
struct RgbColor {
    int red = 0;
    int green = 0;
    int blue = 0;
    bool operator==(const RgbColor&) const = default;
};

// The document colours window: hypertext, search match, window background
// and window text; a colour without a value shows the toolkit's default.
using ColorChoices = std::array<std::optional<RgbColor>, 4>;

// A file to write: the window proposes a path the user may change.
struct SaveFileRequest {
    std::string title;
    std::string proposedPath; // native
    std::string filter;       // "Text files (*.txt)"; empty: every file
};

// A new bookshelf as the add-bookshelf window asks for it: its name and the
// name of its data file, both as entered.
struct NewBookshelf {
    std::string name;
    std::string dataFile;
};

// The initial view choices the preferences window edits: the label of an
// object (title 0, description 1, document number 2), the view, the security
// filter, the sort and whether the bookshelf tool bar is shown.
struct ViewPreferences {
    int label = 0;
    ViewType view = detailsView;
    AccessType filter = customerDocuments;
    CompareType sort = compareNone;
    bool toolBar = true;
    bool operator==(const ViewPreferences&) const = default;
};

struct PreferencesRequest {
    ViewPreferences values;
    bool offerFilter = false; // the modes from distributor up choose the filter too
};

// The three directories of an installation, as the directories window shows them.
struct DirectoryChoices {
    std::string cdDrive;
    std::string appBase;
    std::string localBase;
    bool operator==(const DirectoryChoices&) const = default;
};

// ---- the entry windows: books, programs and groups ----------------------

enum class EntryKind { book, program, group };

// A row of a choice box of the entry windows: its text and what it stands
// for (a container index, an entry number, a level or file-type value).
struct ChoiceRow {
    std::string text;
    int handle = -1;
    bool operator==(const ChoiceRow&) const = default;
};

// What the entry windows show and edit. The boxes name their row by its
// handle; -1 selects nothing.
struct EntryFormValues {
    std::string fileName;
    std::string title;
    std::string description;
    std::string documentNumber;
    std::string revision;
    std::string cdromLabel;
    std::string category; // a number, as typed
    std::string lastChangeID;
    std::string parameters; // programs
    int directory = -1;
    int group = -1; // a group's parent for the group window
    int link = -1;
    int securityLevel = 16; // the SecurityLevel value; ga preset
    int fileType = 0;
    bool compressed = false;
    int protection = 0; // 0, 1 or 2
    bool operator==(const EntryFormValues&) const = default;
};

// The fields a window refuses to close with while they are empty, in the
// order they are checked.
enum class EntryField { none, fileName, title, description, category };

struct MissingField {
    EntryField field = EntryField::none;
    TextId textId = TextId::None; // the message that asks for it
};

// The first required field left empty: file name (10226), title (10228),
// description (10229) and category number (10330) for books and programs;
// title and description for groups. `none` when all are there.
MissingField firstMissingField(EntryKind kind, const EntryFormValues& values);

// A file chosen with Browse: its name and the directory row to select
// (added to the box when it lacks it).
struct BrowsedFile {
    std::string fileName;
    ChoiceRow directory;
};

struct EntryFormRequest {
    EntryKind kind = EntryKind::book;
    bool adding = true;
    std::string title;
    unsigned long helpId = 0;
    std::vector<ChoiceRow> directories; // books and programs
    std::vector<ChoiceRow> groups;      // the group, or for a group its parent
    std::vector<ChoiceRow> links;       // books
    std::vector<ChoiceRow> securityLevels;
    std::vector<ChoiceRow> fileTypes;   // books
    EntryFormValues values;
    // The buttons of the book and program windows, given the row now chosen
    // in the directory or group box. Each returns the row to select (added to
    // its box when missing), nothing when the user cancelled or it failed
    // (the opener has said why).
    std::function<std::optional<BrowsedFile>(int directory)> browse;
    std::function<std::optional<ChoiceRow>()> newDirectory;
    std::function<std::optional<ChoiceRow>(int group)> newGroup;
};

// The new container window: an archive (preselected) or a directory, and its path.
struct ContainerPathAnswer {
    bool directory = false;
    std::string path;
};

// A file to open: the title of the desktop's file window and where it starts (native; empty: anywhere).
struct OpenFileRequest {
    std::string title;
    std::string startDirectory;
};

// ---- the book selection window ---------------------------------------------

// One entry as the book selection window shows it.
struct BookRow {
    std::string title;
    std::string description;
    std::string fileName;
    std::string fileType;
    std::string directory;
    std::string category;
    std::string documentNumber;
    bool isGroup = false;
};

// A list of entries with an action button (Delete, Recover, Copy) that acts
// on the selected rows and stays open until OK or Cancel. The window has its
// own view, sort and security-level filter (starting at customer documents).
struct BookSelectRequest {
    std::string title;
    std::string actionLabel; // "Delete", "Recover", "Copy"
    unsigned long helpId = 0;
    std::vector<BookRow> rows;
    bool multipleSelection = false;
    // A row the action succeeded on (1) leaves the list.
    bool removeAfterAction = false;
    // Whether a row passes the window's filter (1 customer, 2 service, 5 all),
    // and whether the opener still accepts it at all.
    std::function<bool(std::size_t row, AccessType filter)> passesFilter;
    // The action on one row: 1 when it was done, 0 when not.
    std::function<int(std::size_t row)> act;
};

// The copy-book window: the book ("Title (file name)"), the directory it is
// in, and the directories to offer; the directory chosen or typed in.
struct CopyBookRequest {
    std::string book;
    std::string source;
    std::vector<std::string> directories;
};

// The find-a-book window: the text and the options, kept by the main window
// for the run. `keywords` is kept with the others but takes no part in the match.
struct FindBookFields {
    std::string text;
    bool title = true;
    bool description = false;
    bool revision = false;
    bool pubNumber = false;
    bool keywords = false;
    bool caseSensitive = false;
    bool operator==(const FindBookFields&) const = default;
};

// The book list window (Book Index, Maintain List, Books Found): the rows as
// collected, sortable by any column; opening a row (Enter, double click)
// calls `open` and the window stays. Without `open` the rows open nothing.
struct BookListRequest {
    std::string title;
    std::vector<std::string> headings;
    std::vector<std::vector<std::string>> rows;
    std::string note; // a line under the list; empty for none
    std::function<void(std::size_t row)> open;
};

// A progress window; the opener closes it by destroying it.
class ProgressWindow {
public:
    virtual ~ProgressWindow() = default;
    virtual void setStatusLine(const std::string& text) = 0;
    virtual void setRange(unsigned short low, unsigned short high) = 0;
    virtual void setStep(unsigned short step) = 0;
    virtual void step() = 0;
    // Set when the user asked to stop; the opener tests it between its steps.
    virtual bool cancelled() const = 0;
    // Lets pending window events run, so that the Cancel button works during long loops.
    virtual void processEvents() {}
};

class UserInterface {
public:
    virtual ~UserInterface() = default;

    virtual MessageResult showMessage(const MessageRequest& request) = 0;
    // The entry, or nothing when the window was cancelled.
    virtual std::optional<std::string> askLine(const LineRequest& request) = 0;
    // The folder as entered or chosen; nothing when cancelled. Without a
    // window of its own, the one-line entry asks.
    virtual std::optional<std::string> askLocation(const LocationRequest& request)
    {
        return askLine({request.title, request.prompt, request.entry});
    }
    virtual std::optional<ListAnswer> chooseFromList(const ListRequest& request) = 0;
    virtual int askTwoButtons(const TwoButtonRequest& request) = 0;
    virtual std::unique_ptr<ProgressWindow> openProgress(const std::string& title) = 0;
    virtual std::optional<std::string> findBookshelfFile(const BookshelfFileRequest& request) = 0;

    // The password window; nothing when cancelled.
    virtual std::optional<std::string> askPassword() = 0;
    // The change-password window: the new password in clear text, asked twice
    // until both entries agree (text 10219 when they differ); nothing when cancelled.
    virtual std::optional<std::string> askNewPassword() = 0;
    // The lite-mode start-up window with its "do not show again" box preset;
    // the box's state when closed with OK, nothing when cancelled.
    virtual std::optional<bool> askLiteStartup(bool doNotShowAgain) = 0;

    // The installation windows. A user interface that cannot show them
    // answers as Cancel would, and shows no summary.
    // The status text when confirmed with OK; nothing when cancelled.
    virtual std::optional<std::string> confirmRelease(const ReleaseConfirmationRequest&) { return std::nullopt; }
    virtual void showProcessingSummary(const ProcessingSummary&) {}
    // The locations and status when confirmed with OK; nothing when cancelled.
    virtual std::optional<PackageLocations> askPackageLocations(const PackageLocations&, bool /*previousOK*/)
    {
        return std::nullopt;
    }
    // The installed releases, one row each, until the user closes the window.
    virtual void showInstalledReleases(const std::vector<InstalledReleaseRow>&) {}

    // The about window, until the user closes it.
    virtual void showAbout(const AboutRequest&) {}

    // The windows of the favorites, comments and document colours. A user
    // interface that cannot show them answers as Cancel would.
    // Open: the chosen row; nothing when closed without a choice. Edit and Delete: nothing.
    virtual std::optional<std::size_t> showFavorites(const FavoritesRequest&) { return std::nullopt; }
    // The edited comment on OK; nothing on Cancel.
    virtual std::optional<CommentFields> editComment(const CommentFields&) { return std::nullopt; }
    // The four colours on OK; nothing on Cancel.
    virtual std::optional<std::array<RgbColor, 4>> editDocumentColors(const ColorChoices&) { return std::nullopt; }
    // The path chosen (native); nothing when cancelled.
    virtual std::optional<std::string> askSaveFileName(const SaveFileRequest&) { return std::nullopt; }

    // The windows of bookshelf maintenance, preferences, settings and
    // directories. A user interface that cannot show them answers as Cancel would.
    // The name and data file entered, starting from `preset`; nothing when cancelled.
    virtual std::optional<NewBookshelf> askNewBookshelf(const NewBookshelf& /*preset*/) { return std::nullopt; }
    // The chosen preferences on OK; nothing on Cancel.
    virtual std::optional<ViewPreferences> editPreferences(const PreferencesRequest&) { return std::nullopt; }
    // The notes file extension on OK; nothing on Cancel.
    virtual std::optional<std::string> editSettings(const std::string& /*notesExtension*/) { return std::nullopt; }
    // The three directories on OK; nothing on Cancel.
    virtual std::optional<DirectoryChoices> editDirectories(const DirectoryChoices&) { return std::nullopt; }

    // The entry windows (book, program, group) for adding or changing: the
    // values on OK, nothing on Cancel. The window refuses OK while a required
    // field is empty (firstMissingField), with its message and the focus on it.
    virtual std::optional<EntryFormValues> editEntry(const EntryFormRequest&) { return std::nullopt; }
    // The new archive or directory window; nothing when cancelled.
    virtual std::optional<ContainerPathAnswer> askContainerPath() { return std::nullopt; }
    // The desktop's window to choose an existing file: its native path, nothing when cancelled.
    virtual std::optional<std::string> askOpenFileName(const OpenFileRequest&) { return std::nullopt; }
    // The book selection window, until the user closes it.
    virtual void selectBooks(const BookSelectRequest&) {}
    // The copy-book window: the target directory on OK (never empty); nothing on Cancel.
    virtual std::optional<std::string> askCopyBookTarget(const CopyBookRequest&) { return std::nullopt; }
    // Finding a book: the fields as confirmed with OK; nothing on Cancel.
    virtual std::optional<FindBookFields> askFindBook(const FindBookFields&) { return std::nullopt; }
    // The book list window, until the user closes it.
    virtual void showBookList(const BookListRequest&) {}
};

// The standard title of every message box: text 10265 with the program name.
std::string messageBoxTitle();

// Message boxes by literal text, numbered text or error code; the last form
// replaces the internal macros selected by `macroFlags` in the code's text.
MessageResult messageBox(UserInterface& ui, const std::string& text, MessageStyle style);
MessageResult messageBox(UserInterface& ui, TextId textId, MessageStyle style);
MessageResult messageBox(UserInterface& ui, ErrorCodes code, MessageStyle style);
MessageResult messageBox(UserInterface& ui, ErrorCodes code, unsigned macroFlags, MessageStyle style);

} // namespace libraxis
