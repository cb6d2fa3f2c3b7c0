#pragma once

#include "core/forms/FormBase.h"
#include "core/listings/CriadorSQL.h"
#include "platform/rtl/Variant.h"

#include <QPointer>
#include <QString>

class TCheckListPrivilegios;
class TCriadorLookup;
class TDataSet;
class TDataSource;
class TDBCheckBox;
class TDBComboBox;
class TDBEdit;
class TDBGrid;
class TEdit;
class TGroupBox;
class TImage;
class TLabel;
class TListaMenus;
class TPageControl;
class TPanel;
class TQuery;
class TSpeedButton;
class TTabSheet;
class TToolBar;
class TToolButton;
class TTreeNode;
class TTreeView;
class TUpdateSQL;
class TColumn;

// "Manutenção de Usuários" (form keys "formusr" and "formusu"): the logins of the system. Each
// login belongs to an employee, may work in the companies marked on the page "Empresas", holds
// screen rights per menu item (the rights tree of the page "Permissões de Telas") and the
// action rights marked on the page "Permissões de Ações", and a few sales limits.
//
// Passwords: the boxes start empty and are only read when typed in; a saved user keeps his
// password while they stay empty, a new user must be given one. The password is stored as the
// server's md5 digest of the typed text. A user's row, actions, companies and screen rights are
// written in one transaction; deleting a user also deletes his screen rights, action rights and
// companies, so a later user of the same login or employee starts without them.
class TFormUsr : public TFormBase
{
    Q_OBJECT
public:
    explicit TFormUsr(QWidget *parent = nullptr);
    ~TFormUsr() override;

    TPanel *PanelTitulo;
    TToolBar *ToolBar1;
    TToolButton *tbNovo;
    TToolButton *tbAlterar;
    TToolButton *tbGravar;
    TToolButton *tbExcluir;
    TToolButton *tbBuscar;
    TToolButton *tbDuplicar;
    TToolButton *tbCopiar;
    TToolButton *tbSair;
    TPageControl *PageControl1;
    TTabSheet *TabUsuario;
    TTabSheet *TabPermissoes;
    TTabSheet *TabAcoes;
    TTabSheet *TabEmpresas;

    TLabel *LabelFunCod;
    TDBEdit *DBEditFunCod; // usufunparcod
    TSpeedButton *bbFun;
    TEdit *EditFunDes;
    TEdit *EditFuncDes;
    TEdit *EditSeceDes;
    TLabel *LabelLogin;
    TDBEdit *DBEditLogin; // usulogin
    TLabel *LabelSenha;
    TEdit *EditSenha;
    TLabel *LabelConfSenha;
    TEdit *EditConfSenha;
    TLabel *LabelPerfil;
    TDBComboBox *DBComboPerfil;      // usu_perfil
    TDBCheckBox *DBCheckGerCli;      // usu_ger_cli
    TDBCheckBox *DBCheckSalaDiretor; // usu_usa_sala_diretor
    TLabel *LabelDesconto;
    TDBEdit *DBEditDesconto; // usu_ren_ef_desc
    TLabel *LabelJuros;
    TDBEdit *DBEditJuros; // usu_ren_ef_juros
    TImage *ImageLimparHist;
    TLabel *LabelLimparHist;
    TLabel *LabelExibirHist;

    TTreeView *TreeView1;    // the rights tree
    TGroupBox *GroupBoxPriv; // the rights box
    TCheckListPrivilegios *CheckListPriv;
    TPanel *Panel3; // legend of the tree
    TDBGrid *DBGridAcao;
    TDBGrid *DBGridEmp;

    TQuery *QueryUsu;
    TUpdateSQL *UsUsu;
    TDataSource *DsUsu;
    TQuery *QueryAcao;
    TDataSource *DsAcao;
    TQuery *QueryEmp;
    TDataSource *DsEmp;

    TListaMenus *ListaMenus() const { return listaMenus_; }
    TCriadorLookup *LookupFuncionario() const { return lookupFun_; }
    // The lookup statements of the employee code (kind 1: name, job function and section of an
    // active employee not bound to another user; kind 2: the listing).
    void SQLFuncionario(QObject *sender, int tipo, QString &sql);

    // True once the logged login's own rights were saved here: closing the screen rebuilds the
    // main form's tree menu.
    bool PrivilegiosProprioAlterados() const { return privilegiosProprio_; }

    // Loads the user with that id (the search and the copy of rights end here).
    void CarregaUsuario(int usuid);

    void FormCreate(QObject *sender) override;
    void FormShow(QObject *sender) override;
    void FormClose(QObject *sender, TCloseAction &action) override;
    void FormKeyPress(QObject *sender, QChar &key) override;
    void FormKeyDown(QObject *sender, int &key, TShiftState shift) override;

    void tbNovoClick(QObject *sender);
    void tbAlterarClick(QObject *sender);
    void tbGravarClick(QObject *sender);
    void tbExcluirClick(QObject *sender);
    void tbBuscarClick(QObject *sender);
    void tbDuplicarClick(QObject *sender);
    void tbCopiarClick(QObject *sender);
    void tbSairClick(QObject *sender);
    void LabelLimparHistClick(QObject *sender);
    void LabelExibirHistClick(QObject *sender);

    // Marks or unmarks the branch of the node (space or double click), while editing.
    void AlternaMarcaNo(TTreeNode *no);
    void TreeView1Change(QObject *sender, TTreeNode *no);
    void CheckListPrivClick(QObject *sender);
    void DBGridAcaoDblClick(QObject *sender);
    void DBGridAcaoTitleClick(TColumn *coluna);
    void EditConfSenhaExit(QObject *sender);

    void DsUsuStateChange(QObject *sender);
    void QueryUsuAfterScroll(TDataSet &dataSet);
    void QueryUsuAfterCancel(TDataSet &dataSet);
    void QueryUsuNewRecord(TDataSet &dataSet);
    void QueryUsuBeforePost(TDataSet &dataSet);
    void QueryUsuBeforeDelete(TDataSet &dataSet);
    void QueryUsuAfterDelete(TDataSet &dataSet);

private:
    void MontaTela();
    void AtualizaControles();
    void ReabreGrades(const Variant &codigoFuncionario);
    bool Editando() const;
    bool GradeMarcada(TQuery *query) const;
    void GravaUsuario();
    void LimpaSenhas();

    TCriadorLookup *lookupFun_ = nullptr;
    TListaMenus *listaMenus_ = nullptr;
    bool incluir_ = false;
    bool alterar_ = false;
    bool excluir_ = false;
    bool privilegiosProprio_ = false;
    bool gravacaoFalhou_ = false;
    QString loginExcluido_;
    Variant funcionarioExcluido_;
};

extern QPointer<TFormUsr> FormUsr;
