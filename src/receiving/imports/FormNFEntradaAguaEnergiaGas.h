#pragma once

#include "core/forms/ControladorCadastro.h"
#include "core/forms/FormCRUDDataSet.h"

#include <QPointer>
#include <QString>
#include <QStringList>

class TComboBox;
class TDBEdit;
class TDBGrid;
class TDMServ;
class TDateTimePicker;
class TEdit;
class TMemo;
class TPageControl;
class TPanel;
class TSpeedButton;
class TTabSheet;

// "Entrada de Água/Energia Elétrica/Gás" (form key "formnfentradaaguaenergiagas"): the bills of
// water, electricity, gas and other services the company receives, each a serv row with a
// model and its lines, saved with its payable title (TDMServ, one per open screen). A saved bill
// is shown, searched and deleted, never altered here.
class TFormNFEntradaAguaEnergiaGas : public TFormCRUDDataSet, public TTelaCadastro
{
    Q_OBJECT
public:
    explicit TFormNFEntradaAguaEnergiaGas(QWidget *parent = nullptr);
    ~TFormNFEntradaAguaEnergiaGas() override;

    TPageControl *PageControl1 = nullptr;
    TTabSheet *TabSheet1 = nullptr, *TabSheet2 = nullptr;
    // Header ("Cabeçalho").
    TDBEdit *DBEdit4 = nullptr, *DBEdit8 = nullptr, *DBEdit3 = nullptr, *DBEdit1 = nullptr,
            *DBEdit5 = nullptr, *DBEdit6 = nullptr, *DBEdit2 = nullptr, *DBEditTC = nullptr,
            *DBEditTotal = nullptr;
    TEdit *EditCliDes = nullptr, *EditFantDes = nullptr, *EditOPNFDes = nullptr,
          *EditTCDes = nullptr;
    TSpeedButton *bbCli = nullptr, *sbCli = nullptr, *bbOPNF = nullptr, *bbTC = nullptr;
    TDateTimePicker *DTPVenc = nullptr;
    TComboBox *cbServModelo = nullptr, *cbCodConsumo = nullptr, *cbTipoLigacao = nullptr,
              *cbGrupoTensao = nullptr;
    TMemo *MemoObsServ = nullptr;
    // Lines ("Itens"): their editors in PanelItem, the grid below it.
    TPanel *PanelItem = nullptr;
    TEdit *EditProServCod = nullptr, *EditProServDes = nullptr, *EditVlVenda = nullptr,
          *EditServIObs = nullptr, *EditCFOP = nullptr, *EditCST = nullptr,
          *EditCSTPisCofins = nullptr;
    TSpeedButton *bbProServ = nullptr, *bbCFOP = nullptr, *bbCST = nullptr,
                 *bbCSTPisCofins = nullptr;
    TEdit *EditAliqICMS = nullptr, *EditBCICMS = nullptr, *EditVLICMS = nullptr,
          *EditAliqICMSST = nullptr, *EditBCICMSST = nullptr, *EditVLICMSST = nullptr,
          *EditAliqPIS = nullptr, *EditBCPIS = nullptr, *EditVLPIS = nullptr,
          *EditAliqCOFINS = nullptr, *EditBCCOFINS = nullptr, *EditVLCOFINS = nullptr;
    TDBGrid *DBGrid2 = nullptr;

    TDMServ *DM() const { return dm_; }
    TDataSource *ObtemDataSource() override;

    void FormCreate(QObject *sender) override;
    void FormShow(QObject *sender) override;
    void FormKeyPress(QObject *sender, QChar &key) override;
    void EstadoCRUD1aoMudarDeRegistro(TDataSet &dataSet);
    void EstadoCRUD1aoMudarDeEstado(TEstadoTela estado);
    // The lookups' statements (kind 1 by code, kind 2 the listing) by editor or button name.
    void RetornaSQLLookup(QObject *sender, int tipo, QString &sql) const;

    void tbNovoClick(QObject *sender);
    void tbGravarClick(QObject *sender);
    void tbExcluirClick(QObject *sender);
    void tbBuscarClick(QObject *sender);
    void sbCliClick(QObject *sender);
    void cbServModeloChange(QObject *sender);
    void EditProServCodExit(QObject *sender);
    void DBGrid2DblClick(QObject *sender);
    // The three tax values of the line: base × rate / 100.
    void CalculaImpostos();
    void IncluiItem();
    void LimpaItem();

    // The choice lists' entries; a list's stored code is its chosen text's first characters.
    static QStringList ClassesConsumo(const QString &modelo);

private:
    void MontaTela();
    void MontaCabecalho(QWidget *p);
    void MontaItens(QWidget *pagina);
    void VerificaServicoExistente();
    void CarregaItem();
    void AtualizaTotal();
    void MostrandoFalha(const std::function<void()> &acao);
    TField &Campo(const char *nome) const;
    TDMServ *dm_ = nullptr;
    QString observacaoCarregada_;
};

extern QPointer<TFormNFEntradaAguaEnergiaGas> FormNFEntradaAguaEnergiaGas;
