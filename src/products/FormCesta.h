#pragma once

#include "core/forms/ControladorCadastro.h"
#include "core/forms/FormBase.h"

#include <QPointer>

class TBitBtn;
class TDBEdit;
class TDBGrid;
class TEdit;
class TGroupBox;
class TLabel;
class TQuery;
class TUpdateSQL;

// "Manutenção de Cesta Básica": basic food baskets, each a product (pro) of application "CB" in
// the current company whose composition is a list of resale products ("RE") with whole
// quantities (cbi). A new basket is created with its stock row, main packaging and main
// supplier from the company's basket configuration (confcb), all under one "seq_pro" code in
// one transaction. Items are edited in the cache and saved with the basket. Opened by the menu
// item "coprocesta" (form key "formcesta"); one instance (FormCesta).
class TFormCesta : public TFormBase, public TTelaCadastro
{
    Q_OBJECT
public:
    explicit TFormCesta(QWidget *parent = nullptr);
    ~TFormCesta() override;

    TQuery *QueryCesta;
    TUpdateSQL *UsCesta;
    TDataSource *DsCesta;
    TQuery *QueryItens;
    TUpdateSQL *UsItens;
    TDataSource *DsItens;

    TLabel *LabelDescricao;
    TDBEdit *DBEdit10; // prodes
    TGroupBox *gbItens;
    TEdit *EditProCod;
    TBitBtn *bbPro;
    TEdit *EditProDes;
    TEdit *EditQt;
    TDBGrid *DBGridCP;
    TEdit *EditNumItens;

    // After the item code was left and found: an item already in the basket asks what to do.
    void TratarItemNoPedido();
    // Enter in the quantity: checks the entry and adds or changes the item.
    void IncluiItem();
    bool ValidaItem();
    // "Núm.Itens": the number of items.
    void CalcularSumario();
    void LimpaItem();

    void FormKeyPress(QObject *sender, QChar &key) override;
    void tbGravarClick(QObject *sender);
    void tbExcluirClick(QObject *sender);
    void tbListagemClick(QObject *sender);
    void DBGridCPDblClick(QObject *sender);

private:
    void QueryCestaAfterScroll(TDataSet &dataSet);
    void QueryCestaBeforePost(TDataSet &dataSet);
    void QueryItensCalcFields(TDataSet &dataSet);
    void AtualizaEstado();
    void GravaCesta();
    QString SQLCestas(bool filtro) const;

    int perguntas_ = 0; // times TratarItemNoPedido ran
};

extern QPointer<TFormCesta> FormCesta;
