#pragma once

// The header rules the entry screens share (TFormNF, TFormNFProd, the import invoice): the three
// dates of the header row, the freight type guarded by the freight documents, and a header code
// that the items lock.

#include <QDateTime>
#include <QList>
#include <QString>

class QWidget;
class TDataSet;
class TDBEdit;
class TField;

namespace entrada {

// A date typed in a data-aware editor: null when empty or not a date.
QDateTime DataCampo(const TField &campo);
// The exit date (nfdtsai) takes the emission date when empty.
void PreencheDataSaida(TDataSet &nf);
// The emission date (nfdtemi) of a typed header: after the entry moment (nfcadhorario) it is
// refused with "A data de emissão não pode ser posterior à data atual." (true); otherwise the
// exit date follows it when empty. An empty emission passes.
bool RecusaDataEmissao(TDataSet &nf);
// The exit date: before the emission "A data de saída não pode ser anterior à data de
// emissão."; after the entry moment "A data de saída não pode ser posterior à data atual."
// unless the operation (read again) is a fiscal entry ("EF"). True when refused (message
// shown); empty or invalid dates pass.
bool RecusaDataSaida(TDataSet &nf);
// The entry moment after the server's: "A data de lançamento não pode ser posterior à data
// atual." (true).
bool RecusaDataLancamento(TDataSet &nf);

// True when an other document of `despesas` has an operation of type "CF" (its position kept).
bool ExisteDespesaFrete(TDataSet *despesas);
// A change of the freight type from `anterior` to `novo` while the entry is edited: refused
// (true, the information shown) when the company criticises the freight type
// (conf_critica_tfrete 'S') and a freight document is among the entry's other documents.
bool RecusaMudancaTipoFrete(TDataSet *despesas, bool editando, const QString &novo,
                            const QString &anterior);

// A header code editor left with the code it had on entering (leading zeros aside): the
// descriptions memorised then are put back (or read again); true then.
bool CodigoInalterado(TDBEdit *edit, const QString &entrada, const QList<QWidget *> &descricoes);
// The descriptions of the code the editor had on entering back on screen: those memorised
// then, or read again by its lookup when nothing was memorised for it.
void RestauraDescricoes(TDBEdit *edit, const QString &entrada, const QList<QWidget *> &descricoes);
// A header code the items lock, left changed while `temItens`: `mensagem` (with `flags`), the
// code on entering back in `campo` and its descriptions; true then.
bool CodigoTravadoPorItens(bool temItens, TDBEdit *edit, TField &campo, const QString &entrada,
                           const QList<QWidget *> &descricoes, const QString &mensagem, int flags);

} // namespace entrada
