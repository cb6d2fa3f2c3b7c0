#pragma once

#include "reports/FormRelEstoque.h"

#include <QPointer>

class TSpinEdit;

// The product, purchase and production report requests: the product registration list, the
// purchase suggestion, accumulated purchases, the supplier list, and the production losses,
// raw-material consumption and production entries (one screen, three reports).

// "Relação de Cadastro de Produto" (form key "formrelcadastroproduto"): to the print manager
// ("RELACAO_PRODUTO"); a book is required, the client and the book travel as typed.
class TFormRelCadastroProduto : public TFormRelVendaBase
{
    Q_OBJECT
public:
    explicit TFormRelCadastroProduto(QWidget *parent = nullptr);
    ~TFormRelCadastroProduto() override;

    TEdit *EditCli, *EditLivro, *EditForn, *EditFam, *EditMarca, *EditApp;
    TClassificacaoRel Classif;
    TCheckBox *checkEstDisp, *checkSemVl;
    TComboBox *cbAgrup, *cbImagem;
    TRadioGroup *rgCodRefPro;

    QString NomeRelatorio() const override { return QStringLiteral("ov_relacao_produto"); }
    QString OperacaoGerenciador() const override { return QStringLiteral("RELACAO_PRODUTO"); }

protected:
    bool Verifica() const override;
    void Parametros(TPedidoRelatorio &p) const override;
};

// "Relatório Sugestão de Compra" (form key "formrelsugestaocompra"): to the print manager
// ("SUGESTAO_COMPRA"), the edits as typed, the year of the spinner.
class TFormRelSugestaoCompra : public TFormRelEstoqueBase
{
    Q_OBJECT
public:
    explicit TFormRelSugestaoCompra(QWidget *parent = nullptr);
    ~TFormRelSugestaoCompra() override;

    TEdit *EditEmp, *EditEmpDes, *EditPro;
    TFiltrosProdutoRel Filtros;
    TComboBox *cbCondicao;
    TRadioGroup *rgEmbalagem;
    TSpinEdit *dtAno;

    void FormCreate(QObject *sender) override;
    QString NomeRelatorio() const override { return QStringLiteral("ov_sugestao_compra"); }
    QString OperacaoGerenciador() const override { return QStringLiteral("SUGESTAO_COMPRA"); }

protected:
    void Parametros(TPedidoRelatorio &p) const override;
};

// "Relatório de Compras Acumuladas" (form key "formrelcompacum"): no presentation preselected
// ("P_APR" -1).
class TFormRelCompAcum : public TFormRelVendaBase
{
    Q_OBJECT
public:
    explicit TFormRelCompAcum(QWidget *parent = nullptr);
    ~TFormRelCompAcum() override;

    TGrupoDataRel Periodo;
    TEdit *EditEmp, *EditForn, *EditMarca, *EditFam, *EditPro, *EditApp;
    TClassificacaoRel Classif;
    TComboBox *cbApresentacao, *cbOrdem;

    QString NomeRelatorio() const override { return QStringLiteral("ov_compra_acumulada"); }

protected:
    void Parametros(TPedidoRelatorio &p) const override;
};

// "Lista de Fornecedor" (form key "formrellistaforn").
class TFormRelListaForn : public TFormRelBase
{
    Q_OBJECT
public:
    explicit TFormRelListaForn(QWidget *parent = nullptr);
    ~TFormRelListaForn() override;

    TEdit *EditEmp, *EditUF, *EditMun, *EditForn, *EditRA;
    TComboBox *cbSTAForn, *cbGrupo, *cbOrdem;
    TGrupoDataRel Cadastro;
    TCheckBox *cbCad;

    QString NomeRelatorio() const override { return QStringLiteral("ov_lista_fornecedor"); }

protected:
    void Parametros(TPedidoRelatorio &p) const override;
};

// "Relatório Relação de Perdas - Produção" (form key "formrelrelacaoperdas"); the
// raw-material consumption and production entry screens are this one with their own report
// and title.
class TFormRelRelacaoPerdas : public TFormRelEstoqueBase
{
    Q_OBJECT
public:
    explicit TFormRelRelacaoPerdas(QWidget *parent = nullptr);
    ~TFormRelRelacaoPerdas() override;

    TGrupoDataRel Periodo;
    TEdit *EditEmp, *EditEmpDes;
    TFiltrosProdutoRel Filtros;
    TComboBox *cbOrdem;

    QString NomeRelatorio() const override { return relatorio_; }

protected:
    TFormRelRelacaoPerdas(QWidget *parent, const QString &nomeObjeto, const QString &titulo,
                          const QString &relatorio);
    void Parametros(TPedidoRelatorio &p) const override;

private:
    QString relatorio_;
};

// "Relatório Consumo de Matéria Prima" (form key "formrelconsumomateriaprima").
class TFormRelConsumoMateriaPrima : public TFormRelRelacaoPerdas
{
    Q_OBJECT
public:
    explicit TFormRelConsumoMateriaPrima(QWidget *parent = nullptr);
};

// "Relatório Entrada de Produção" (form key "formrelentradaproducao").
class TFormRelEntradaProducao : public TFormRelRelacaoPerdas
{
    Q_OBJECT
public:
    explicit TFormRelEntradaProducao(QWidget *parent = nullptr);
};

extern QPointer<TFormRelCadastroProduto> FormRelCadastroProduto;
extern QPointer<TFormRelSugestaoCompra> FormRelSugestaoCompra;
extern QPointer<TFormRelCompAcum> FormRelCompAcum;
extern QPointer<TFormRelListaForn> FormRelListaForn;
extern QPointer<TFormRelRelacaoPerdas> FormRelRelacaoPerdas;
extern QPointer<TFormRelConsumoMateriaPrima> FormRelConsumoMateriaPrima;
extern QPointer<TFormRelEntradaProducao> FormRelEntradaProducao;
