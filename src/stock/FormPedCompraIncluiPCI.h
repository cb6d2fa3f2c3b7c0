#pragma once

#include "core/forms/FormBase.h"
#include "platform/ui/Colors.h"

#include <memory>
#include <vector>

class TBitBtn;
class TButton;
class TCheckBox;
class TEdit;
class TFormPedCompra;
class TPercValorEditsTotal;
class TPoliticaPreco;

// "Incluir Item no Pedido": one item of a purchase order typed with its quantity, purchase value
// and cost lines (each as a percentage, a value per unit and a value per supplier package), the
// purchase and accounting costs that follow, and the simulation of the product's prices at that
// cost. "&Incluir" writes the item into the order's cached items and moves the order's totals
// by the item's contribution. Made once by the purchase order screen.
class TFormPedCompraIncluiPCI : public TFormBase
{
    Q_OBJECT
public:
    explicit TFormPedCompraIncluiPCI(TFormPedCompra *pedido);
    ~TFormPedCompraIncluiPCI() override;

    // Product group (filled by the caller).
    TEdit *EditProcod = nullptr, *EditProDes = nullptr, *EditEmb = nullptr, *EditUveDes = nullptr,
          *EditFPECodProForn = nullptr, *EditAliq = nullptr, *EditCST = nullptr, *EditUN = nullptr,
          *EditPercRed = nullptr, *EditGTCod = nullptr, *EditGTDes = nullptr, *EditMult = nullptr,
          *EditNCM = nullptr, *EditUltData = nullptr, *EditUltQtde = nullptr,
          *EditUltValor = nullptr, *EditUltCusto = nullptr;
    // Quantities.
    TEdit *EditQtde = nullptr, *EditQtdeUnit = nullptr;
    // Cost lines: "%", "R$ (Fornec)", "R$ (Embal.)".
    TEdit *EditVlCompra = nullptr, *EditVlUnCompra = nullptr;
    TEdit *EditPercFrete = nullptr, *EditVlFrete = nullptr, *EditVlUnFrete = nullptr;
    TEdit *EditPercIPI = nullptr, *EditVlIPI = nullptr, *EditVlUnIPI = nullptr;
    TEdit *EditPercST = nullptr, *EditVlST = nullptr, *EditVlUnST = nullptr;
    TEdit *EditPercOutrasDesp = nullptr, *EditVlOutrasDesp = nullptr, *EditVlUnOutrasDesp = nullptr;
    TEdit *EditPercDespForn = nullptr, *EditVlDespForn = nullptr, *EditVlUnDespForn = nullptr;
    TEdit *EditPercDesc = nullptr, *EditVlDesc = nullptr, *EditVlUnDesc = nullptr;
    TEdit *EditTotCustoCompra = nullptr, *EditCustoCompra = nullptr;
    TEdit *EditPercCredICMS = nullptr, *EditVlCredICMS = nullptr, *EditVlUnCredICMS = nullptr;
    TEdit *EditPercCredPisCofins = nullptr, *EditVlCredPisCofins = nullptr,
          *EditVlUnCredPisCofins = nullptr;
    TEdit *EditTotCustoContabil = nullptr, *EditCustoContabil = nullptr;
    TCheckBox *cbAproveitaCred = nullptr;
    // "Simulação".
    TEdit *EditPMZ = nullptr, *EditPMZAtual = nullptr, *EditPMZDif = nullptr, *EditSTP = nullptr,
          *EditMarg = nullptr, *EditMargAtual = nullptr, *EditMargDif = nullptr,
          *EditMargIdeal = nullptr, *EditPreco = nullptr, *EditPrecoAtual = nullptr,
          *EditPrecoDif = nullptr, *EditPrecoIdeal = nullptr, *EditLPCod = nullptr,
          *EditLPDes = nullptr;
    // "Comparativo".
    TEdit *EditCompCustoCompra = nullptr, *EditCustoCompraAtual = nullptr,
          *EditCustoCompraDif = nullptr, *EditCompCustoContabil = nullptr,
          *EditCustoContabilAtual = nullptr, *EditCustoContabilDif = nullptr;
    // "Estoque".
    TEdit *EditEstFisico = nullptr, *EditEstDias = nullptr, *EditEstIdeal = nullptr,
          *EditEstSugestao = nullptr;
    TButton *bbIncluirItem = nullptr;
    TButton *bbCancelar = nullptr;

    // The eight cost lines: freight, IPI, ST, other expenses, supplier expenses, discount, ICMS
    // credit, PIS/COFINS credit.
    std::vector<TPercValorEditsTotal *> Linhas;

    void FormShow(QObject *sender) override;
    void FormKeyDown(QObject *sender, int &key, TShiftState shift) override;
    void bbIncluirItemClick(QObject *sender);
    void bbCancelarClick(QObject *sender);
    void EditVlUnCompraExit(QObject *sender);
    void EditVlCompraExit(QObject *sender);
    void EditQtdeUnitEnter(QObject *sender);
    void EditQtdeUnitExit(QObject *sender);
    void EditQtdeKeyUp(QObject *sender, int &key, TShiftState shift);
    void cbAproveitaCredClick(QObject *sender);

    void LimpaCampos();
    void CarregaDadosFiscaisPreco(int produto);
    void CarregaCreditoPisCofins(int operacao);
    void RecalculaPercentuais();
    void RecalculaCustos();
    static void MostraDiferenca(double novo, double atual, TEdit *diferenca, TColor corMaior,
                                TColor corMenor);
    void GravaItem();
    // "&Incluir" without closing: true when the item was written.
    bool IncluiItem();

private:
    double Mult() const;
    TFormPedCompra *pedido_;
    std::unique_ptr<TPoliticaPreco> politica_;
    QString qtdeEntrada_;
};
