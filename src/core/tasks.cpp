#include "core/tasks.h"
