// The commands on categories: each one's line, description and effect. The
// categories are kept in the settings file.

#include "changes/commands/Category.h"

#include "changes/CommandFields.h"
#include "changes/CommandProcessor.h"
#include "changes/ProcessorSupport.h"

namespace libraxis {
namespace {

// Category lines before the colour version carry neither description nor
// colours: the description is then the category's name.
template <typename Visitor, typename Self>
void categoryAppearance(Visitor& v, Self& self)
{
    // These four fields share one version, and defaultAppearance relies on that: it fills in all
    // of them or none.
    v.text(self.description, LIF_CATEGORY_COLORS);
    v.integer(self.red, LIF_CATEGORY_COLORS);
    v.integer(self.green, LIF_CATEGORY_COLORS);
    v.integer(self.blue, LIF_CATEGORY_COLORS);
}

// Must run after the fields are read, since it copies categoryName. A version 3 line for "Tools"
// gets the description "Tools" and the colour 0, 0, 0; from version 4 on, the values on the line
// stand, even an empty description.
void defaultAppearance(CategoryLineFields& category, unsigned version)
{
    if (version >= LIF_CATEGORY_COLORS)
        return;
    category.description = category.categoryName;
    category.red = category.green = category.blue = 0;
}

// The end of every change to the categories.
CommandResult categoriesChanged(CommandProcessor& processor, const LIFCommands& cmd)
{
    // Called once the library holds the new state, so that whoever is notified finds the finished
    // list.
    processor.context().notifier.categoriesChanged();
    processor.settingsChanged();
    return succeeded(cmd.display());
}

} // namespace

// The name stands before the change fields here, unlike the bookshelf commands, which begin with
// levelShelfAndChange.
template <typename Visitor, typename Self>
void AddCategoryCmd::fields(Visitor& v, Self& self)
{
    v.keyword("Add Category ");
    v.text(self.categoryName);
    changeAndRequired(v, self);
    v.integer(self.categoryID);
    categoryAppearance(v, self);
    v.text(self.addBeforeEntryNumber); // a category ID, at every version
    v.security(self.securityLevel);
    v.text(self.reason);
    v.text(self.lastChangeID, LIF_LAST_CHANGE_ID);
    v.endOfLine();
}
int AddCategoryCmd::read(TextScanner& in, unsigned version)
{
    const int result = readCommandFields(*this, in, version);
    defaultAppearance(*this, version);
    return result;
}
int AddCategoryCmd::write(std::string& out) const { return writeCommandFields(*this, out); }
std::string AddCategoryCmd::display() const { return "Add Category " + categoryName + " " + reason; }

LIBRAXIS_LIF_EFFECT(AddCategoryCmd)
template <>
CommandResult CommandProcessor::apply(const AddCategoryCmd& cmd)
{
    // The ID alone identifies a category. Two categories may bear the same name, but a second one
    // with an ID in use is refused before anything is built.
    if (context_.library.findCategory(static_cast<unsigned>(cmd.categoryID)))
        return failed(quotedMessage("Category ", cmd.categoryName, " already exists"));
    auto category = std::make_unique<CategoryRecord>();
    category->id = static_cast<std::uint32_t>(cmd.categoryID);
    category->name = cmd.categoryName;
    category->securityLevel = cmd.securityLevel;
    category->description = cmd.description;
    category->red = static_cast<std::uint32_t>(cmd.red);
    category->green = static_cast<std::uint32_t>(cmd.green);
    category->blue = static_cast<std::uint32_t>(cmd.blue);
    // "3" looks up category 3 and passes it as the one to insert before. A null pointer is passed
    // when the text is no number, and also when no category has that ID, so an unknown position
    // does not fail the command.
    const int before = cmd.getAddBeforeEntryNumber();
    context_.library.addCategory(
        std::move(category), before >= 0 ? context_.library.findCategory(static_cast<unsigned>(before)) : nullptr);
    return categoriesChanged(*this, cmd);
}

// The layout of Add Category without the position field: a replaced category keeps its place.
template <typename Visitor, typename Self>
void ReplaceCategoryCmd::fields(Visitor& v, Self& self)
{
    v.keyword("Replace Category ");
    v.text(self.categoryName);
    changeAndRequired(v, self);
    v.integer(self.categoryID);
    categoryAppearance(v, self);
    v.security(self.securityLevel);
    v.text(self.reason);
    v.text(self.lastChangeID, LIF_LAST_CHANGE_ID);
    v.endOfLine();
}
int ReplaceCategoryCmd::read(TextScanner& in, unsigned version)
{
    const int result = readCommandFields(*this, in, version);
    // The effect copies description and colours unconditionally. Without this step a line older
    // than version 4 would replace the description with an empty one; with it, the description
    // becomes the name and the colours 0.
    defaultAppearance(*this, version);
    return result;
}
int ReplaceCategoryCmd::write(std::string& out) const { return writeCommandFields(*this, out); }
std::string ReplaceCategoryCmd::display() const { return "Replace Category " + categoryName + " " + reason; }

LIBRAXIS_LIF_EFFECT(ReplaceCategoryCmd)
template <>
CommandResult CommandProcessor::apply(const ReplaceCategoryCmd& cmd)
{
    // Looked up by ID, so the name on the line is a new value and may rename the category. The
    // record is changed in place and its ID stays as it is.
    CategoryRecord* category = context_.library.findCategory(static_cast<unsigned>(cmd.categoryID));
    if (!category)
        return failed(quotedMessage("Category ", cmd.categoryName, " not found"));
    category->name = cmd.categoryName;
    category->securityLevel = cmd.securityLevel;
    category->description = cmd.description;
    category->red = static_cast<std::uint32_t>(cmd.red);
    category->green = static_cast<std::uint32_t>(cmd.green);
    category->blue = static_cast<std::uint32_t>(cmd.blue);
    return categoriesChanged(*this, cmd);
}

// The line carries no category name, only the ID, which is why display() and the failure message
// cannot give a name.
template <typename Visitor, typename Self>
void DeleteCategoryCmd::fields(Visitor& v, Self& self)
{
    v.keyword("Delete Category ");
    changeAndRequired(v, self);
    v.integer(self.categoryID);
    v.text(self.reason);
    v.text(self.lastChangeID, LIF_LAST_CHANGE_ID);
    v.endOfLine();
}
LIBRAXIS_LIF_FIELD_IO(DeleteCategoryCmd)
std::string DeleteCategoryCmd::display() const
{
    return "Delete CategoryID " + std::to_string(categoryID) + " " + reason;
}

LIBRAXIS_LIF_EFFECT(DeleteCategoryCmd)
template <>
CommandResult CommandProcessor::apply(const DeleteCategoryCmd& cmd)
{
    CategoryRecord* category = context_.library.findCategory(static_cast<unsigned>(cmd.categoryID));
    if (!category)
        return failed("Category not found");
    // The pointer must not be used after this call; the result text comes from cmd alone.
    context_.library.deleteCategory(category);
    return categoriesChanged(*this, cmd);
}

} // namespace libraxis
