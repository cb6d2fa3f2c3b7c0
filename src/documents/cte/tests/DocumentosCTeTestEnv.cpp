#include "documents/core/FisConversaoNFe.h"
#include "documents/cte/fiscteConversaoCTe.h"

#include <gtest/gtest.h>

// Registers what start-up registers for the document libraries, once per test program, in the
// program's order.
namespace {
class DocumentosCTeEnv : public ::testing::Environment
{
public:
    void SetUp() override
    {
        RegistrarConversoresNFe();
        RegistrarDocumentosCTe();
    }
};

[[maybe_unused]] ::testing::Environment *const env =
    ::testing::AddGlobalTestEnvironment(new DocumentosCTeEnv);
} // namespace
