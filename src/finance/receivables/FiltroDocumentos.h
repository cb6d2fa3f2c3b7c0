#pragma once

#include "finance/receivables/MontagemBaixa.h"

#include <QString>
#include <QStringList>

#include <functional>

class QGridLayout;
class QObject;
class QWidget;
class TCheckBox;
class TComboBox;
class TDateTimePicker;
class TEdit;
class TFiltroSelecao;
class TGroupBox;
class TSpeedButton;

// The filter box "Filtro" of the screens that select open documents or instalments (the
// renegotiation twins, the approval of payables): the period and its kind ("Dt. Lançamento" /
// "Dt. Vencimento", "Qualquer Data"), the collection type, the value, the invoice, the partner
// with its trade name, the document and own numbers, the observation, the order and
// "Crescente". A screen derives from it beside its form, so the controls are its members under
// their component names; it lays its own code box at row 3, column 0 and may use row 4,
// column 2 (MontaFiltroDocumentos asks for them in their place, so Enter walks the box in
// order).
class TFiltroDocumentos
{
public:
    TGroupBox *gbFiltro = nullptr;
    TComboBox *ComboData = nullptr;
    TDateTimePicker *DTPVenc1 = nullptr;
    TDateTimePicker *DTPVenc2 = nullptr;
    TCheckBox *CheckQData = nullptr;
    TEdit *EditTCCod = nullptr, *EditTCDes = nullptr;
    TSpeedButton *bbTC = nullptr;
    TEdit *EditValorAb = nullptr;
    TEdit *EditNF = nullptr;
    TEdit *EditDoc = nullptr;
    TEdit *Editnn = nullptr;
    TEdit *EditDev = nullptr, *EditDevDes = nullptr, *EditDevFan = nullptr;
    TSpeedButton *bbDev = nullptr;
    TEdit *EditObs = nullptr;
    TComboBox *CBOrdem = nullptr;
    TCheckBox *CBCresc = nullptr;

    // The columns of the screen's statement the filters read; the orders follow CBOrdem's items
    // ("D.Vencimento", "Parceiro", "Valor", "N.Fiscal", "Doc/Cheque").
    struct TColunas
    {
        QString Lancamento;
        QString Vencimento;
        QString Parceiro;
        QString Cobranca;
        QString Documento;
        QString NotaFiscal;
        QString NossoNumero;
        QString Valor;
        QString Observacao; // compared in upper case
        QStringList Ordens;
    };

protected:
    TFiltroDocumentos() = default;
    ~TFiltroDocumentos() = default;

    // The box, in `pai`; `proprios` lays the screen's own controls of row 3 and then of row 4.
    void MontaFiltroDocumentos(QWidget *pai,
                               const std::function<void(TLayoutFiltros &, int linha)> &proprios);
    // At creation: key filters and focus colours, the lookups of the collection type and the
    // partner.
    void PreparaFiltroDocumentos();
    // The statements of the collection type's and the partner's lookups (kind 1 by code, 2 the
    // listing); false for another box.
    bool SQLFiltroDocumentos(QObject *sender, int tipo, QString &sql) const;
    // The box's conditions, bound, into `filtro`.
    void AplicaFiltroDocumentos(TFiltroSelecao &filtro, const TColunas &colunas) const;
    // The filter of "Valor": by default the value typed equal to the column's.
    virtual void FiltroValor(TFiltroSelecao &filtro, const QString &coluna,
                             const QString &texto) const;
    // " order by " the chosen order, then `desempate`, each descending unless "Crescente".
    QString OrdemFiltroDocumentos(const TColunas &colunas, const QStringList &desempate) const;
};
