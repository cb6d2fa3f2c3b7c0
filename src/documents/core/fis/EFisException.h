#pragma once

#include "platform/rtl/Exceptions.h"

// Base exception of the electronic-document components: raised by the table-style code
// conversions and, through its descendants, by the rest of the document chain.
ORV_DECLARE_EXCEPTION(EFisException, Exception)
