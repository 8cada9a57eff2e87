#include "library/CategoryRecord.h"

#include "library/EntryFields.h"

namespace libraxis {

// id, level (old code before settings version 7), name, then from version 6
// the description and the colour as three blank-separated numbers.
template <typename Visitor, typename Self>
void CategoryRecord::fields(Visitor& v, Self& self)
{
    v.number(self.id);
    v.security(self.securityLevel, INI_SECURITY_LEVELS);
    v.text(self.name);
    v.text(self.description, INI_CATEGORY_DESCRIPTION);
    v.colour(self.red, self.green, self.blue, INI_CATEGORY_DESCRIPTION);
}

bool CategoryRecord::read(TextScanner& in, unsigned version)
{
    FieldReader reader(in, version);
    fields(reader, *this);
    // The rest of the line, so that the next category line begins at a digit.
    in.ignore(10, endOfLine);
    return !in.failed();
}

void CategoryRecord::write(std::string& out) const
{
    FieldWriter writer(out);
    fields(writer, *this);
    out += endOfLine;
}

} // namespace libraxis
