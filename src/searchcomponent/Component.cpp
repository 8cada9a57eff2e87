// The export the search command calls: the window of the main window (a
// QWidget) and the search context text. The window runs modal and is gone
// when the call returns, so the program may unload the component at once.
#include "search/SearchHost.h"
#include "searchcomponent/SearchWindow.h"

#include <QVariant>
#include <QWidget>

extern "C" __attribute__((visibility("default"))) void lxsearch_1(void* window, const char* context)
{
    using namespace libraxis;
    auto* parent = static_cast<QWidget*>(window);
    if (!parent || !context)
        return;
    auto* host = static_cast<SearchHost*>(parent->property(searchHostProperty).value<void*>());
    if (!host)
        return;
    SearchWindow search(parent, *host, context);
    search.exec();
}
