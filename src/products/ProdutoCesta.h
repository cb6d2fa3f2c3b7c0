#pragma once

#include "platform/rtl/Variant.h"

#include <QString>

#include <memory>

class TQuery;

// A company's defaults for new basic-basket products (its confcb row): classification,
// packaging, application, supplier and the price row's percentages.
class TConfiguracaoCesta
{
public:
    explicit TConfiguracaoCesta(int empresa);
    ~TConfiguracaoCesta();

    bool Existe() const;
    // A column of the row (NULL when the company has none).
    Variant Valor(const char *coluna) const;
    // A numeric column (0 when NULL or without a row).
    double Numero(const char *coluna) const;
    // Raises Exception(MensagemSemConfiguracaoCesta) when the company has no row.
    void Exige() const;

    static const QString MensagemSemConfiguracaoCesta;

private:
    std::unique_ptr<TQuery> query_;
};

// Registers a new basket product from the company's defaults, inside the caller's transaction
// on dbvux(): the product (seq_pro; the description, user's party and server time, weights 0),
// its stock row in the company, its main packaging (uve_uvecod_seq, type "P", the given volume,
// weights 0) and its supplier row (the new code as the supplier's product code). Raises the
// configuration's message when the company has none. Returns the new product code.
int CriaProdutoCesta(const TConfiguracaoCesta &conf, int empresa, const QString &descricao,
                     double volume);
