#pragma once

#include "core/forms/ControladorCadastro.h"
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
class TFormLP : public TFormBase, public TTelaCadastro
{
    Q_OBJECT
public:
    explicit TFormLP(QWidget *parent = nullptr);
    ~TFormLP() override;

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

    // The statements of the three code lookups (state, company, base book): tipo 1 the
    // description of a code, tipo 2 the listing by description. The base-book statements leave
    // out the book being edited.
    void MontaSQLLookup(QObject *sender, int tipo, QString &sql);

    // True when making `base` the base book of `livro` would close the chain of base books into
    // a loop; `caminho` then holds the chain, e.g. "5 ? 7 ? 9 ? 5".
    static bool VerificaLoopLivros(int livro, int base, QString &caminho);

    void tbGravarClick(QObject *sender);

    void DsLPStateChange(QObject *sender);
    void QueryLPNewRecord(TDataSet &dataSet);
    void QueryLPBeforePost(TDataSet &dataSet);
    void QueryLPAfterPost(TDataSet &dataSet);
    void QueryLPAfterScroll(TDataSet &dataSet);
    void QueryLPAfterDelete(TDataSet &dataSet);
    void QueryLPAfterCancel(TDataSet &dataSet);

private:
    void MontaTela();
    void AtualizaToolbar();
};

extern QPointer<TFormLP> FormLP;
