# Writes common/TextId.h from resources/texts.txt: one enumerator per text,
# named by the file's name column and valued by its id.
#   cmake -DTEXTS=resources/texts.txt -DOUTPUT=.../common/TextId.h -P GenerateTextIds.cmake
# A text line without a name, a name that is not an UpperCamelCase identifier,
# and a name or id given twice stop the build: the code could not name that
# text, or two names would mean one text.
cmake_minimum_required(VERSION 3.21)
file(READ "${TEXTS}" content)
# Each text line: "id<TAB>Name<TAB>text". Only the id and the name are matched,
# so the texts (which may hold ';', CMake's list separator) never become list items.
string(REGEX MATCHALL "\n[0-9]+\t[^\t\n]*\t" named "\n${content}")
string(REGEX MATCHALL "\n[0-9]" lines "\n${content}")
list(LENGTH named namedCount)
list(LENGTH lines lineCount)
if(NOT namedCount EQUAL lineCount)
  message(FATAL_ERROR "${TEXTS}: ${lineCount} text lines but ${namedCount} with a name column (id<TAB>Name<TAB>text)")
endif()

set(body "")
set(seenNames "")
set(seenIds "")
foreach(entry IN LISTS named)
  string(REGEX MATCH "([0-9]+)\t([^\t\n]*)" _ "${entry}")
  set(id "${CMAKE_MATCH_1}")
  set(name "${CMAKE_MATCH_2}")
  if(NOT name MATCHES "^[A-Z][A-Za-z0-9]*$")
    message(FATAL_ERROR "${TEXTS}: text ${id} has the name '${name}', not an UpperCamelCase identifier")
  endif()
  if(name STREQUAL "None")
    message(FATAL_ERROR "${TEXTS}: text ${id} is named None, the name of no text")
  endif()
  if(name IN_LIST seenNames)
    message(FATAL_ERROR "${TEXTS}: the name ${name} is given twice")
  endif()
  if(id IN_LIST seenIds)
    message(FATAL_ERROR "${TEXTS}: the id ${id} is given twice")
  endif()
  list(APPEND seenNames "${name}")
  list(APPEND seenIds "${id}")
  string(APPEND body "    ${name} = ${id},\n")
endforeach()

set(header "#pragma once
// Generated from resources/texts.txt by cmake/GenerateTextIds.cmake; do not edit.
// The texts of the program by name: text(TextId::Name) looks one up.

#include <iosfwd>

namespace libraxis {

enum class TextId : unsigned long {
    None = 0, // no text (a message given as literal text)
${body}};

// Writes the id's number (\"text 10281\"), for test failures and logs.
std::ostream& operator<<(std::ostream& out, TextId id);

} // namespace libraxis
")
file(WRITE "${OUTPUT}.new" "${header}")
# Rewritten only when it changes, so a change of wording recompiles nothing.
file(COPY_FILE "${OUTPUT}.new" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.new")
