#pragma once
// Where the search database lives. A team can point every desktop at one
// server through an ODBC data source named after the program ("<program>
// Search"); without one, each installation keeps an embedded SQLite file in
// its data directory, created on first use.

#include <string>

namespace libraxis {

struct SearchDataSource {
    enum class Kind { Embedded, Odbc };
    Kind kind = Kind::Embedded;
    std::string odbcName;     // the ODBC data source name (Kind::Odbc)
    std::string databaseFile; // the SQLite file (Kind::Embedded)

    static SearchDataSource embedded(std::string file) { return {Kind::Embedded, {}, std::move(file)}; }
    static SearchDataSource odbc(std::string name) { return {Kind::Odbc, std::move(name), {}}; }
    std::string describe() const;
};

// The ODBC data source name of the search database: the program name and " Search".
std::string searchDataSourceName();

// Whether the ODBC configuration (the user's and the system's odbc.ini, as
// unixODBC finds them through ODBCINI, ODBCSYSINI, ~/.odbc.ini and /etc) defines
// a data source of that name; compared without regard to case.
bool odbcDataSourceDefined(const std::string& name);

// The configured ODBC data source when there is one, else the embedded file
// "search.sqlite" in dataDirectory (a Linux path).
SearchDataSource chooseSearchDataSource(const std::string& dataDirectory);

} // namespace libraxis
