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

// How a new basket's main packaging is made where the screens differ: the basket register takes
// the defaults' multipliers as whole numbers, volume 1 and the packaging always available for
// sale; the proposal screens take the multipliers as they stand, the defaults' availability and
// their own volume.
struct TEmbalagemCesta
{
    double Volume = 0;
    bool MultiplicadoresInteiros = false;
    bool SempreDisponivel = false;
};

// The product columns a new basket takes from the defaults: (pro column, confcb column).
struct TColunaPadraoCesta
{
    const char *Produto;
    const char *Padrao;
};
extern const TColunaPadraoCesta ColunasPadraoProdutoCesta[9];

// The rows a new basket product (already in pro) needs to be stocked, sold and bought, from the
// company's defaults, inside the caller's transaction on dbvux(): its stock row in the company,
// its main packaging (uve_uvecod_seq, type "P", empty bar code, weights 0, not for entry) and
// its supplier row (type "P", multiplier 1, the product's code as the supplier's code). The one
// writer of these rows for both the basket register and the proposals.
void CriaRegistrosProdutoCesta(const TConfiguracaoCesta &conf, int empresa, int produto,
                               const TEmbalagemCesta &embalagem);

// Registers a new basket product from the company's defaults, inside the caller's transaction
// on dbvux(): the product (seq_pro; the description, user's party and server time, weights 0)
// and its rows (CriaRegistrosProdutoCesta). Raises the configuration's message when the company
// has none. Returns the new product code.
int CriaProdutoCesta(const TConfiguracaoCesta &conf, int empresa, const QString &descricao,
                     const TEmbalagemCesta &embalagem);
