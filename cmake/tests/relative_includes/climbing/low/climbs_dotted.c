#include "./../shared.h"
