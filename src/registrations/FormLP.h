#pragma once

#include "core/forms/FormBase.h"

#include <QPointer>

class TDataSet;
class TDataSource;
class TDBCheckBox;
class TDBEdit;
class TEdit;
class TGroupBox;
class TLabel;
class TPanel;
class TQuery;
class TSpeedButton;
class TToolBar;
class TToolButton;
class TUpdateSQL;

// "Manutenção do Livro de Preço": the price books (`lp`) clients and localities buy from, one
// book at a time through the screen's own QueryLP. Opened by the form key "formlp"; one
// instance (FormLP), cleared when it goes.
// - A book may derive from a base book; after such a book is saved the server copies the base
//   book's prices into it (f_copiar_livro). A chain of base books never closes into a loop.
// - A book used by a locality or a client cannot be deleted.
class TFormLP : public TFormBase
{
    Q_OBJECT
public:
    explicit TFormLP(QWidget *parent = nullptr);
    ~TFormLP() override;

    TPanel *PanelTitulo;
    TToolBar *ToolBar1;
    TToolButton *tbNovo;
    TToolButton *tbAlterar;
    TToolButton *tbGravar;
    TToolButton *tbExcluir;
    TToolButton *tbBuscar;
    TToolButton *tbSair;
    TPanel *PanelCodigo;
    TLabel *Label1;
    TDBEdit *DBEdit1; // lpdes
    TLabel *Label2;
    TDBEdit *DBEdit2; // lppercfrete
    TLabel *Label3;
    TDBEdit *DBEdit6; // lpuf
    TSpeedButton *bbUF;
    TEdit *editUFDes;
    TLabel *Label4;
    TDBEdit *DBEditEmpCod; // lpempparcod
    TSpeedButton *bbEmp;
    TEdit *EditEmpDes;
    TGroupBox *GroupBoxLivroBase;
    TLabel *Label5;
    TDBEdit *DBEdit3; // lplpcod
    TSpeedButton *bbLPLPCod;
    TEdit *EditLPLPDes;
    TLabel *Label6;
    TDBEdit *DBEdit4; // lplpperc
    TLabel *Label7;
    TDBCheckBox *DBCheckBoxMgIdeal;
    TDBCheckBox *DBCheckBoxDesconto;
    TDBCheckBox *DBCheckBoxAumento;
    TLabel *LabelNota;

    TQuery *QueryLP;
    TUpdateSQL *USLP;
    TDataSource *DsLP;

    void FormCreate(QObject *sender) override;
    void FormShow(QObject *sender) override;
    void FormClose(QObject *sender, TCloseAction &action) override;
    void FormKeyDown(QObject *sender, int &key, TShiftState shift) override;

    // The statements of the three code lookups (state, company, base book): tipo 1 the
    // description of a code, tipo 2 the listing by description. The base-book statements leave
    // out the book being edited.
    void MontaSQLLookup(QObject *sender, int tipo, QString &sql);

    // True when making `base` the base book of `livro` would close the chain of base books into
    // a loop; `caminho` then holds the chain, e.g. "5 ? 7 ? 9 ? 5".
    static bool VerificaLoopLivros(int livro, int base, QString &caminho);

    void tbNovoClick(QObject *sender);
    void tbAlterarClick(QObject *sender);
    void tbGravarClick(QObject *sender);
    void tbExcluirClick(QObject *sender);
    void tbBuscarClick(QObject *sender);
    void tbSairClick(QObject *sender);

    void DsLPStateChange(QObject *sender);
    void QueryLPNewRecord(TDataSet &dataSet);
    void QueryLPBeforePost(TDataSet &dataSet);
    void QueryLPAfterPost(TDataSet &dataSet);
    void QueryLPAfterScroll(TDataSet &dataSet);
    void QueryLPAfterDelete(TDataSet &dataSet);
    void QueryLPAfterCancel(TDataSet &dataSet);

private:
    void MontaTela();
    // Posts the row; a save the database refused goes back to edit and the error goes on.
    void GravaRegistro();
    void AtualizaToolbar();

    bool incluir_ = false;
    bool alterar_ = false;
    bool excluir_ = false;
    bool gravacaoFalhou_ = false;
};

extern QPointer<TFormLP> FormLP;
