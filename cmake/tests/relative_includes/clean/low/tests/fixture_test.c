#include "../../shared_fixture.h"
