/* A test may reach its neighbours' fixtures through "../". */
#include "../../shared.h"
#include "low/low.h"

int main(void) { return low(); }
