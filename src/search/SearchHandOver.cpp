#include "search/SearchHandOver.h"

#include "platform/ProgramLocation.h"

#include <QFileInfo>
#include <QLibrary>

#include <cstring>
#include <memory>
#include <vector>

namespace libraxis {

std::string searchContextText(const SearchContext& context)
{
    return std::to_string(static_cast<int>(context.mode)) + '\t' + std::to_string(context.accessType) + '\t' +
           context.systemName + '\t' + std::to_string(context.categoryId) + '\t' +
           (context.pdfSearchIndexes ? "1" : "0");
}

#ifndef LIBRAXIS_PLUGIN_DIRECTORY
#define LIBRAXIS_PLUGIN_DIRECTORY "../lib/libraxis"
#endif

std::string searchComponentPath(const std::string& programDirectory)
{
    std::string path = programDirectory;
    if (!path.empty() && path.back() != '/')
        path += '/';
    // Beside the program in its build tree; in the program's plug-in directory once installed.
    const std::string beside = path + "liblxsearch.so";
    const std::string installed = path + LIBRAXIS_PLUGIN_DIRECTORY "/liblxsearch.so";
    return QFileInfo::exists(QString::fromStdString(beside)) || !QFileInfo::exists(QString::fromStdString(installed))
               ? beside
               : installed;
}

bool runSearchComponent(const std::string& componentPath, void* window, const std::string& contextText)
{
    using SearchEntry = void (*)(void*, const char*);
    QLibrary component(QString::fromStdString(componentPath));
    if (!component.load())
        return false;
    auto entry = reinterpret_cast<SearchEntry>(component.resolve("lxsearch_1"));
    if (!entry) {
        component.unload();
        return false;
    }
    // The component may keep the text for its windows after the call: it gets
    // a buffer of its own that lives as long as the program.
    static std::vector<std::unique_ptr<char[]>> handedOver;
    handedOver.push_back(std::make_unique<char[]>(contextText.size() + 1));
    char* buffer = handedOver.back().get();
    std::memcpy(buffer, contextText.c_str(), contextText.size() + 1);
    entry(window, buffer);
    component.unload();
    return true;
}

bool search(const SearchContext& context, void* window)
{
    return runSearchComponent(searchComponentPath(platform::programDirectory()), window, searchContextText(context));
}

} // namespace libraxis
