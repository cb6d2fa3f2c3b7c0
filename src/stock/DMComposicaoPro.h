#pragma once

#include "platform/rtl/Variant.h"

#include <QObject>
#include <QString>

class TDataSource;
class TDataSet;
class TQuery;
class TUpdateSQL;

// The totals of a composition: raw-material cost, rows, weight, and the production cost (raw
// materials plus cost items), both sums kept in ten-thousandths.
struct TTotaisComposicao
{
    double CustoMateriaPrima = 0;
    int Itens = 0;
    double Peso = 0;
    double CustoProducao = 0;
};

// The composition of one product (proacabado, promp, proicp), cached on the shared connection,
// written by Gravar in one transaction together with the prices of a kit or basket in the price
// books that have none for it.
class TDMComposicaoPro : public QObject
{
    Q_OBJECT
public:
    explicit TDMComposicaoPro(QObject *parent = nullptr);
    ~TDMComposicaoPro() override;

    TQuery *QProAcab;
    TUpdateSQL *UsProAcab;
    TDataSource *DsProAcab;
    TQuery *QProMP;
    TUpdateSQL *UsProMP;
    TDataSource *DsProMP;
    TQuery *QProICP;
    TUpdateSQL *UsProICP;
    TDataSource *DsProICP;

    // The product the screen chose (the new rows take it).
    int Produto() const { return produto_; }
    // Opens the three datasets on the product in the current company.
    void Abre(int produto);
    void Fecha();

    // The raw material's row of the grid: edited when the raw material is there, else inserted.
    void RegistraMateriaPrima(int codigo, double quantidade, const QString &descricao,
                              const QString &embalagem, const QString &referencia, double peso,
                              double custo);
    void RegistraItemCusto(int codigo, const QString &descricao, double valor);

    TTotaisComposicao Totais() const;

    // Posts the yield and writes the three datasets in one transaction, then the kit or basket
    // prices (see the .cpp); raises on any refusal, leaving nothing written and the caches as
    // they were.
    void Gravar();
    void Cancela();

    // True when an open ("AA") production order of the current company has an item of the
    // product: its composition may not be altered.
    static bool TemOrdemAberta(int produto);
    // The finished-product candidates of the product choice, with or without a composition
    // (":0" the description typed; the session's company written as a number).
    static QString SQLProdutosComposicao(bool comComposicao);
    // The raw-material lookup: ":0" the code (kind 1) or the description typed (kind 2); a
    // product of type "PR" takes only raw materials with an application.
    static QString SQLMateriaPrima(int tipo, const QString &tipoProduto);

private:
    void QProAcabNewRecord(TDataSet &d);
    void QProAcabBeforePost(TDataSet &d);
    void QProMPCalcFields(TDataSet &d);
    void GravaPrecosNovos();

    int produto_ = 0;
};
