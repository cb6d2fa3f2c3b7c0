#pragma once

// Small routines shared by the desk order's item line, totals strip and instalments
// (FormPVItens.cpp, FormPVItensGravacao.cpp, FormPVTotais.cpp, FormPVGravacao.cpp) and the
// negotiated-instalment grid (GradeParcelasNegociadas.cpp).

#include "core/text/Texto.h"
#include "core/text/ValoresSQL.h"
#include "platform/db/TCommandBatch.h"
#include "platform/db/TDataSet.h"
#include "platform/rtl/MathUtils.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Edit.h"

#include <functional>

namespace LinhasPV {

// The number an edit shows ("1.234,50" → 1234.5).
inline double Valor(const TCustomEdit *e)
{
    return ExtraiValor(e->Text());
}

// The whole number an edit holds; 0 for anything else.
inline int Inteiro(const TCustomEdit *e)
{
    return StrToIntDef(e->Text().trimmed(), 0);
}

inline QString F(const char *mascara, double v)
{
    return FormatFloat(QString::fromLatin1(mascara), v);
}

// Values as their columns store them: money of the order and line totals (numeric(15,2)), unit
// prices and taxes of a line (numeric(15,4)). The row then holds what the database holds, which
// the next write of the row checks.
inline void DefineMoeda(TField &campo, double valor)
{
    campo.SetAsFloat(SimpleRoundTo(valor, -2));
}

inline void DefinePreco(TField &campo, double valor)
{
    campo.SetAsFloat(SimpleRoundTo(valor, -4));
}

// The ST of a line (f_retornar_st) for the company, the price book and the product, on the
// line's quantity and sale price: the statement and its parameters.
inline const QString SQLSTLinha = QStringLiteral(
    "select frrstvlst from f_retornar_st(:0, :1, :2, cast(:3 as numeric), cast(:4 as numeric))");

inline Variant ParametrosSTLinha(int empresa, int livro, int produto, double qtde, double venda)
{
    return VarArrayOf(
        {empresa, livro, produto, FormataValorSQL(qtde * venda), FormataValorSQL(qtde)});
}

// A value a batch read; NULL and a missing row read as 0 or ''.
inline Variant Lido(const TCommandBatch &leitura, int indice, int coluna = 0)
{
    const Variant v = leitura.Value(indice, coluna);
    return v.IsNull() ? Variant() : v;
}

// Runs `acao` with the dataset's controls disabled and goes back to the row the cursor was on.
inline void MantendoPosicao(TDataSet &d, const std::function<void()> &acao)
{
    const TBookmark marca = d.Bookmark();
    d.DisableControls();
    try {
        acao();
        if (d.BookmarkValid(marca))
            d.GotoBookmark(marca);
    } catch (...) {
        d.EnableControls();
        throw;
    }
    d.EnableControls();
}

// Runs `acao` on every row of the dataset, controls disabled, and goes back to the row the
// cursor was on.
inline void ParaCadaLinha(TDataSet &d, const std::function<void()> &acao)
{
    if (!d.Active() || d.IsEmpty())
        return;
    MantendoPosicao(d, [&] {
        for (d.First(); !d.Eof(); d.Next())
            acao();
    });
}

// The rows of a dataset, read without moving its cursor (a row being inserted left out).
template <typename F> void LeCadaLinha(TDataSet &d, F f)
{
    if (!d.Active())
        return;
    const int inserindo = d.State() == dsInsert ? d.DisplayCurrentRow() : -1;
    for (int k = 0; k < d.DisplayRowCount(); ++k) {
        if (k == inserindo)
            continue;
        TDataSetRowScope linha(d, k);
        if (linha.Valid())
            f();
    }
}

// A field's number, NULL as 0.
inline double Numero(const TField &campo)
{
    return campo.IsNull() ? 0 : campo.AsFloat();
}

// Sets a flag for the life of the object, cleared also on an exception.
class TFlagAtiva
{
public:
    explicit TFlagAtiva(bool &flag) : flag_(flag) { flag_ = true; }
    ~TFlagAtiva() { flag_ = false; }
    TFlagAtiva(const TFlagAtiva &) = delete;
    TFlagAtiva &operator=(const TFlagAtiva &) = delete;

private:
    bool &flag_;
};

} // namespace LinhasPV
