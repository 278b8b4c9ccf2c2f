/* Reached through a linked include root, whose ".." leads out of it. */
#include "../../../shared.h"
