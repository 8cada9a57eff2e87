/*
 * Lets the user edit the four viewer colours held in an ini file. showDocColorsDlg drives the
 * flow: readDocumentColors turns the stored values into colours through parseColor, the window
 * returns the edited set, and writeDocumentColors stores it through formatColor. Reading and
 * writing each load the file afresh, so no file state is held while the window is open.
 */
#include "viewing/DocumentColors.h"

#include "common/TextId.h"

#include "common/FileUtil.h"
#include "platform/IniFile.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>

namespace libraxis {

std::string docColorsFileName(const InstallationPaths& paths)
{
    return paths.nativePath(paths.getBinPath() + "ipf.ini");
}

std::optional<RgbColor> parseColor(std::string_view value)
{
    // The viewer's values are read into 32 characters at most.
    const std::string text(value.substr(0, 31));
    int red = 0, green = 0, blue = 0;
    // Fewer than three numbers give no colour; text after the third number is ignored.
    if (std::sscanf(text.c_str(), "%d %d %d", &red, &green, &blue) != 3)
        return std::nullopt;
    // Out-of-range numbers are pulled to the nearest limit, not refused: "300 -5 128" becomes 255,
    // 0, 128.
    auto component = [](int c) { return std::clamp(c, 0, 255); };
    return RgbColor{component(red), component(green), component(blue)};
}

std::string formatColor(const RgbColor& color)
{
    return std::to_string(color.red) + " " + std::to_string(color.green) + " " + std::to_string(color.blue);
}

std::optional<DocumentColors> readDocumentColors(const std::string& path)
{
    platform::IniFile file;
    if (!file.load(path))
        return std::nullopt;
    DocumentColors colors;
    for (std::size_t i = 0; i < docColorKeys.size(); ++i)
        colors[i] = parseColor(file.value(docColorsSection, docColorKeys[i]).value_or("0 0 0"));
    return colors;
}

int writeDocumentColors(const std::string& path, const std::array<RgbColor, 4>& colors)
{
    platform::IniFile file;
    // The rest of the file is the viewer's: what cannot be read is not written over.
    if (!file.load(path))
        return EIO;
    for (std::size_t i = 0; i < docColorKeys.size(); ++i)
        file.setValue(docColorsSection, docColorKeys[i], formatColor(colors[i]));
    return file.save(path);
}

int showDocColorsDlg(const InstallationPaths& paths, UserInterface& ui, DocColorsWindow& window)
{
    const std::string path = docColorsFileName(paths);
    // A missing file and one that fails to load both leave colors empty, so they share one message
    // and the window never opens.
    const auto colors = exists(path) ? readDocumentColors(path) : std::nullopt;
    if (!colors) {
        messageBox(ui, TextId::ColourSettingsFileMissing, MessageStyle::warning());
        return 0;
    }
    const auto edited = window.edit(*colors);
    if (!edited)
        return 0;
    if (writeDocumentColors(path, *edited) != 0) {
        messageBox(ui, "Unable to write file", MessageStyle::error());
        return 0;
    }
    return 1;
}

} // namespace libraxis
