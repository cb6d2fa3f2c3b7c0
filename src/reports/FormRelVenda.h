#pragma once

#include "reports/FormRelBase.h"
#include "reports/LookupsVenda.h"

#include <QPointer>

class TCriadorLookUpDepartamentalizacao;

// The sales report requests: accumulated sales, sales maps, sales by address, price evolution,
// products without sales, discounts and future deliveries.

// The product classification of a request: department, section, category and subcategory.
struct TClassificacaoRel
{
    TEdit *EditDepp = nullptr;
    TEdit *EditSecp = nullptr;
    TEdit *EditCat = nullptr;
    TEdit *EditScat = nullptr;
};

// "P_DTDE" and "P_DTATE" of a group, in the destination's date form.
void DeAte(TPedidoRelatorio &p, const TGrupoDataRel &g);
// A group with one picker: the "Até" side hidden. The picker takes `nome`.
TDateTimePicker *UmaData(const TGrupoDataRel &g, const QString &nome);

// What the sales requests add to the family: the product classification in its three forms.
class TFormRelVendaBase : public TFormRelBase
{
    Q_OBJECT
protected:
    using TFormRelBase::TFormRelBase;

    // Four lookups of their own, each lower level following the upper ones in `forma`; the
    // department, section and category clear the levels below them when their code changes.
    TClassificacaoRel Classificacao(TFormaCascata forma);
    // The four-level lookup of the products.
    TClassificacaoRel ClassificacaoDepartamentalizada();
    static void Parametros(TPedidoRelatorio &p, const TClassificacaoRel &c);

private:
    TClassificacaoRel Niveis(const TSQLLookupEvent sql[4]);
};

// "Relatório de Vendas Acumuladas" (form key "formrelvenacum"): to the print manager,
// "VENDA_ACUMULADA". A representative without the right to see others' sales finds his own code
// fixed.
class TFormRelVenAcum : public TFormRelVendaBase
{
    Q_OBJECT
public:
    explicit TFormRelVenAcum(QWidget *parent = nullptr);
    ~TFormRelVenAcum() override;

    TGrupoDataRel Periodo;
    TEdit *EditEmp, *EditSup, *EditCatRCA, *EditRCA, *EditRCADes, *EditForn, *EditCli,
        *EditGrupoCli, *EditAV, *EditLoc, *EditMarca, *EditFam, *EditPro, *EditApp, *EditPDV,
        *EditPromotor;
    TClassificacaoRel Classif;
    TComboBox *cbApresentacao, *cbOrdem;

    void FormCreate(QObject *sender) override;
    QString NomeRelatorio() const override { return QStringLiteral("ov_venda_acumulada"); }
    QString OperacaoGerenciador() const override { return QStringLiteral("VENDA_ACUMULADA"); }

protected:
    void Parametros(TPedidoRelatorio &p) const override;
};

// "Relatório Mapa de Vendas" (form key "formrelmapavenda").
class TFormRelMapaVenda : public TFormRelBase
{
    Q_OBJECT
public:
    explicit TFormRelMapaVenda(QWidget *parent = nullptr);
    ~TFormRelMapaVenda() override;

    TGrupoDataRel Periodo;
    TEdit *EditEmp, *EditEmpDes, *EditCli, *EditLoc, *EditRCA, *EditMot, *EditVei, *EditGrupoCli,
        *EditDepp, *EditDeppDes;
    TComboBox *cbSituacao, *cbTipoFrota, *cbOrdem;

    QString NomeRelatorio() const override { return QStringLiteral("ov_mapa_venda"); }

protected:
    TFormRelMapaVenda(QWidget *parent, const QString &nomeObjeto, const QString &titulo,
                      const QString &tituloPainel);
    void Parametros(TPedidoRelatorio &p) const override;
};

// "Relatório Mapa de Vendas Por Filial" (form key "formrelmapavendafilial"): the sales map
// with its own report and title.
class TFormRelMapaVendaFilial : public TFormRelMapaVenda
{
    Q_OBJECT
public:
    explicit TFormRelMapaVendaFilial(QWidget *parent = nullptr);
    ~TFormRelMapaVendaFilial() override;

    QString NomeRelatorio() const override { return QStringLiteral("ov_mapa_venda_filial"); }
};

// "Lista de Vendas" (form key "formrellistavendaendereco"): the report by "Tipo de Relatório";
// institution and investor go with their blanks as "_".
class TFormRelListaVendaEndereco : public TFormRelBase
{
    Q_OBJECT
public:
    explicit TFormRelListaVendaEndereco(QWidget *parent = nullptr);
    ~TFormRelListaVendaEndereco() override;

    TGrupoDataRel Periodo;
    TEdit *EditEmp, *EditNF, *EditCarreg, *EditCli, *EditLoc, *EditPro, *EditRCA, *EditMot,
        *EditVei, *EditGrupoCli;
    TComboBox *cbVisao, *cbSituacao, *cbInvestidor, *cbInstituicao, *cbAgrup, *cbOrdem;
    TCheckBox *chkVenda, *chkBonificacao, *chkTroca, *chkDevolucao;

    void FormCreate(QObject *sender) override;
    QString NomeRelatorio() const override;
    // The checked operations as a quoted list ("'VE','BO'"); "0" when none.
    QString Operacoes() const;

protected:
    void Parametros(TPedidoRelatorio &p) const override;
};

// "Relatório Evolução de Preço de Venda" (form key "formrelevolprvenda"): one product's year.
class TFormRelEvolPrVenda : public TFormRelBase
{
    Q_OBJECT
public:
    explicit TFormRelEvolPrVenda(QWidget *parent = nullptr);
    ~TFormRelEvolPrVenda() override;

    TDateTimePicker *Dti;
    TEdit *EditEmp, *EditPro, *EditSup, *EditRCA, *EditAV, *EditGrupoCli, *EditCli, *EditLoc,
        *EditRA;
    TComboBox *cbVisao, *cbApresentacao, *cbOrdem;

    QString NomeRelatorio() const override { return QStringLiteral("ov_evolucao_preco_venda"); }

protected:
    bool Verifica() const override;
    void Parametros(TPedidoRelatorio &p) const override;
};

// "Relatório Produto Sem Venda" (form key "formrelprodutosemvenda").
class TFormRelProdutoSemVenda : public TFormRelVendaBase
{
    Q_OBJECT
public:
    explicit TFormRelProdutoSemVenda(QWidget *parent = nullptr);
    ~TFormRelProdutoSemVenda() override;

    TDateTimePicker *DtAte;
    TEdit *EditRCA, *EditAV, *EditGrupoCli, *EditLoc, *EditDia, *EditEmp, *EditForn;
    TClassificacaoRel Classif;
    TComboBox *cbAgrup;
    TCheckBox *cbEstoque;

    // Selects the first grouping.
    void FormShow(QObject *sender) override;
    QString NomeRelatorio() const override { return QStringLiteral("ov_produto_sem_venda"); }

protected:
    void Parametros(TPedidoRelatorio &p) const override;
};

// "Relatório de Apuração de Desconto" (form key "formreldesc"): to the print manager,
// "RELATORIO_DESCONTO", the edits as typed.
class TFormRelDesc : public TFormRelBase
{
    Q_OBJECT
public:
    explicit TFormRelDesc(QWidget *parent = nullptr);
    ~TFormRelDesc() override;

    TGrupoDataRel Periodo;
    TEdit *EditEmp, *EditCli, *EditGCli, *EditNota;
    TComboBox *cbOrdem;

    QString NomeRelatorio() const override { return QStringLiteral("ov_apuracao_desconto"); }
    QString OperacaoGerenciador() const override { return QStringLiteral("RELATORIO_DESCONTO"); }

protected:
    void Parametros(TPedidoRelatorio &p) const override;
};

// "Relatório de Entrega Futura" (form key "formrelentrfut"): no dates.
class TFormRelEntrFut : public TFormRelVendaBase
{
    Q_OBJECT
public:
    explicit TFormRelEntrFut(QWidget *parent = nullptr);
    ~TFormRelEntrFut() override;

    TEdit *EditCli, *EditPro, *EditFam, *EditMarca;
    TClassificacaoRel Classif;

    QString NomeRelatorio() const override { return QStringLiteral("ov_entrega_futura"); }

protected:
    void Parametros(TPedidoRelatorio &p) const override;
};

extern QPointer<TFormRelVenAcum> FormRelVenAcum;
extern QPointer<TFormRelMapaVenda> FormRelMapaVenda;
extern QPointer<TFormRelMapaVendaFilial> FormRelMapaVendaFilial;
extern QPointer<TFormRelListaVendaEndereco> FormRelListaVendaEndereco;
extern QPointer<TFormRelEvolPrVenda> FormRelEvolPrVenda;
extern QPointer<TFormRelProdutoSemVenda> FormRelProdutoSemVenda;
extern QPointer<TFormRelDesc> FormRelDesc;
extern QPointer<TFormRelEntrFut> FormRelEntrFut;
