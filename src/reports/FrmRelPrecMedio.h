#pragma once

#include "core/forms/FormConsulta.h"
#include "reports/FiltrosPrecoMedio.h"

#include <QList>
#include <QPointer>
#include <QStringList>

#include <memory>

// What the average price screens share: the product filters beside the screen's own, the order
// ("Ordenar por:" with "Crescente"), the grid over QRelEst, the totals of the last selection in
// Panel1, "&Imprimir" to the screen's project and "Exportar" ("PreçoMedio " + the server's time
// on the desktop). Each screen gives its statement, columns, totals and project.
class TFormPrecoMedioBase : public TFormConsulta
{
    Q_OBJECT
public:
    ~TFormPrecoMedioBase() override;

    TQuery *QRelEst;
    TDataSource *DSRelEst;
    TDBGrid *DBGrid1 = nullptr;
    TToolButton *ToolButton1 = nullptr, *ToolButton4 = nullptr, *tbImprimir = nullptr,
                *tbAjuda = nullptr;
    TComboBox *ComboOrdem;
    TCheckBox *CheckBox1;
    TPanel *Panel1 = nullptr;
    std::unique_ptr<TFiltrosPrecoMedio> Filtros;
    // The totals of the last selection in the order of the panel (quantity, value, average …);
    // the average NULL when the quantities sum to zero, zeros when nothing was selected.
    QList<Variant> Totais;

    // The selection's statement with its values (`totais`: the sums alone, without grouping).
    virtual TSQLParametrizado MontaSQL(bool totais) const = 0;
    void Selecionar();
    void Imprimir();
    void Exportar();
    // Panel1's text for the totals.
    QString TextoTotais() const;

protected:
    // `ordens`: the items of ComboOrdem; `totais`: the captions of the totals after the
    // quantity, each with the blanks before it.
    TFormPrecoMedioBase(QWidget *parent, const QString &nome, const QStringList &ordens,
                        const QStringList &rotulosTotais);
    // The grid and the totals panel below the filters.
    void CriaGrade(const QList<TColunaConsulta> &colunas);
    // " order by " + the column of ComboOrdem's item, " desc" when not ascending.
    QString Ordem(const QStringList &colunas) const;
    // The project's file, its data connection and its parameters.
    virtual QString Projeto() const = 0;
    virtual QString Conexao() const = 0;
    virtual void ParametrosProjeto(QStringList &nomes, QStringList &valores) const = 0;
    // A total as the project prints it ("" for an empty average).
    QString Total(int i, const char *mascara) const;

    // The filter area: the product filters in rows 0 to 9, the screen's own from column 7.
    QWidget *PainelFiltros;
    QGridLayout *GradeFiltros;

private:
    QStringList rotulosTotais_;
};

// "Relatório de Preço Médio" by product and operation (form key "frmrelprecmedio"): the invoice
// items issued in a period summed per product and invoice operation with quantity, value and
// average price; the project "PrecoMedio.RAV".
class TFrmRelPrecMedio : public TFormPrecoMedioBase
{
    Q_OBJECT
public:
    explicit TFrmRelPrecMedio(QWidget *parent = nullptr);
    ~TFrmRelPrecMedio() override;

    TDateTimePicker *DTP1Qui, *DTP2Qui;

    TSQLParametrizado MontaSQL(bool totais) const override;

protected:
    QString Projeto() const override;
    QString Conexao() const override;
    void ParametrosProjeto(QStringList &nomes, QStringList &valores) const override;
};

// "Relatório de Preço Médio" by product and packaging (form key "frmrelnfi"): the items of the
// incoming or outgoing invoices of a period, by the date chosen, with quantity, value, the average
// over base units and the weight; the party's state and the operation's statuses as filters; the
// project "RelNFI.RAV".
class TFrmRelNFI : public TFormPrecoMedioBase
{
    Q_OBJECT
public:
    explicit TFrmRelNFI(QWidget *parent = nullptr);
    ~TFrmRelNFI() override;

    TRadioGroup *rdNatureza;
    TComboBox *ComboData, *ComboUF, *ComboEspecie;
    TEdit *EditUF;

    TSQLParametrizado MontaSQL(bool totais) const override;
    // The lookups' statements (the product filters').
    void RetornaSQL(QObject *sender, int tipo, QString &sql) const;

protected:
    QString Projeto() const override;
    QString Conexao() const override;
    void ParametrosProjeto(QStringList &nomes, QStringList &valores) const override;
};

extern QPointer<TFrmRelPrecMedio> FrmRelPrecMedio;
extern QPointer<TFrmRelNFI> FrmRelNFI;

// Registers "PrecoMedio.RAV" and "RelNFI.RAV": the company header with "Data" (and
// "DataFiltro"), a line per row of the screen's query and the totals from the parameters.
void RegistrarProjetosPrecoMedio();
