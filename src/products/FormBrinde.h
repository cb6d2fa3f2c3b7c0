#pragma once

#include "core/forms/ControladorCadastro.h"
#include "core/forms/FormBase.h"

#include <QPointer>

class TBitBtn;
class TCriadorLookup;
class TDBEdit;
class TDBGrid;
class TDataSet;
class TDateTimePicker;
class TEdit;
class TGroupBox;
class TQuery;
class TUpdateSQL;

// "Manutenção de Campanhas": gift campaigns (promo) with their required products (promoi,
// "Produtos Devidos") and bonus products (promob, "Produtos Bonificados"), the quantities due and
// given and a validity. A product is entered by code, barcode or list; the header and both lists
// are written in one transaction. Opened by the form key "formbrinde" and the classic item
// "ComerBrinde"; one instance (FormBrinde).
class TFormBrinde : public TFormBase, public TTelaCadastro
{
    Q_OBJECT
public:
    explicit TFormBrinde(QWidget *parent = nullptr);
    ~TFormBrinde() override;

    TQuery *QPromo;
    TUpdateSQL *UsPromo;
    TDataSource *DsPromo;
    TQuery *QPromoi;
    TUpdateSQL *UsPromoi;
    TDataSource *DsPromoi;
    TQuery *QPromob;
    TUpdateSQL *UsPromob;
    TDataSource *DsPromob;

    TDBEdit *DBEdit1; // promo_des
    TDBEdit *DBEdit2; // promo_qtdev
    TDBEdit *DBEdit3; // promo_qtdeb
    TDateTimePicker *Dti;
    TDateTimePicker *Dtf;
    TGroupBox *gbProReq;
    TEdit *EditProReqCod;
    TBitBtn *bbProreq;
    TEdit *EditProReqDes;
    TEdit *Edit3; // hidden: the packaging of the required product
    TDBGrid *DBGridProReq;
    TGroupBox *gbProOfe;
    TEdit *EditProOfeCod;
    TBitBtn *bbProOfe;
    TEdit *EditProOfeDes;
    TEdit *Edit6; // hidden: the packaging of the bonus product
    TDBGrid *DBGridProOfe;

    // One list of the screen: its code, packaging and description edits, button and dataset.
    struct TListaProdutos
    {
        TEdit *Codigo;
        TEdit *Embalagem;
        TEdit *Descricao;
        TBitBtn *Botao;
        TQuery *Dados;
        QString CampoCampanha;
        QString CampoProduto;
        QString CampoDescricao;
        TCriadorLookup *Lookup = nullptr;
        QString Resolvido;
    };
    TListaProdutos Requeridos;
    TListaProdutos Bonificados;

    // The code typed in a list's edit: a packaging already chosen names its description; else
    // the text is a barcode of the company's packagings (one packaging filled, several listed);
    // else the product list opens.
    void ResolverProduto(TListaProdutos &lista);
    // Enter in a list's code edit: the product added to the list (or its row updated).
    void EntraProduto(TListaProdutos &lista);
    // A double click on a row while editing: what to do with it.
    void ProdutoExistente(TListaProdutos &lista);

    void tbNovoClick(QObject *sender);
    void tbAlterarClick(QObject *sender);
    void tbGravarClick(QObject *sender);
    void tbExcluirClick(QObject *sender);
    void FormKeyPress(QObject *sender, QChar &key) override;
    void QPromoAfterScroll(TDataSet &dataSet);
    void QPromoBeforePost(TDataSet &dataSet);

private:
    void HabilitaEntrada(bool habilitado);
    void AbreListas(int campanha);
    void MostraCodigo();
};

extern QPointer<TFormBrinde> FormBrinde;
