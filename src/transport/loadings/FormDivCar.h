#pragma once

#include "transport/loadings/FormAjusteSeparacao.h"

#include <QMap>
#include <QPair>
#include <QPointer>
#include <QSet>

class TCheckBox;
class TDataSet;
class TDMCarregamento;
struct TDivergencia;

// "Lançamento de Divergências - Carregamento" (form key "formdivped", and "formdivpv" for a
// company that does not separate by order): a loading in MP or MT, its products ("Produtos":
// attended and loaded totals by product and packaging) and, for the current product, the order
// lines ("Itens": "Qtde. Atend. Carregamento" typed) and the current line's lots ("Lotes").
// "Qtde. Atendida" takes a product's new loaded total, spread over its lines
// (RatearQuantidadeCarregada) while "Ratear nos Itens" is ticked; the save checks the totals and
// the lots and writes everything in one transaction (TServicoDivergencia).
class TFormDivCar : public TFormAjusteSeparacao
{
    Q_OBJECT
public:
    explicit TFormDivCar(QWidget *parent = nullptr);
    ~TFormDivCar() override;

    TDMCarregamento *DMCar;
    TEdit *EditData, *EditQtde, *EditValor, *EditPeso, *EditStatus, *EditEntregas, *EditVolume;
    TEdit *EditLPro;        // "Localizar Produto"
    TEdit *EditQtdeAte;     // "Qtde. Atendida"
    TCheckBox *CheckRateio; // "Ratear nos Itens"
    TQuery *QueryItens;
    TQuery *QueryIPV;
    TQuery *QueryLotes;
    TDataSource *DsItens, *DsIPV, *DsLotes;
    TDBGrid *DBGridProdutos;
    TDBGrid *DBGridItens;
    TDBGrid *DBGridLotes;
    TGroupBox *GroupLotes;

    void tbNovoClick(QObject *sender) override;
    void tbAlterarClick(QObject *sender) override;
    void tbGravarClick(QObject *sender) override;
    // Enter in "Localizar Produto" and in "Qtde. Atendida".
    void EditLProEnter();
    void EditQtdeAteEnter();
    void CheckRateioClick();

    // The loading of the company with its products, lines and lots (the choice of "&Novo").
    void AbreCarregamento(int carcod);
    // The changed-products list: the new loaded total by (product, packaging).
    const QMap<QPair<int, int>, double> &ProdutosAlterados() const { return alterados_; }
    bool Gravar() override;

protected:
    void Desistir() override;
    void DescartaAjuste() override;

private:
    void DefinirModo(bool editando);
    void QueryItensAfterScroll(TDataSet &d);
    void QueryIPVAfterScroll(TDataSet &d);
    void QueryIPVBeforePost(TDataSet &d);
    void MostraCabecalho();
    QPair<int, int> ProdutoAtual() const;
    TDivergencia Coleta() const;

    bool forcarRateio_ = false;
    QString qtdeAoEntrar_;
    QMap<QPair<int, int>, double> alterados_;
    QSet<QPair<int, int>> itensAlterados_; // (order, line)
    QSet<QString> lotesAlterados_;
};

extern QPointer<TFormDivCar> FormDivCar;
