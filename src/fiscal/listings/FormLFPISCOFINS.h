#pragma once

#include "core/forms/FormConsulta.h"
#include "fiscal/listings/SelecaoPISCOFINS.h"

#include <QPointer>

// "Relatório de PIS/COFINS": the current company's invoices of one nature chosen by the
// filters, each with its taxed, exempt and due PIS+COFINS amounts, the items of the invoice under
// the cursor, the totals of the selection in the status bar, and the two printed reports of the
// selection ("Sintético" and "Analítico"). Reads only. Form key "formlfpiscofins", classic item
// "contlfpiscofins".
class TFormLFPISCOFINS : public TFormConsulta
{
    Q_OBJECT
public:
    explicit TFormLFPISCOFINS(QWidget *parent = nullptr);
    ~TFormLFPISCOFINS() override;

    TToolButton *tbImprimir = nullptr;
    TRadioGroup *rgNatureza; // "Entrada", "Saída"
    TRadioGroup *RGEx;       // "Não Excluídas", "Excluídas"
    TComboBox *ComboData;    // "Dt. Lançamento", "Dt. Emissão", "Dt. Saída"
    TEdit *EditCarCod;       // loading
    TEdit *Editnfnum, *EditSerie;
    TEdit *Editpar, *EditParDes;
    TEdit *EditEspecie;
    TEdit *EditOpnfCod, *EditOPNFDes;
    TComboBox *ComboFlagV; // "Maior ou igual a :", "Inferior a   :", "Entre :"
    TEdit *Edit1, *Edit3;
    TLabel *LabelE;
    TComboBox *ComboBox1; // "Ordenar por"
    TCheckBox *cbCrescente;
    TRadioGroup *rgImpressao; // "Sintético", "Analítico"

    TQuery *QueryNF, *QueryNFI;
    TDataSource *DsNF, *DsNFI;
    TDBGrid *DBGridNF, *DBGridNFI;

    // The nature of the selection: "E" or "S".
    QString Natureza() const;
    TFiltrosPISCOFINS Filtros() const;
    // "&Selecionar": the invoices, their totals and the status bar.
    void SelecionaNotas();
    // The totals of the last selection.
    const TTotaisPISCOFINS &Totais() const { return totais_; }
    bool Selecionado() const { return selecionado_; }
    // The report parameters, names and values in order.
    QStringList NomesRelatorio() const;
    QStringList ValoresRelatorio() const;
    // The project of the chosen print option.
    QString ProjetoRelatorio() const;
    // "&Imprimir".
    void Imprimir();

    void FormShow(QObject *sender) override;

private:
    void MontaFiltros(QWidget *pai);
    void MontaGrades(QWidget *pai);
    void LigaLookups();
    void QueryNFAfterScroll();
    void NaturezaClick();

    TTotaisPISCOFINS totais_;
    bool selecionado_ = false;
};

extern QPointer<TFormLFPISCOFINS> FormLFPISCOFINS;

// The two stored projects of the report, "RelNFPISCOFINS.rav" and "RelNFNFIPISCOFINS.rav".
extern const QString ProjetoPISCOFINSSintetico;
extern const QString ProjetoPISCOFINSAnalitico;
void RegistrarProjetosPISCOFINS();
