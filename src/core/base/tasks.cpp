#include "core/base/tasks.h"
