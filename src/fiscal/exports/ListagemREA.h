#pragma once

#include "fiscal/listings/ListagemCFOP.h"

#include <map>
#include <tuple>

// "REA - POR ITEM E CFOP": a company's exits of a period (debit) and its clients' returns
// (credit) summed by month of issue, CFOP and item (the item's text, so "10" comes before "9"):
// the items' total value and the ICMS at the item's TARE rate, the debit, credit and net totals;
// 122 wide, no margin. Only products with a stock row of the company; CFOPs 5201, 5202, 6201
// and 6202 left out, and so is an invoice whose party has no municipality row.
//
// Its own paging: at most 81 counted lines a page; a section header starts a new page when 76
// lines are already on it, a section total when 78 are; a new page repeats the page header and
// the current section's header.
class TListagemREA : public TListagemPeriodo
{
public:
    TListagemREA();

    // "Listar somente o total": the group lines left out, the totals kept.
    bool SomenteTotal = false;

    // "LF_REA_" + start "dd-mm-yyyy" + "ate" + end + ".txt".
    static QString NomeArquivoREA(const QDate &inicio, const QDate &fim);

    struct TValores
    {
        double Base = 0;
        double ICMS = 0;
    };
    // Year, month, CFOP, item.
    using TChave = std::tuple<int, int, int, QString>;
    using TGrupos = std::map<TChave, TValores>;

protected:
    QString NomeArquivo() const override;
    void LeDados() override;
    QStringList LinhasCabecalho() const override;
    void ImprimeCorpo() override;
    QStringList LinhasTotal() const override;
    void Libera() override;

private:
    enum class TSecao { Nenhuma, Debito, Credito };

    void LeGrupos(const char *sql, TGrupos &grupos);
    QStringList LinhasSecao() const;
    // The section's header, groups and total; the groups' amounts (rounded to cents) also go
    // to the net total with `sinal`.
    void ImprimeSecao(TSecao secao, const TGrupos &grupos, double sinal);
    static QString LinhaTotal(const QString &rotulo, const TValores &v);

    TGrupos debito_;
    TGrupos credito_;
    TValores liquido_;
    TSecao secao_ = TSecao::Nenhuma;
};
