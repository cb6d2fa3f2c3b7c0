#pragma once

#include "documents/core/FisDFeException.h"

#include <QString>
#include <gtest/gtest.h>

// The message of the EFisDFeException the call raises (a test failure when it raises none).
template <typename F> QString MensagemDe(F &&chamada)
{
    try {
        chamada();
    } catch (const EFisDFeException &e) {
        return e.Message();
    }
    ADD_FAILURE() << "nenhuma exceção";
    return QString();
}
