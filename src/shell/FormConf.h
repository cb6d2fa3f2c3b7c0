#pragma once

#include "core/forms/FormCRUD.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <memory>

enum class TFonteTelaConf;

class QWidget;
class TButton;
class TComboBox;
class TCriadorLookup;
class TDBEdit;
class TDBGrid;
class TDMConf;
class TDataSet;
class TEdit;
class TField;
class TLabel;
class TMemo;
class TMemoCRUD;
class TPageControl;
class TPainelGRID;
class TPanel;
class TQuery;
class TSpeedButton;

// "Configurações do Sistema" (form key "formconf"): the current company's `conf` row and the
// tables kept with it (printers, automatic prints, default client, collection-ruler messages,
// point-of-sale settings and terminals), all held by TDMConf, edited on twenty pages. The row
// is altered here, never inserted or deleted (rights read with the restriction "ie").
//
// Data controls are named after their column: DBCheckBox_<column>, DBEdit_<column>,
// DBRadioGroup_<column>, DBComboBox_<column> (a second control of the same column ends in
// "_2"); a code box's description is EditDes_<column> and its list button bb_<column>.
class TFormConf : public TFormCRUD
{
    Q_OBJECT
public:
    explicit TFormConf(QWidget *parent = nullptr);
    ~TFormConf() override;

    TDataSource *ObtemDataSource() override;
    std::unique_ptr<TControleCRUD> CriaControle() override;
    QString RestricoesPrivilegios() const override { return QStringLiteral("ie"); }

    void FormShow(QObject *sender) override;
    void FormClose(QObject *sender, TCloseAction &action) override;
    void FormKeyDown(QObject *sender, int &key, TShiftState shift) override;
    void FormKeyPress(QObject *sender, QChar &key) override;

    TDMConf *DM() const { return dm_; }

    TPanel *PanelTitulo = nullptr;
    TPageControl *PageControl1 = nullptr;

    // Hand-filled controls.
    TMemo *MemoObsNF = nullptr;         // conf.confmensnf
    TMemo *MemoObsRomaneio = nullptr;   // conf.conf_obs_romaneio
    TMemo *MemoBloqObs = nullptr;       // confclipadrao.ccpbloqobs
    TComboBox *ComboOrdemMap = nullptr; // conf_ordem_map - 1
    TComboBox *ComboHoraIni = nullptr;
    TComboBox *ComboMinIni = nullptr;
    TComboBox *ComboSegIni = nullptr;
    TComboBox *ComboHoraFim = nullptr;
    TComboBox *ComboMinFim = nullptr;
    TComboBox *ComboSegFim = nullptr;
    TLabel *LabelMapPVLay = nullptr;
    TDBEdit *DBEditMapPVLay = nullptr;
    TSpeedButton *bbDirInst = nullptr;
    TSpeedButton *bbLogo = nullptr;

    // Collection ruler.
    TEdit *EditDias = nullptr;
    TEdit *EditMensagem = nullptr;
    TEdit *EditSMS = nullptr;
    TDBGrid *GridRegua = nullptr;
    TButton *btTestar = nullptr;

    // Printers and automatic prints.
    TDBGrid *GridImpressora = nullptr;
    TDBGrid *GridEsi = nullptr;

    // Default client's collection types.
    TEdit *EditTipoCob = nullptr;
    TEdit *EditTipoCobDes = nullptr;
    TSpeedButton *bbTipoCob = nullptr;
    TEdit *EditSeqTC = nullptr;
    TDBGrid *GridTC = nullptr;
    // Entry panel over GridTC: the type's code is the key (with its lookup), its description
    // goes with it, Enter in "Sequência" confirms.
    TPainelGRID *PainelTC = nullptr;

    // Point-of-sale terminals.
    TEdit *EditPdvDes = nullptr;
    TEdit *EditPdvNum = nullptr;
    TEdit *EditPdvCx = nullptr;
    TSpeedButton *bbPdvCx = nullptr;
    TEdit *EditPdvCli = nullptr;
    TSpeedButton *bbPdvCli = nullptr;
    TEdit *EditPdvIP = nullptr;
    TEdit *EditPdvDB = nullptr;
    TEdit *EditPdvPorta = nullptr;
    TEdit *EditPdvUsu = nullptr;
    TEdit *EditPdvPass = nullptr;
    TDBGrid *GridPDV = nullptr;
    // Entry panel over GridPDV: the terminal's number is the key, Enter in "DB.Password"
    // confirms.
    TPainelGRID *PainelPDV = nullptr;

    void tbAlterarClick(QObject *sender);
    void tbGravarClick(QObject *sender);
    void btTestarClick(QObject *sender);
    void bbDirInstClick(QObject *sender);
    void bbLogoClick(QObject *sender);

    // The save of the configuration (the handler of "&Gravar"): true when everything was
    // written and committed; a refused value or a failed write has been shown.
    bool Gravar();

    // Refreshes the hand-filled controls from the row (after it was opened, scrolled or
    // cancelled).
    void AtualizaControlesRegistro();
    // Toolbar and controls by the row's state.
    void AtualizaEstadoControles();

    // Collection-ruler entry: leaving "Dias", Enter in "SMS", double click on the grid.
    void EditDiasExit(QObject *sender);
    void ConfirmaRegua();
    void GridReguaDblClick(QObject *sender);

    // Before a collection type is confirmed: the typed code must be a collection type usable
    // in sales; its description is taken with it.
    void PainelTCAntesConfirmar();

    // The descriptions of the code boxes shown beside them.
    void PreencheDescricoes();

private:
    struct TPagina;
    TPagina *NovaPagina(const QString &caption);
    QWidget *Secao(TPagina *pagina, const QString &grupo);
    void Linha(QWidget *secao, QWidget *a, QWidget *b = nullptr, QWidget *c = nullptr,
               QWidget *d = nullptr, QWidget *e = nullptr);
    QWidget *Check(QWidget *secao, const QString &caption, const QString &coluna,
                   TDataSource *fonte = nullptr, const QString &sufixo = QString());
    TDBEdit *Caixa(QWidget *secao, const QString &caption, const QString &coluna,
                   TDataSource *fonte = nullptr, int largura = 0, QWidget *depois = nullptr);
    QWidget *Radio(QWidget *secao, const QString &caption, const QString &coluna,
                   const QStringList &valores, const QStringList &itens, int colunas = 1,
                   TDataSource *fonte = nullptr);
    QWidget *Lista(QWidget *secao, const QString &caption, const QString &coluna,
                   const QStringList &itens, TDataSource *fonte = nullptr);
    TDBEdit *CaixaCodigo(QWidget *secao, const QString &caption, const QString &coluna,
                         TDataSource *fonte = nullptr);
    void MarcaPagina(TDataSource *fonte, const QString &coluna);
    void MontaPaginas();
    void MontaParte(QWidget *secao, const QString &nome);
    TDataSource *FonteTela(TFonteTelaConf fonte) const;
    void CriaLookups();
    void CriaPaineis();
    void LigaEventos();

    TField &Campo(const QString &coluna) const;
    static void ConfirmaEdicao(TQuery *query);
    QList<QWidget *> ControlesSoAlterando() const;

    TDMConf *dm_ = nullptr;
    std::unique_ptr<TMemoCRUD> memoBloq_;
    TCriadorLookup *lookupTC_ = nullptr;
    QString textoNF_;
    QString textoRomaneio_;
    QList<TPagina *> paginas_;
    QList<QWidget *> botoesLista_;
    QList<QWidget *> entradasTC_;
    QList<QWidget *> entradasPDV_;
    QList<QWidget *> semEnter_;
};

extern QPointer<TFormConf> FormConf;

// Registers the screen with the menu: "formconf" opens it.
void RegistrarTelaConf();
