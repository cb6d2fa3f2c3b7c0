#include <gtest/gtest.h>
TEST(VendaProvisorio, Nada) {}
