#include <../shared.h>
