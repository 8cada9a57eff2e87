#pragma once
// The four display colours of the IPF viewer, kept in its settings file
// "ipf.ini" in the program directory: section "ipfcolors", keys "HyperText",
// "MatchForeground", "WindowBackground" and "WindowText", each "red green
// blue". Everything else in the file stays as it was when they are written.

#include "port/InstallationPaths.h"
#include "port/UserInterface.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace libraxis {

inline constexpr std::string_view docColorsSection = "ipfcolors";
inline constexpr std::array<std::string_view, 4> docColorKeys{"HyperText", "MatchForeground", "WindowBackground",
                                                               "WindowText"};

// Nothing for a colour whose value does not hold three numbers; a missing key reads "0 0 0".
using DocumentColors = ColorChoices;

// "ipf.ini" in the program directory, as a native path.
std::string docColorsFileName(const InstallationPaths& paths);

// A value as the viewer stores it: three numbers, each kept within 0 to 255.
std::optional<RgbColor> parseColor(std::string_view value);
std::string formatColor(const RgbColor& color);

// Nothing when the file cannot be read.
std::optional<DocumentColors> readDocumentColors(const std::string& path);
// Writes the four keys, keeping the rest of the file; the error number, 0 on
// success (EIO, with nothing written, when the file cannot be read).
int writeDocumentColors(const std::string& path, const std::array<RgbColor, 4>& colors);

// The colours window: shown with the colours read (nothing: the toolkit's
// default swatch); the four colours on OK, nothing on Cancel.
class DocColorsWindow {
public:
    virtual ~DocColorsWindow() = default;
    virtual std::optional<std::array<RgbColor, 4>> edit(const DocumentColors& colors) = 0;
};

// The colours window of the user-interface port (editDocumentColors).
class PortDocColorsWindow final : public DocColorsWindow {
public:
    explicit PortDocColorsWindow(UserInterface& ui) : ui_(ui) {}
    std::optional<std::array<RgbColor, 4>> edit(const DocumentColors& colors) override
    {
        return ui_.editDocumentColors(colors);
    }

private:
    UserInterface& ui_;
};

// The document colours command: message 10103 when the file is missing; on OK
// the four colours are written. 1 when the colours were written.
int showDocColorsDlg(const InstallationPaths& paths, UserInterface& ui, DocColorsWindow& window);
inline int showDocColorsDlg(const InstallationPaths& paths, UserInterface& ui)
{
    PortDocColorsWindow window(ui);
    return showDocColorsDlg(paths, ui, window);
}

} // namespace libraxis
