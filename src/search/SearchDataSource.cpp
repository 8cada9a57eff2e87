/*
 * Decides which database the search works on: the ODBC data source named after the program when an
 * odbc.ini file has a section of that name, else an SQLite file in the data directory. The choice
 * builds the name, goes through the candidate files in order and scans each for a matching section
 * heading. Nothing is kept between calls, and nothing here connects to the database or looks at
 * the settings inside a section.
 */
#include "search/SearchDataSource.h"

#include "common/Branding.h"
#include "text/CaseInsensitive.h"
#include "text/LineReader.h"
#include "platform/Environment.h"
#include "platform/FileSystem.h"
#include "platform/IniFile.h"

#include <vector>

namespace libraxis {

namespace {

// The files unixODBC reads data sources from: the user's first, then the system's.
std::vector<std::string> odbcIniFiles()
{
    std::vector<std::string> files;
    // ODBCINI replaces ~/.odbc.ini rather than adding to it. With neither ODBCINI nor HOME set,
    // the list holds the system's file alone.
    if (auto user = platform::environmentValue("ODBCINI"))
        files.push_back(*user);
    else if (auto home = platform::environmentValue("HOME"))
        files.push_back(*home + "/.odbc.ini");
    if (auto systemDir = platform::environmentValue("ODBCSYSINI"))
        files.push_back(*systemDir + "/odbc.ini");
    else
        files.push_back("/etc/odbc.ini");
    return files;
}

std::string trimmed(const std::string& text)
{
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos)
        return {};
    const auto last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

bool fileDefinesSection(const std::string& file, const std::string& name)
{
    std::string content;
    // A file that cannot be read counts as one without the section, so the caller goes on to the
    // next file.
    if (platform::readWholeFile(file, content, platform::IniFile::maxFileBytes) != 0)
        return false;
    LineReader lines(content);
    std::string_view line;
    while (lines.next(line)) {
        const std::string text = trimmed(std::string(line));
        // The length test comes first because front() and back() need a text that is not empty.
        if (text.size() >= 2 && text.front() == '[' && text.back() == ']' &&
            iequals(trimmed(text.substr(1, text.size() - 2)), name))
            return true;
    }
    return false;
}

} // namespace

std::string SearchDataSource::describe() const
{
    if (kind == Kind::Odbc)
        return "ODBC data source \"" + odbcName + "\"";
    return "search database file \"" + databaseFile + "\"";
}

std::string searchDataSourceName()
{
    return std::string(PROGRAMNAME()) + " Search";
}

bool odbcDataSourceDefined(const std::string& name)
{
    // "ODBC" and "ODBC Data Sources" are unixODBC's own sections, never data sources.
    if (iequals(name, "ODBC") || iequals(name, "ODBC Data Sources"))
        return false;
    for (const std::string& file : odbcIniFiles())
        if (fileDefinesSection(file, name))
            return true;
    return false;
}

SearchDataSource chooseSearchDataSource(const std::string& dataDirectory)
{
    const std::string name = searchDataSourceName();
    if (odbcDataSourceDefined(name))
        return SearchDataSource::odbc(name);
    std::string file = dataDirectory;
    // "/data" and "/data/" both give "/data/search.sqlite"; an empty directory gives the relative
    // name "search.sqlite".
    if (!file.empty() && file.back() != '/')
        file += '/';
    return SearchDataSource::embedded(file + "search.sqlite");
}

} // namespace libraxis
