#include "utility/database.h"

#include <gtest/gtest.h>
