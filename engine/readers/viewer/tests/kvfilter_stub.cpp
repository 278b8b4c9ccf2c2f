// A filter library of the viewer as the engine sees it: a file it can load.
extern "C" __attribute__((visibility("default"))) int kvFilterVersion() { return 1; }
