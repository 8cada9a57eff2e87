#pragma once
// The ids of the window's commands: menu items, pop-up menu items, the tool
// bar's bookshelf buttons and the commands start-up posts to the window.
// Ids are kept as the program has always numbered them, because the numbered
// texts, the help and posted commands refer to them.

namespace libraxis {

enum class CommandId : unsigned long {
    // Commands without a window of their own: an information message.
    notAvailable1 = 28674,
    about = 31001,
    showServiceDocuments = 31002,
    showCustomerDocuments = 31003,
    iconView = 31004,
    detailsView = 31005,
    deleteEntry = 31006,
    changeEntry = 31007,
    addEntry = 31008,
    open = 31009,
    exit = 31010,
    sortNone = 31011,
    sortByFileName = 31012,
    sortByType = 31013,
    sortByDirectory = 31014,
    sortByTitle = 31015,
    sortByCategory = 31016,
    sortByDescription = 31017,
    sortByDocumentNumber = 31018,
    changeServicePassword = 31019,
    changeMaintPassword = 31020,
    showAllDocuments = 31021,
    keysHelp = 31022,
    generalHelp = 31023,
    changeBookshelf = 31024,
    nameView = 31025,
    changeAdminPassword = 31026,
    recoverBook = 31027,
    recoverBookshelf = 31028,
    addBook = 31029,
    addBookshelf = 31030,
    deleteBook = 31032,
    deleteBookshelf = 31033,
    copyBook = 31034,
    copyBookshelf = 31035,
    addGroup = 31036,
    preferences = 31038,
    documentColours = 31039,
    addProgram = 31041,
    hideWelcome = 31042,
    showWelcome = 31043,
    exportComments = 31045,
    openFavorite = 31047,
    findBook = 31049,
    maintain = 31050,
    addFavorite = 31052,
    editFavorites = 31053,
    bookIndex = 31054,
    maintainList = 31055,
    viewNotes = 31056,
    releaseNotes = 31057,
    updateLog = 31058,
    toggleToolBar = 31060,
    installedReleases = 31061,
    showDistributorDocuments = 31062,
    showInternalDocuments = 31063,
    installRelease = 31064,
    installPackage = 31065,
    settings = 31066,
    editComment = 31067,
    findBookAgain = 31068,
    search = 31069,
    changeDistributorPassword = 31071,
    changeInternalPassword = 31073,
    orderPrintedDocuments = 31074,
    directories = 31075,
    packageUpdate = 31079,
    getUpdates = 31080,
    addExtractSingle = 31081,
    addExtractGroup = 31082,
    // Builds the full-text index of the library's documents.
    indexDocuments = 31300,
    // Puts the shown bookshelf back as it was before the last edit of the session.
    undoEdit = 31097,
    deleteFavorite = 32000,
    // The first and last bookshelf button of the tool bar.
    firstBookshelf = 33024,
    lastBookshelf = 33055,
    notAvailable2 = 33152,
    notAvailable3 = 33153,
    // The items of the tree's pop-up menu carry ids of their own.
    popUpOpen = 38110,
    popUpChangeBookshelf = 38111,
    popUpFindBook = 38112,
    popUpEditComment = 38113,
    popUpViewNotes = 38114,
    // The window system's Close.
    systemClose = 61536,
};

constexpr unsigned long commandNumber(CommandId id) { return static_cast<unsigned long>(id); }

constexpr bool isBookshelfCommand(unsigned long id)
{
    return id >= commandNumber(CommandId::firstBookshelf) && id <= commandNumber(CommandId::lastBookshelf);
}

} // namespace libraxis
