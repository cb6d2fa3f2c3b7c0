#pragma once

#include "platform/devices/FiscalPrinter.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

// The fiscal-printer component the fiscal screens drive: a thin layer over the workstation's
// FiscalPrinter (WorkstationFiscalPrinter(), or the device handed in). It keeps the connection
// settings the screens give it (model, port, baud rate, interval after a command), is activated
// on demand (the port opened) and deactivated before a call of the printer's library so that the
// library can use the port. Every command is forwarded to the device; a refusal raises
// EFiscalPrinter with the printer's own text, its return code and status bytes.
//
// The model only steers the screens' branches (which library calls they make): the device is
// whatever the workstation has. The paper roll: each command's printed lines are kept as HTML
// lines (MemoBobina) and handed to OnBobinaAdicionaLinhas while the component is active.
class TFisECF
{
public:
    enum TModeloECF { ecfDaruma, ecfBematech };

    // Over the workstation's printer, looked up at activation.
    TFisECF();
    // Over a given device (not owned), for programs that keep their own.
    explicit TFisECF(FiscalPrinter *dispositivo);
    ~TFisECF();
    TFisECF(const TFisECF &) = delete;
    TFisECF &operator=(const TFisECF &) = delete;

    TModeloECF Modelo() const { return modelo_; }
    void SetModelo(TModeloECF modelo) { modelo_ = modelo; }
    QString Porta() const { return porta_; }
    void SetPorta(const QString &porta) { porta_ = porta; }
    int Velocidade() const { return velocidade_; }
    void SetVelocidade(int velocidade) { velocidade_ = velocidade; }
    int IntervaloAposComando() const { return intervalo_; }
    void SetIntervaloAposComando(int ms) { intervalo_ = ms; }

    // The device driven: its model name and, for the simulator, its folder ("SIMULADOR – /pasta").
    // Raises as WorkstationFiscalPrinter() does when the workstation names no printer.
    QString Dispositivo();

    bool Ativo() const { return ativo_; }
    // Opens the device's port with the port and baud rate set here (already open: taken as it
    // is). A refusal raises and leaves the component inactive.
    void Ativar();
    // Closes the port, so that the printer's library may use it.
    void Desativar();

    // Rates and payment methods as the printer holds them, read again by the Carrega… calls.
    void CarregaAliquotas();
    const QList<AliquotaECF> &Aliquotas() const { return aliquotas_; }
    std::optional<AliquotaECF> AchaICMSAliquota(double valor, QChar tipo = QLatin1Char(' '));
    void ProgramaAliquota(double valor, QChar tipo, const QString &posicao = QString());
    void CarregaFormasPagamento();
    const QList<FormaPagamentoECF> &FormasPagamento() const { return formas_; }
    std::optional<FormaPagamentoECF> AchaFPGDescricao(const QString &descricao);
    void ProgramaFormaPagamento(const QString &descricao, bool permiteVinculado = true,
                                const QString &posicao = QString());

    // The coupon, in the device's terms (FiscalPrinter).
    void AbreCupom(const QString &cpfCnpj = QString(), const QString &nome = QString(),
                   const QString &endereco = QString());
    void VendeItem(const QString &codigo, const QString &descricao, const QString &aliquota,
                   double quantidade, double valorUnitario, double desconto = 0,
                   const QString &unidade = QStringLiteral("UN"),
                   const QString &tipoDesconto = QStringLiteral("%"),
                   const QString &descontoAcrescimo = QStringLiteral("D"), int departamento = -1);
    void SubtotalizaCupom(double descontoAcrescimo = 0, const QString &mensagem = QString());
    void EfetuaPagamento(const QString &indiceForma, double valor,
                         const QString &observacao = QString(), bool vinculado = false);
    void FechaCupom(const QString &mensagem = QString());
    void CancelaCupom();

    // The last document's number and the printer's serial.
    QString NumCupom();
    QString NumSerie();

    void LeituraX();
    // No date: the printer's clock.
    void ReducaoZ(const QDateTime &data = QDateTime());

    // The printer's fiscal file of a period: purpose 7 the Sintegra records, 8 the SPED ones.
    // `documentos` selects the kinds of document (kept for the library's sake; the device takes
    // the whole period). Another purpose raises.
    static constexpr int FinalidadeSintegra = 7;
    static constexpr int FinalidadeSped = 8;
    void ArquivoMFD_DLL(const QDateTime &inicio, const QDateTime &fim, const QString &arquivo,
                        int documentos, int finalidade);

    // The paper roll printed while the component was active, one HTML line per printed line.
    const QStringList &MemoBobina() const { return bobina_; }
    std::function<void(const QStringList &linhasHtml)> OnBobinaAdicionaLinhas;

    // The device (the workstation's when none was given); raises when there is none.
    FiscalPrinter &Impressora();

private:
    void Verifica(int retorno);
    void AoImprimir(const QStringList &linhas);

    FiscalPrinter *dispositivo_ = nullptr;
    FiscalPrinter *ligado_ = nullptr; // the device whose roll event is ours
    std::function<void(const QStringList &)> eventoAnterior_;
    TModeloECF modelo_ = ecfBematech;
    QString porta_ = QStringLiteral("COM1");
    int velocidade_ = 9600;
    int intervalo_ = 50;
    bool ativo_ = false;
    QList<AliquotaECF> aliquotas_;
    QList<FormaPagamentoECF> formas_;
    QStringList bobina_;
};
