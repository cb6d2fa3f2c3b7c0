#include "documents/core/FisConversaoNFe.h"

#include <gtest/gtest.h>

// Registers what start-up registers for this library, once per test program.
namespace {
class DocumentosCoreEnv : public ::testing::Environment
{
public:
    void SetUp() override { RegistrarConversoresNFe(); }
};

[[maybe_unused]] ::testing::Environment *const env =
    ::testing::AddGlobalTestEnvironment(new DocumentosCoreEnv);
} // namespace
