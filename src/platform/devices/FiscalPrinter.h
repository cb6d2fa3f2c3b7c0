#pragma once

#include "platform/rtl/Exceptions.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

// The fiscal printer (ECF) of a workstation, as the counter screens and the fiscal utilities see
// it. Every command answers with the return code of the printer library the program was written
// for (RetornoECF): 1 is success, 0 and negative values are failures. After each command the
// printer's status bytes (ACK, ST1, ST2, ST3) and, for a refusal, the printer's own text describe
// what happened. A command the printer refuses changes nothing on the printer.
//
// Real devices plug in behind this class; SimulatedFiscalPrinter keeps its memory in files.

// Return codes of the commands.
namespace RetornoECF {
inline constexpr int Ok = 1;
inline constexpr int ErroComunicacao = 0;
inline constexpr int ErroExecucao = -1;
inline constexpr int ParametroInvalido = -2;
inline constexpr int AliquotaNaoProgramada = -3;
inline constexpr int ErroAbrirPorta = -5;
inline constexpr int ImpressoraDesligada = -6;
inline constexpr int ErroGravarArquivo = -8;
inline constexpr int FormaPagamentoNaoProgramada = -24;
// The printer did not execute the command: its status bytes say why.
inline constexpr int StatusDiferente = -27;
inline constexpr int NadaParaImprimir = -28;
} // namespace RetornoECF

// The printer's answer to the last command. Ack is 6 (ACK) when the printer took the command and
// 21 (NAK) when it rejected the command as malformed; St1 and St2 are bit fields (StatusBitECF);
// St3 names the reason of a refusal (ErroECF).
struct StatusECF
{
    int Ack = 0;
    int St1 = 0;
    int St2 = 0;
    int St3 = 0;

    static constexpr int ACK = 6;
    static constexpr int NAK = 21;
};

namespace StatusBitECF {
// ST1
inline constexpr int FimPapel = 0x80;
inline constexpr int PoucoPapel = 0x40;
inline constexpr int ErroRelogio = 0x20;
inline constexpr int ImpressoraEmErro = 0x10;
inline constexpr int ComandoSemEsc = 0x08;
inline constexpr int ComandoInexistente = 0x04;
inline constexpr int CupomAberto = 0x02;
inline constexpr int NumeroParametrosInvalido = 0x01;
// ST2
inline constexpr int TipoParametroInvalido = 0x80;
inline constexpr int MemoriaFiscalLotada = 0x40;
inline constexpr int CmosNaoVolatil = 0x20;
inline constexpr int AliquotaNaoProgramada = 0x10;
inline constexpr int AliquotasLotadas = 0x08;
inline constexpr int CancelamentoNaoPermitido = 0x04;
inline constexpr int CgcIeNaoProgramados = 0x02;
inline constexpr int ComandoNaoExecutado = 0x01;
} // namespace StatusBitECF

// Reasons of a refusal, carried in St3; TextoErroECF gives the printer's text.
enum class ErroECF : int {
    Nenhum = 0,
    CupomNaoAberto,
    DocumentoAberto,
    ReducaoZEmitida,
    ReducaoZPendente,
    FimPapel,
    ItemInexistente,
    ItemJaCancelado,
    CupomEmPagamento,
    CupomNaoSubtotalizado,
    CupomSemItens,
    PagamentoInsuficiente,
    PagamentoCompleto,
    CancelamentoNaoPermitido,
    AliquotaVazia,
    AliquotaNaoProgramada,
    AliquotasLotadas,
    AliquotaJaProgramada,
    ProgramacaoAposReducaoZ,
    FormaPagamentoNaoProgramada,
    FormaPagamentoJaProgramada,
    FormasPagamentoLotadas,
    VinculadoNaoPermitido,
    RelatorioNaoAberto,
    ParametroInvalido,
    ValorInvalido,
    PortaFechada,
    ImpressoraDesligada,
    RespostaNak,
    ErroArquivo,
    SemDados,
};
QString TextoErroECF(ErroECF erro);

// Drawer states reported by VerificaEstadoGaveta.
namespace EstadoGaveta {
inline constexpr int Aberta = 0;
inline constexpr int Fechada = 1;
} // namespace EstadoGaveta

// A tax rate programmed on the printer: index "01".."16", type 'T' (ICMS) or 'S' (ISS).
struct AliquotaECF
{
    QString Indice;
    QChar Tipo;
    double Valor = 0;
};

// A payment method programmed on the printer: index "01".."20", description of at most 16
// characters, whether a linked non-fiscal receipt may follow it, and the day's total.
struct FormaPagamentoECF
{
    QString Indice;
    QString Descricao;
    bool PermiteVinculado = false;
    double TotalDia = 0;
};

// The printer's counters and the totals of the fiscal day in progress.
struct ContadoresECF
{
    int COO = 0;   // document order counter (every document printed)
    int CCF = 0;   // fiscal coupons
    int GNF = 0;   // non-fiscal operations (readings, reports, linked receipts)
    int CFC = 0;   // fiscal coupons cancelled
    int CRO = 0;   // restarts of operation
    int CRZ = 0;   // Z reductions
    double GT = 0; // grand total
    double VendaBrutaDia = 0;
    double CancelamentosDia = 0;
    double DescontosDia = 0;
    double AcrescimosDia = 0;
    QDate DataMovimento; // fiscal day in progress; invalid when nothing happened since the last Z
    QDate DataUltimaReducaoZ;
};

// What DownloadMFD and FormatoDadosMFD select of the printer's memory tape.
enum class TipoDownloadMFD : int {
    Total = 0, // the whole memory
    Data = 1,  // inicio and fim are dates, "dd/mm/yyyy" or "ddmmyyyy"
    COO = 2,   // inicio and fim are document numbers
};

// Fiscal files the printer writes from its memory for a period.
enum class FinalidadeArquivoMFD : int {
    Sintegra = 7, // records 60M, 60A, 60D, 60I and 60R of the period
    Sped = 8,     // records C400 to C490 of the period (for one CFOP when one is given)
};

// A failure of the fiscal printer reported to the caller: the printer's text, the return code
// and the status bytes.
class EFiscalPrinter : public Exception
{
public:
    explicit EFiscalPrinter(const QString &message, int retorno = RetornoECF::ErroExecucao,
                            const StatusECF &status = StatusECF());

    int Retorno() const { return retorno_; }
    StatusECF Status() const { return status_; }
    QString ClassName() const override;

private:
    int retorno_;
    StatusECF status_;
};

class FiscalPrinter
{
public:
    virtual ~FiscalPrinter();

    // The model name the factory knows the device by ("SIMULADOR").
    virtual QString Modelo() const = 0;

    // Connection settings, read when the port is opened.
    QString Porta() const { return porta_; }
    void SetPorta(const QString &porta) { porta_ = porta; }
    int Velocidade() const { return velocidade_; }
    void SetVelocidade(int velocidade) { velocidade_ = velocidade; }

    virtual int AbrePorta() = 0;
    virtual int FechaPorta() = 0;
    virtual bool PortaAberta() const = 0;

    // Status bytes of the last command and the printer's text of its refusal ("" on success).
    virtual StatusECF Status() const = 0;
    virtual QString UltimaMensagem() const = 0;
    // Asks the printer for its status (ACK, ST1, ST2, ST3) of the last command.
    virtual int RetornoImpressora(StatusECF &status) = 0;

    // Fiscal coupon: open, sell items, totalise (with a discount when negative or an increase
    // when positive, in currency), pay, close. CancelaCupom cancels the open coupon, or the last
    // coupon while it is still the printer's last document of the day.
    virtual int AbreCupom(const QString &cpfCnpj = QString(), const QString &nome = QString(),
                          const QString &endereco = QString()) = 0;
    // aliquota: a programmed rate as text ("18,00"), its index ("01"), or "II" (exempt),
    // "FF" (tax substitution), "NN" (not levied). tipoDesconto "%" or "$"; descontoAcrescimo
    // "D" for a discount, "A" for an increase.
    virtual int VendeItem(const QString &codigo, const QString &descricao, const QString &aliquota,
                          double quantidade, double valorUnitario, double desconto = 0,
                          const QString &unidade = QStringLiteral("UN"),
                          const QString &tipoDesconto = QStringLiteral("%"),
                          const QString &descontoAcrescimo = QStringLiteral("D")) = 0;
    virtual int CancelaItem(int numeroItem) = 0;
    virtual int SubtotalizaCupom(double descontoAcrescimo = 0,
                                 const QString &mensagem = QString()) = 0;
    virtual int EfetuaPagamento(const QString &indiceForma, double valor,
                                const QString &observacao = QString(), bool vinculado = false) = 0;
    virtual int FechaCupom(const QString &mensagem = QString()) = 0;
    virtual int CancelaCupom() = 0;

    // Non-fiscal documents: the receipt linked to a payment of the last coupon, and the
    // management report (free text lines).
    virtual int AbreComprovanteVinculado(const QString &indiceForma, double valor,
                                         const QString &coo = QString()) = 0;
    virtual int UsaComprovanteVinculado(const QString &texto) = 0;
    virtual int FechaComprovanteVinculado() = 0;
    virtual int RelatorioGerencial(const QString &texto) = 0;
    virtual int FechaRelatorioGerencial() = 0;

    // Readings. ReducaoZ with an empty date and time uses the printer's clock.
    virtual int LeituraX() = 0;
    virtual int ReducaoZ(const QString &data = QString(), const QString &hora = QString()) = 0;
    virtual int LeituraMemoriaFiscalData(const QDate &inicio, const QDate &fim) = 0;
    virtual int LeituraMemoriaFiscalReducao(int crzInicial, int crzFinal) = 0;

    // Memory tape (MFD): DownloadMFD copies the selected part into a file; FormatoDadosMFD
    // turns a downloaded file into text. ArquivoMFD writes the period's fiscal file.
    virtual int DownloadMFD(const QString &arquivo, TipoDownloadMFD tipo,
                            const QString &inicio = QString(), const QString &fim = QString()) = 0;
    virtual int FormatoDadosMFD(const QString &origem, const QString &destino,
                                TipoDownloadMFD tipo = TipoDownloadMFD::Total,
                                const QString &inicio = QString(),
                                const QString &fim = QString()) = 0;
    virtual int ArquivoMFD(const QDate &inicio, const QDate &fim, const QString &arquivo,
                           FinalidadeArquivoMFD finalidade, const QString &cfop = QString()) = 0;
    // The CAT-52 file of one day ("dd/mm/yyyy") from a file written by DownloadMFD. The file is
    // written by the printer's library in its own folder, named after the printer's serial
    // number and the day ("<serie>_<yyyymmdd>.txt"); its full path comes back in arquivoGerado
    // (a name handed in is ignored). A day the downloaded file holds nothing of is refused.
    virtual int GeraRegistrosCAT52MFDEx(const QString &arquivoMFD, const QString &dia,
                                        QString &arquivoGerado) = 0;

    // Information.
    virtual int NumeroCupom(QString &coo) = 0; // the last document's COO, six digits
    virtual int NumeroSerie(QString &serie) = 0;
    virtual int Contadores(ContadoresECF &contadores) = 0;
    // The day's partial totals as one text of 14-digit fields (value × 100): the rate indexes 01
    // to 16, then exempt, substitution, not levied, cancellations, discounts and increases.
    virtual int VerificaTotalizadoresParciais(QString &totais) = 0;

    // Programming.
    virtual int Aliquotas(QList<AliquotaECF> &aliquotas) = 0;
    virtual int ProgramaAliquota(double valor, QChar tipo = QLatin1Char('T'),
                                 const QString &posicao = QString()) = 0;
    virtual int FormasPagamento(QList<FormaPagamentoECF> &formas) = 0;
    virtual int ProgramaFormaPagamento(const QString &descricao, bool permiteVinculado = true,
                                       const QString &posicao = QString()) = 0;

    // Cash drawer: AcionaGaveta opens it; the state is EstadoGaveta::Aberta or Fechada.
    virtual int AcionaGaveta() = 0;
    virtual int VerificaEstadoGaveta(int &estado) = 0;

    // The programmed rate of that value (and type, ' ' for any) and the programmed payment
    // method of that description (case and surrounding blanks ignored); none when the printer
    // has no such entry or cannot be asked.
    std::optional<AliquotaECF> AchaICMSAliquota(double valor, QChar tipo = QLatin1Char(' '));
    std::optional<FormaPagamentoECF> AchaFPGDescricao(const QString &descricao);

    // Raised with the lines each command prints on the paper roll (48 columns).
    std::function<void(const QStringList &linhas)> OnBobinaAdicionaLinhas;

private:
    QString porta_;
    int velocidade_ = 9600;
};
