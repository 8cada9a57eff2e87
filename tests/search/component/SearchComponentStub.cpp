// A search component for the tests: records the window and the context text
// it was handed in the file that LIBRAXIS_TEST_SEARCH_RECORD names.
#include <cstdio>
#include <cstdlib>

extern "C" __attribute__((visibility("default"))) void lxsearch_1(void* window, const char* context)
{
    const char* record = std::getenv("LIBRAXIS_TEST_SEARCH_RECORD");
    if (!record)
        return;
    if (std::FILE* out = std::fopen(record, "w")) {
        std::fprintf(out, "%p\n%s", window, context);
        std::fclose(out);
    }
}
