#pragma once

#include "core/forms/ControladorCadastro.h"
#include "core/forms/FormBase.h"

#include <QPointer>
#include <QString>

#include <memory>

class TButton;
class TCriadorLookup;
class TDBGrid;
class TDataSource;
class TEdicaoEmCache;
class TEdit;
class TGroupBox;
class TLabel;
class TPageControl;
class TQuery;
class TSQLParametrizado;
class TSpeedButton;
class TTabSheet;

// The report project of the clients with special payment plans: each client listed with his
// plans, "Data", "Vendedor" and "QtdeClientes" (datasets "RvQCli" and "RvQPP").
extern const QString ProjetoCliXCliPP;
void RegistrarProjetoCliXCliPP();

// The filters of the clients with special payment plans, as typed (empty: not filtered).
struct TFiltrosCliPP
{
    QString Vendedor;
    QString Localidade;
    QString Rota;
    QString TipoCobranca; // the client's first collection type
    QString RamoAtividade;
    QString AreaVenda;
};

// "Manutenção dos Planos de Pagamentos do Cliente" (form key "formclipp", help topic 88): the
// special payment plans of one client (clipp, over the sales data module's QueryCliPP) and the
// list of the clients that have them.
//
// Page "Planos": "&Buscar" chooses the client; "&Alterar" enters the editing mode, where plans
// are added, changed and deleted in the dataset's cache only; "&Gravar" writes them all in one
// transaction of its own, Esc (or closing, "Não") gives them all up. No transaction is held
// while the user types, so nothing is locked meanwhile. The plan lookup offers only the plans
// whose default column is a column of the price book of the client's locality (the client's
// code bound, never written into the statement). "&Excluir" deletes every special plan of the
// client.
//
// Page "Clientes / PP Especiais": the clients with special plans by six filters (every code
// bound), each client's plans below, and the printed list ("CliXCliPP.RAV").
class TFormCliPP : public TFormBase, public TTelaCadastro
{
    Q_OBJECT
public:
    explicit TFormCliPP(QWidget *parent = nullptr);
    ~TFormCliPP() override;

    TQuery *QueryCliPP; // the data module's
    TDataSource *DsCliPP;
    TPageControl *PageControl1;
    TTabSheet *TabSheetPlanos;
    TTabSheet *TabSheetClientes;

    // "Planos".
    TEdit *EditCliCod; // hidden
    TEdit *EditCliDes;
    TDBGrid *DBGrid1;
    TGroupBox *GroupBox1; // "Colunas Especiais"
    TEdit *EditPPCod;
    TSpeedButton *bbPP;
    TEdit *EditPPDes;
    TEdit *EditCLPCod;
    TSpeedButton *bbCLP;
    TEdit *EditCLPDes;
    TEdit *EditCLPDias;
    TEdit *EditTipo;
    TEdit *EditParc;
    TEdit *EditPzMedio;
    TEdit *EditPercFin;
    TEdit *EditDesc;
    TEdit *EditProrrog;

    // "Clientes / PP Especiais".
    TEdit *EditRCA;
    TEdit *EditRCADes;
    TSpeedButton *bbRCA;
    TEdit *EditLoc;
    TEdit *EditLocDes;
    TSpeedButton *bbLoc;
    TEdit *EditRota;
    TEdit *EditRotaDes;
    TSpeedButton *bbRota;
    TEdit *EditTC;
    TEdit *EditTCDes;
    TSpeedButton *bbTC;
    TEdit *EditRA;
    TEdit *EditRADes;
    TSpeedButton *bbRA;
    TEdit *EditAV;
    TEdit *EditAVDes;
    TSpeedButton *bbAV;
    TButton *btSelecionar;
    TButton *btImprimir;
    TQuery *QCli;
    TDataSource *DsCli;
    TDBGrid *DBGridCli;
    TQuery *QPP;
    TDataSource *DsPP;
    TDBGrid *DBGridPP;

    bool EmEdicao() const;

    // The client whose plans are shown (after "&Buscar"): the code panel, the plan lookup bound
    // to him, his rows read.
    void EscolheCliente(int cliente);

    // The selection of "&Selecionar": every filter that is filled, its code bound.
    static void MontaSQLClientes(const TFiltrosCliPP &filtros, TSQLParametrizado &sql);

    // The lookups of the entry fields (kind 1 by the code, kind 2 the listing).
    void RetornaSQLLookup(QObject *controle, int tipo, QString &sql);
    // Leaving "Plano de Pagamento" with a plan found: its default column, then the question
    // when the client has that plan already.
    void VerificaPlanoExistente();
    // Leaving "Condições (Parc.)": the days in ascending order and, when empty, the average.
    void NormalizaCondicoes();
    // Enter in "Qtde. Dias Prorr.": the row checked and written into the cache.
    void GravaPlano();
    void HabilitaEdicao(bool habilita);
    void LimpaCampos();

    void tbBuscarClick(QObject *sender);
    void tbAlterarClick(QObject *sender);
    void tbGravarClick(QObject *sender);
    void tbExcluirClick(QObject *sender);
    void DBGrid1DblClick(QObject *sender);
    void btSelecionarClick(QObject *sender);
    void btImprimirClick(QObject *sender);

    void FormShow(QObject *sender) override;
    void FormClose(QObject *sender, TCloseAction &action) override;
    void FormKeyDown(QObject *sender, int &key, TShiftState shift) override;
    void FormKeyPress(QObject *sender, QChar &key) override;

private:
    void MontaTela();
    void MontaPaginaPlanos(QWidget *pagina);
    void MontaPaginaClientes(QWidget *pagina);
    void AbrePlanos();
    void AtualizaBotoes();
    // The plan's default column, its name and its days.
    void PreencheColunaPadrao();
    void PreencheDiasColuna();
    // True when the statement of kind 1 of the control finds the code.
    bool CodigoValido(QWidget *codigo);
    // A warning and the focus to the field; false.
    static bool Recusa(TEdit *campo, const QString &mensagem);

    std::unique_ptr<TEdicaoEmCache> edicao_;
    TCriadorLookup *lookupPP_ = nullptr;
    TCriadorLookup *lookupCLP_ = nullptr;
};

extern QPointer<TFormCliPP> FormCliPP;
