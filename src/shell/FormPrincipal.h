#pragma once

#include "core/data/Sessao.h"
#include "platform/rtl/Variant.h"
#include "platform/ui/Form.h"
#include "shell/Novidades.h"

#include <QList>
#include <QPointer>
#include <QSet>
#include <QString>

class Exception;
class TCommandBatch;
class TEdit;
class TGroupBox;
class TImage;
class TLabel;
class TMainMenu;
class TMemo;
class TPanel;
class TScrollBox;
class TSpeedButton;
class TTimer;
class TTreeView;

// One information panel of the main form: the panel, the label with its count or text, and its
// click labels.
struct TPainelInformacao
{
    TPanel *Painel = nullptr;
    TLabel *Texto = nullptr;
    TLabel *Clique = nullptr;
    TLabel *Clique2 = nullptr;
};

// The program's main window: the way into every screen (the classic menu bar or the tree menu
// with its two search boxes), the recent screens, the information panels with the company's
// pending work, the mail indicator, the news, the support links, and the two timers that watch
// the mail box and the user's session. Closing it ends the program, once every other screen is
// closed.
class TFormPrincipal : public TForm
{
    Q_OBJECT
public:
    explicit TFormPrincipal(QWidget *parent = nullptr);
    ~TFormPrincipal() override;

    // header
    TLabel *LabelEmp;
    TLabel *LabelDB;
    TLabel *LabelRelease;
    TImage *Image18;
    // tree menu
    TPanel *PanelMenu;
    TEdit *EditAtalho;
    TEdit *EditBusca;
    TImage *Image9;
    TTreeView *TreeMenu;
    TPanel *PanelInfoPesquisa;
    TLabel *Label_texto_da_pesquisa;
    TLabel *Label_texto_erro_pesquisa;
    // routine hint
    TPanel *PanelInfoRotinas;
    TLabel *Label22;
    // recent screens
    TPanel *Panel_hist;
    TScrollBox *Panel_hist_acesso;
    TLabel *Label20;
    TImage *Image15;
    TEdit *EditLimRotinas;
    TLabel *Label21;
    TImage *Image_FeldorPequeno;
    // mail
    TLabel *LabelMensagens;
    TImage *ImageCartaHabilitada;
    TImage *ImageCartaDesabilitada;
    TLabel *Label3;
    // support
    TGroupBox *GroupBox1;
    TLabel *Label11;
    TLabel *LabelManuais;
    TLabel *LabelChat;
    // information
    TGroupBox *GroupBoxInformacoes;
    TScrollBox *ScrollBoxInformacoes;
    TPanel *Panel14;
    TPainelInformacao PainelClientesNovos;
    TPainelInformacao PainelClientesSemVenda;
    TPainelInformacao PainelPedidosSeparar;
    TPainelInformacao PainelPedidosPendentes;
    TPainelInformacao PainelPedidosEspera;
    TPainelInformacao PainelNotasAtualizar;
    TPainelInformacao PainelNotasNaoEnviadas;
    TPanel *PanelCaixas;
    TMemo *MemoCx;
    TLabel *LabelFechClique;
    TPanel *PanelFatDia;
    TMemo *MemoFatDia;
    TPainelInformacao PainelEstoqueMinimo;
    TPainelInformacao PainelPedidosFaturar;
    TPainelInformacao PainelCarregamentosFaturar;
    TPainelInformacao PainelPedidosEmSeparacao;
    TPanel *PanelCatalogo;
    TLabel *Label36;
    // news
    TGroupBox *GroupBoxNovidade;
    TScrollBox *ScrollBoxNovidades;
    // timers
    TTimer *TimerCorreio;
    TTimer *TimerLogin;
    // the classic menu (the form's menu bar when conf.confmenu is not 1; its items are made
    // the first time the form shows it)
    TMainMenu *MainMenu1;

    // Handlers.
    void FormCreate(QObject *sender);
    void FormShow(QObject *sender);
    void FormClose(QObject *sender, TCloseAction &acao);
    void FormDeactivate(QObject *sender);
    void FormPaint(QObject *sender);
    void FormResize(QObject *sender);
    void FormKeyDown(QObject *sender, int &key, TShiftState shift);
    void FormKeyUp(QObject *sender, int &key, TShiftState shift);
    void TimerCorreioTimer(QObject *sender);
    void TimerLoginTimer(QObject *sender);
    void TreeMenuDblClick(QObject *sender);
    void TreeMenuKeyPress(QObject *sender, QChar &key);
    void EditAtalhoKeyPress(QObject *sender, QChar &key);
    void EditAtalhoKeyUp(QObject *sender, int &key, TShiftState shift);
    void EditAtalhoEnter(QObject *sender);
    void EditAtalhoExit(QObject *sender);
    void EditBuscaKeyUp(QObject *sender, int &key, TShiftState shift);
    void Image9Click(QObject *sender);
    void Image15Click(QObject *sender);
    void Label20Click(QObject *sender);
    void Label21Click(QObject *sender);
    void Label22Click(QObject *sender);
    void Label3Click(QObject *sender);
    void Label11Click(QObject *sender);
    // The recent-screen rows' click.
    void executaClick(QObject *sender);

    int CalcularAlturaInformacoesGerais() const;
    // Blocks the company's clients without purchases, at most once a day per workstation.
    void bloqueiaCliSemVenda();
    // Sends the user the reminder of today's payable titles, at most one a day.
    void enviaContasAPagar();

    // The application exception handler this form installs: a lost connection takes the
    // reconnect path (TrataPerdaConexao), a database refusal shows its Portuguese text
    // (TextoRecusaBanco), a text the shell's handler knows its translation (TraduzExcecao: an
    // invalid value or date the data layer refused …), anything else TextoExcecaoAplicacao.
    void TrataExcecaoAplicacao(QObject *sender, const Exception &e);
    // While the shared connection is down the two timers stand still; after a reconnect the
    // session's company and its session row are restored and the timers run again.
    void PausaTimersConexao();
    void RestauraSessaoConexao();
    // The text and flag the handler shows for a message and exception class: the message and,
    // on a line of its own, the class; the program's own refusals (class Exception, Portuguese
    // texts) show the message alone.
    static QString TextoExcecaoAplicacao(const QString &mensagem, const QString &classe);

    // Runs the two timers once, then every information panel in its fixed order.
    void AtualizaInformacoes();
    void InformaClientesNovos();
    void InformaClientesSemVenda();
    void InformaPedidosParaSeparar();
    void InformaPedidosPendentes();
    void InformaNotasParaAtualizar();
    void InformaNotasNaoEnviadas();
    void InformaCaixasAbertos();
    void InformaFaturamentoDiario();
    void InformaEstoqueMinimo();
    void InformaPedidosParaFaturar();
    void InformaCarregamentosParaFaturar();
    void InformaPedidosEmSeparacao();

    // News.
    void MostraNovidades();
    TNewsItemArray CarregaNovidades(int codigoUsuario);
    void CriaPainelNovidade(const TNewsItem &item);
    void LimpaPainelNovidades();
    void FechaNovidadeClick(QObject *sender);
    // The system's own news notes pending for the user (novusu): one panel "panel_nov_" + the
    // code each, whose click (hint: the code) opens the note (abreNovidadeClick).
    QList<int> CarregaNovidadesSistema(int codigoUsuario);
    void CriaPainelNovidadeSistema(int codigo);
    // Shows the note of the sender's hint modally; the panel goes once the note is no longer
    // pending for the user.
    void abreNovidadeClick(QObject *sender);
    static QString LimpaTextoNovidade(const QString &texto);

    // The caption after showing.
    static QString TituloPrincipal();

    // The tables and views the form's creation and showing read (the panels, the menus, the
    // recent screens, the news, the session and mail checks). The login warms a fresh
    // connection with them while the user types (AqueceConexaoLogin).
    static QStringList RelacoesAbertura();

    // The session row's address this form watches (the one the login wrote).
    QString EnderecoSessao() const { return enderecoSessao_; }

private:
    void CriaComponentes();
    TPainelInformacao CriaPainel(const QString &nome, int linhasTexto, const QString &clique,
                                 const QString &clique2 = QString());
    void ReposicionaPaineis();
    void AjustaRolagemInformacoes();
    bool DireitoPainel(const QString &chave) const;
    // A panel's count waiting for the batch AtualizaInformacoes sends.
    struct TContagemPainel
    {
        TPainelInformacao *Painel;
        int Indice;
        QString Texto;
    };
    void MostraContagens(const TCommandBatch &lote);
    QSet<QString> direitosPainel_;
    bool mapaSeparacao_ = false;
    bool representante_ = false;
    TCommandBatch *loteContagens_ = nullptr;
    QList<TContagemPainel> contagens_;
    void MostraPainelContagem(TPainelInformacao &painel, bool direito, const QString &sql,
                              const QString &texto,
                              const Variant &parametros = Variant(Sessao.CodigoEmpresa));
    void AbreTelaPainel(const QString &chave);
    void AbreItemPainel(const QString &item);
    void TimerCorreioDisparo(QObject *sender);
    void TimerLoginDisparo(QObject *sender);

    QString enderecoSessao_;
    bool sessaoEncerrada_ = false;
    bool timersPausados_ = false;
};

extern QPointer<TFormPrincipal> FormPrincipal;
