// The output object as written: read back by the tool chain's reader and
// converted by palude, byte for byte where the format fixes every byte.
#include <gtest/gtest.h>

#include "OutputTestSupport.h"

TEST(OutputObjectPlaceholder, Builds) { SUCCEED(); }
