/*
 * Builds the report for a file whose reading stopped early and computes the line number it names.
 */
#include "common/FileDamage.h"

#include "common/Macros.h"
#include "common/ResourceTexts.h"

#include <algorithm>

namespace libraxis {

namespace {


} // namespace

std::string damageMessage(TextId textId, const FileDamage& damage)
{
    std::string text = replaceProgramMacro(libraxis::text(textId));
    text = replace(text, "%s1", damage.path);
    text = replace(text, "%s2", std::to_string(damage.line));
    return replace(text, "%s3", libraxis::text(damage.what));
}

std::string damageMessage(const FileDamage& damage)
{
    return damageMessage(TextId::DamagedFileNotSaved, damage);
}

std::size_t lineNumberAt(std::string_view text, std::size_t position)
{
    const std::string_view before = text.substr(0, std::min(position, text.size()));
    return 1 + static_cast<std::size_t>(std::count(before.begin(), before.end(), '\n'));
}

} // namespace libraxis
