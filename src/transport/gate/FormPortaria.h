#pragma once

#include "core/forms/FormBase.h"

#include <QPointer>

#include <memory>

class TButton;
class TDateTimePicker;
class TEdit;
class TGroupBox;
class TMemo;
class TPageControl;
class TPanel;
class TSpeedButton;
class TTabSheet;
class TToolBar;
class TToolButton;
class TWizardPageControl;

// "Portaria" (key "formportaria"): the gate clerk records a trip leaving and coming back, as a
// wizard of two pages: "Tipo de Viagem" (a loading or a service trip, a gate occurrence) and
// "Portaria" (the loading's or the occurrence's information, the exit and entry groups, the
// observation). The events go through TServicoPortaria. Only the current company's loadings
// that have not both left and returned are offered. One instance.
class TFormPortaria : public TFormBase
{
    Q_OBJECT
public:
    explicit TFormPortaria(QWidget *parent = nullptr);
    ~TFormPortaria() override;

    TPanel *PanelTitulo;
    TToolBar *ToolBar1;
    TToolButton *tbAjuda, *tbSair;
    TPageControl *PageControl1;
    TTabSheet *TabSheetTipoViagem, *TabSheetPortaria;
    TButton *BtnCarregamento, *BtnServico;

    TGroupBox *GroupBoxCarregamento;
    TEdit *EditCarCod;
    TSpeedButton *bbCarregamento;
    TEdit *EditCarNumero, *EditCarData, *EditCarValor, *EditCarStatus, *EditCarQtdePedidos,
        *EditCarPeso, *EditCarVolume, *EditCarMotCod, *EditCarMotNome, *EditCarVeiCod,
        *EditCarVeiNome;

    TGroupBox *GroupBoxOcorrencia;
    TEdit *EditOcorrCod;
    TSpeedButton *bbOcorrencia;
    TEdit *EditOcorrDes, *EditOcorrVeiCod, *EditOcorrVeiNome, *EditOcorrMotCod, *EditOcorrMotNome,
        *EditOcorrServCod, *EditOcorrServNome, *EditOcorrValor, *EditOcorrEmpCod, *EditOcorrEmpNome,
        *EditOcorrDtSaida;

    TGroupBox *GroupBoxSaida, *GroupBoxEntrada;
    TEdit *EditKMSaida, *EditKMEntrada;
    TDateTimePicker *DateSaida, *TimeSaida, *DateEntrada, *TimeEntrada;
    TMemo *MemoObs;
    TEdit *EditCodPortaria; // hidden: the gate record of the loading or occurrence

    TButton *BtnVoltar, *BtnDesfazer, *BtnEntrada, *BtnSaida;

    // 0 loading, 1 gate occurrence (TServicoPortaria's origins).
    int Origem() const { return origem_; }

    void BtnCarregamentoClick(QObject *sender);
    void BtnServicoClick(QObject *sender);
    void bbCarregamentoClick(QObject *sender);
    void bbOcorrenciaClick(QObject *sender);
    void BtnSaidaClick(QObject *sender);
    void BtnEntradaClick(QObject *sender);
    void BtnDesfazerClick(QObject *sender);
    void BtnVoltarClick(QObject *sender);
    void FormKeyDown(QObject *sender, int &key, TShiftState shift) override;

    // The loading's (or occurrence's) information by its code: what a typed code shows.
    void PreencheInformacoes();
    // After a loading or occurrence was chosen: the event groups by its gate record.
    void PreparaEventos();
    // Back to the first page with nothing shown.
    void LimpaTela();

    static void RetornaSQL(QObject *sender, int tipo, QString &sql);

private:
    void MostraOrigem(int origem);
    void ReiniciaEventos();
    // A loading or occurrence chosen from its list: its information and its event groups.
    void EscolheDaLista(TEdit *codigo, QObject *sender);
    void Executa(int modo, const QString &pergunta, TEdit *km);
    int CodigoOrigem() const;

    int origem_ = 0;
    std::unique_ptr<TWizardPageControl> wizard_;
};

extern QPointer<TFormPortaria> FormPortaria;
