#include <gtest/gtest.h>
TEST(FrmApoioTest, Vazio) {}
