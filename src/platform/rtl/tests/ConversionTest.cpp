/*
 * Checks that plain decimal text converts to the integer it spells.
 */
#include "platform/rtl/SysUtils.h"

#include <gtest/gtest.h>

TEST(StrToInt, ParsesDecimal)
{
    EXPECT_EQ(StrToInt(QStringLiteral("42")), 42);
}
