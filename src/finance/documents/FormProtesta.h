#pragma once

#include "core/printing/RelatorioJasper.h"
#include "finance/documents/TelaProtesto.h"

#include <QPointer>

class TCriadorLookupGrid;
class TRadioGroup;

// "Protesto de Títulos" (classic item "finrecprotesto", tree key "formprotesta"; kind "CR"):
// the open receivable titles not protested, or protested in a period, marked; "&Protestar"
// writes the protest columns and the wallet typed in their rows (ProtestaTitulos), "&Estornar"
// clears the protest and keeps the wallet (EstornaProtestosTitulos); "Impr.Carta.Protesto"
// requests the letter "ov_carta_protesto" of the marked titles.
class TFormProtesta : public TTelaProtesto
{
    Q_OBJECT
public:
    explicit TFormProtesta(QWidget *parent = nullptr);
    ~TFormProtesta() override;

    QString TipoConta = QStringLiteral("CR");

    TToolButton *ImprCartaProtesto = nullptr;
    TRadioGroup *CBSituacao = nullptr;
    TGroupBox *GroupBoxPeriodoProtesto = nullptr;
    TDateTimePicker *DTPProt1 = nullptr, *DTPProt2 = nullptr;
    TCheckBox *CheckQDataProt = nullptr;
    TCriadorLookupGrid *LookupCarteira = nullptr;

    void FormCreate(QObject *sender) override;
    void FormShow(QObject *sender) override;

    void tbSelecionarClick(QObject *sender);
    void tbGravarClick(QObject *sender);
    void ImprCartaProtestoClick(QObject *sender);
    void CBSituacaoChange(QObject *sender);
    // "Protestado" chosen: the screen reverses protests.
    bool ModoEstorno() const;
    void Seleciona();
    // The request of the protest letter of the marked titles: "P_DOCCOD" = "0," and their codes
    // in grid order.
    TRelatorioVisualizador CartaProtesto();

private:
    void QueryDocdocprotestodtChange(TField &campo);
    void PreparaCampos();
    void Protesta();
    void Estorna();
};

extern QPointer<TFormProtesta> FormProtesta;
