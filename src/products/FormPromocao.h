#pragma once

#include "products/FormPoliticaPreco.h"

#include <QPointer>

class TBitBtn;
class TCriadorLookup;
class TDBCheckBox;
class TDBEdit;
class TDBGrid;
class TDBRadioGroup;
class TDMPromocao;
class TEdit;
class TGroupBox;
class TLabel;
class TPageControl;
class TTabSheet;

// "Administração de Promoção": the sales promotions (general, or one value per product and
// packaging) with their conditions, on its own TDMPromocao. A promotion an order uses is never
// altered in place: "Alterar" offers a new version (same description, the source retired when
// the new one is saved); "&Copiar" makes a copy " - CÓPIA" and keeps the source. Every save
// sends a notice to the active representatives of the promotion's company. Opened by the
// classic item "ComPromocao" (form key "formpromocao"); one instance (FormPromocao). Its
// header, validity, status, save, deletion and copy stand on TFormPoliticaPreco.
class TFormPromocao : public TFormPoliticaPreco
{
    Q_OBJECT
public:
    // What the screen is copying: nothing, a plain copy, a new version of a promotion in use.
    enum TModoCopia { mcNenhum = 0, mcCopia = 1, mcNovaVersao = 2 };

    explicit TFormPromocao(QWidget *parent = nullptr);
    ~TFormPromocao() override;

    TToolButton *tbCopiar;
    TDBCheckBox *DBCheckBox1; // promsta
    TDBRadioGroup *DBRadioGroupTipo;
    TDBRadioGroup *DBRadioGroupTipoValor;
    TLabel *LabelValor;
    TDBEdit *DBEditValor; // promvalor
    TPageControl *PageControl1;
    TTabSheet *TabCondicoes;
    TTabSheet *TabProduto;
    // The fourteen conditions, in the order of their descriptions' statement.
    TDBEdit *DBEditEmp, *DBEditLP, *DBEditLoc, *DBEditSup, *DBEditRca, *DBEditRA, *DBEditCli,
        *DBEditPlpg, *DBEditCob, *DBEditDepp, *DBEditSecp, *DBEditCat, *DBEditSCat, *DBEditGrupoCli;
    TGroupBox *PanelProduto;
    TEdit *EditProCod;
    TBitBtn *bbPro;
    TEdit *EditProDes;
    TEdit *EditUveCod;
    TBitBtn *bbUVE;
    TEdit *EditUveDes;
    TEdit *EditValorTabela;
    TEdit *EditValor;
    TEdit *EditValorFinal;
    TDBGrid *DBGridProdutos;

    TDMPromocao *DMPromocao() const { return dm_; }
    TDataSource *ObtemDataSource() override;
    TModoCopia ModoCopia() const { return modoCopia_; }
    int CodigoOrigemCopia() const { return origemCopia_; }

    // Inserts a copy of the current promotion with its items (no table or final values).
    void CopiarPromocao(TModoCopia modo);
    // Entering EditValor: the table value of the product and packaging by the promotion's book.
    void CarregarDadosDoItem();
    // Enter in EditValor: the item written (a row per product) and the panel cleared.
    void ConfirmarItem();
    // After a save: a message to the active representatives of the company (or of every one).
    void AvisarRCAs();

    void tbNovoClick(QObject *sender) override;
    void tbAlterarClick(QObject *sender) override;
    void tbExcluirClick(QObject *sender) override;
    void tbAtivarDesativarClick(QObject *sender) override;
    void tbCopiarClick(QObject *sender);
    void Desistir() override;
    void EstadoCRUD1aoMudarDeEstado(TEstadoTela estado);
    void EstadoCRUD1aoMudarDeRegistro(TDataSet &dataSet);
    void DBRadioGroupTipoClick(QObject *sender);

protected:
    // A saved promotion altered in place is checked for use; a new version retires its source.
    bool AplicaPolitica(bool alteracao) override;

private:
    void EditUveCodExit();
    void EditValorKeyUp();
    void LimpaItem();
    // Applies the header and the items in one transaction (the checks of an alteration and of
    // a new version under their locks); shows a failure and gives false.
    bool AplicaPromocao(bool alteracao, bool novaVersao);
    int ProdutoDigitado() const;

    TDMPromocao *dm_ = nullptr;
    TCriadorLookup *lookupPro_ = nullptr;
    TCriadorLookup *lookupUve_ = nullptr;
    TModoCopia modoCopia_ = mcNenhum;
    int origemCopia_ = 0;
    QList<TEdit *> descricoes_;
    QList<TBitBtn *> botoesCondicao_;
};

extern QPointer<TFormPromocao> FormPromocao;
