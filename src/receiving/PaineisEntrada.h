#pragma once

// The panels of plain editors the goods-receipt screens share: the other document typed on
// "Despesas" (checked, written into the screen's other-documents dataset, shown back) and the
// values of a typed instalment.

#include <QDateTime>
#include <QList>
#include <QString>

class TEdit;
class TQuery;

namespace entrada {

// A typed date, completed ("5" → the 5th of this month …): invalid when it is not a date.
QDateTime DataDigitada(const QString &texto);

// The editors of the other-document panel. The observation is optional (a screen without it
// writes no nfodobs); `Descricoes` are the lookup descriptions emptied with the panel.
struct TEditoresOutroDocumento
{
    TEdit *Operacao = nullptr, *Fornecedor = nullptr, *Numero = nullptr, *Serie = nullptr,
          *Emissao = nullptr, *Saida = nullptr, *BaseICMS = nullptr, *ValorICMS = nullptr,
          *Cobranca = nullptr, *CobrancaDes = nullptr, *Valor = nullptr, *Vencimento = nullptr,
          *Observacao = nullptr;
    QList<TEdit *> Descricoes;

    // The typed document may be written: every key and the collection type filled, the dates
    // valid and in order, the total above 0 and the ICMS not above its base. Empty amounts
    // become "0", the dates are completed. `lancamento` takes the server's date and time.
    bool Valida(QDateTime &lancamento) const;
    // The editors into the current row of `q` (in insert or edit) and its post. A code or amount
    // that is not a number raises "Valor inválido: " + the editor's caption; the row is then
    // cancelled and the error passed on.
    void Grava(TQuery *q, const QDateTime &lancamento) const;
    // The current row of `q` into the editors (issuer onwards; the operation stays).
    void Carrega(TQuery *q) const;
    void Limpa() const;
    // The typed issuer, number and series, a text that is not a number read as 0.
    int FornecedorDigitado() const;
    int NumeroDigitado() const;
    // "Despesa já lançada no Sistema." when the typed document is stored with any entry of the
    // company (a read for the early message: nfod_documento_key is the guarantee).
    bool JaLancado(int empresa) const;
    // Positions `q` on the row of the typed issuer, number and series.
    bool Localiza(TQuery *q) const;
};

// The panel of a screen that names its editors as both entry screens do: Edit3 (operation),
// Edit4 (issuer), Edit5, Edit6, MKDEmi, MKDSaid, Edit7, Edit8, EditTCODCod, EditTCODDes, Edit9,
// MKVencDesp, EditNFODObs when the screen has it, the descriptions EditOpNFDes2 and EditForDes2.
template <class Tela> TEditoresOutroDocumento EditoresOutroDocumentoDa(const Tela &tela)
{
    TEditoresOutroDocumento e;
    e.Operacao = tela.Edit3;
    e.Fornecedor = tela.Edit4;
    e.Numero = tela.Edit5;
    e.Serie = tela.Edit6;
    e.Emissao = tela.MKDEmi;
    e.Saida = tela.MKDSaid;
    e.BaseICMS = tela.Edit7;
    e.ValorICMS = tela.Edit8;
    e.Cobranca = tela.EditTCODCod;
    e.CobrancaDes = tela.EditTCODDes;
    e.Valor = tela.Edit9;
    e.Vencimento = tela.MKVencDesp;
    if constexpr (requires { tela.EditNFODObs; })
        e.Observacao = tela.EditNFODObs;
    e.Descricoes = {tela.EditOpNFDes2, tela.EditForDes2};
    return e;
}

// The values of a typed instalment: collection type filled ("Informe o Tipo de Cobrança."),
// an empty value written "0", the due date completed and valid, a due date before the server's
// date confirmed (unless `confirmado` is given and already set; a Yes sets it), the value
// above 0 ("O valor deve ser maior que zero."). Each refusal focuses its editor.
bool ValidaValoresParcela(TEdit *cobranca, TEdit *valor, TEdit *vencimento,
                          bool *confirmado = nullptr);

} // namespace entrada
