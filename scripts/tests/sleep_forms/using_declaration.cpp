/*
 * A sleep called by its bare name, through a using-declaration.
 */
#include <chrono>
#include <thread>

using std::this_thread::sleep_for;

void WaitsThroughAUsingDeclaration() { sleep_for(std::chrono::seconds(2)); }
