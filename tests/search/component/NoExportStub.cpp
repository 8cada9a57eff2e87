// A shared object without the search component's export.
extern "C" __attribute__((visibility("default"))) int somethingElse() { return 1; }
