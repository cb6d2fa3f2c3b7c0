#pragma once

#include "platform/ui/Form.h"

#include <QString>

class TButton;
class TComboBox;
class TDataSet;
class TDataSource;
class TDBEdit;
class TLabel;
class TMemo;
class TPageControl;
class TDBGrid;
class TEdit;
class TPainelHistoricoCliente;
class TStatusBar;
class TQuery;
class TTabSheet;
class TUpdateSQL;

// "Visita": one visit with its text and comment thread. Created by its caller, given the visit
// and the mode ("G" management: the visit's date and codes can be corrected, the visit deleted
// and comments added; any other mode: comments are answered), shown modally and freed by the
// caller (AbreVisita does all of it). The comments are written through ComentariosVisita: a
// comment keeps its key and is answered once.
class TFrmManVisitasVisu : public TForm
{
    Q_OBJECT
public:
    // The rights are those of the screen that opens the sheet (its form key).
    explicit TFrmManVisitasVisu(const QString &chaveTela = QString(), QWidget *parent = nullptr);
    ~TFrmManVisitasVisu() override;

    // Opens the sheet of `visita` in `modo` with the rights of the screen `chaveTela`, modally,
    // and frees it afterwards.
    static void AbreVisita(int visita, const QString &modo, const QString &chaveTela);

    // Loads the visit (and its comments); call before showing.
    void Carrega(int visita, const QString &modo);

    QString Modo;
    bool PodeAlterar = false, PodeExcluir = false;

    TQuery *QVisita, *QComentario;
    TUpdateSQL *UsVisita;
    TDataSource *DsVisita, *DsComentario;
    TPageControl *PageControl1;
    TTabSheet *TabSheetVisita, *TabSheetCliente, *TabSheetPedido;
    // Page "Cliente": the client's registration, addresses, references and portfolio
    // (read-only), then his history.
    TPageControl *PageControlCli;
    TTabSheet *TabSheetCadastro, *TabSheetEnderecos, *TabSheetReferencias, *TabSheetCarteira;
    TQuery *QPar, *QCli, *QCliR, *QCliBan;
    TDataSource *DsPar, *DsCli, *DsCliR, *DsCliBan;
    TLabel *LabelCodCli;
    // The descriptions of the client's codes, in the order of their one statement.
    TEdit *EditMunDes, *EditMunUF, *EditMunEntDes, *EditMunEntUF, *EditMunCobDes, *EditMunCobUF,
        *EditRADes, *EditLocDes, *EditPromDes, *EditLPDes, *EditVendDes, *EditGrupoDes,
        *EditAreaDes;
    TMemo *MemoRefEnt, *MemoRefCob, *MemoCliObs;
    TComboBox *ComboBen;
    TPainelHistoricoCliente *PainelHistorico;
    TStatusBar *StatusBar1;
    // Page "Pedido": the visit's order (read-only).
    TQuery *QPedido, *QItens;
    TDataSource *DsPedido, *DsItens;
    TLabel *LabelCodPedido;
    TEdit *EditVendedorPV, *EditTCPV, *EditPPPV, *EditOpnfPV, *EditTotalPV;
    TMemo *MemoObsNF, *MemoDadosCob;
    TDBGrid *DBGridItens;
    TDBEdit *DBEditCodigo, *DBEditAgendamento, *DBEditVendLancou, *DBEditRealizacao,
        *DBEditVendRealizou, *DBEditLancamento;
    TComboBox *ComboTipo, *ComboAtend, *ComboNat;
    TButton *BtnAlterar, *BtnGravar, *BtnExcluir;
    TMemo *MemoTexto, *MemoComentario, *MemoResposta;
    TLabel *LabelcDe, *LabelcData, *LabelrDe, *LabelrData;
    TButton *BtnIncluirCom, *BtnExcluirCom, *BtnGravarCom;
    TButton *BtnPrimeiro, *BtnAnterior, *BtnProximo, *BtnUltimo;

    bool EditandoVisita() const;
    // 'C' writing a new comment, 'R' writing an answer, 0 otherwise.
    char EscrevendoComentario() const { return escrevendo_; }

    void BtnAlterarClick(QObject *sender);
    void BtnGravarClick(QObject *sender);
    void BtnExcluirClick(QObject *sender);
    void BtnIncluirComClick(QObject *sender);
    void BtnExcluirComClick(QObject *sender);
    void BtnGravarComClick(QObject *sender);
    void FormKeyDown(QObject *sender, int &key, TShiftState shift);

private:
    void MostraVisita();
    void MontaCliente();
    void MostraCliente();
    void MostraPedido();
    void MostraComentario();
    void AbreComentarios(int manterChave);
    void AtualizaBotoes();
    void CancelaComentario();
    // While the visit is edited: the question, the edit dropped on yes; false on no.
    bool CancelaAlteracao();

    int visita_ = 0;
    char escrevendo_ = 0;
};
