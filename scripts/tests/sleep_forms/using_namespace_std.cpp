/*
 * A sleep named without std::, which the using-directive makes possible.
 */
#include <chrono>
#include <thread>

using namespace std;

void WaitsUnderUsingNamespaceStd() { this_thread::sleep_for(chrono::seconds(2)); }
