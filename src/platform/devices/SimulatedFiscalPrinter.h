#pragma once

#include "platform/devices/FiscalPrinter.h"

#include <QDateTime>
#include <functional>
#include <memory>

// A fiscal printer kept in a folder, for workstations without one and for tests. It behaves as
// a printer does: it keeps its counters, totals, programmed rates and payment methods, the
// document in progress, the Z reductions and the drawer in "estado.json" (rewritten whole
// through a temporary file after every command), prints each line on the paper roll
// "bobina.txt" (UTF-8), keeps its memory tape in "mfd.txt" and its coupons in "cupons.jsonl",
// and refuses what a printer refuses (selling with no coupon open, a second Z reduction on the
// same day, printing without paper ...). Several objects over one folder see the same printer:
// every command reads the state file first.
class SimulatedFiscalPrinter : public FiscalPrinter
{
public:
    explicit SimulatedFiscalPrinter(const QString &pasta);
    ~SimulatedFiscalPrinter() override;

    QString Modelo() const override;

    int AbrePorta() override;
    int FechaPorta() override;
    bool PortaAberta() const override;

    StatusECF Status() const override;
    QString UltimaMensagem() const override;
    int RetornoImpressora(StatusECF &status) override;

    int AbreCupom(const QString &cpfCnpj = QString(), const QString &nome = QString(),
                  const QString &endereco = QString()) override;
    int VendeItem(const QString &codigo, const QString &descricao, const QString &aliquota,
                  double quantidade, double valorUnitario, double desconto = 0,
                  const QString &unidade = QStringLiteral("UN"),
                  const QString &tipoDesconto = QStringLiteral("%"),
                  const QString &descontoAcrescimo = QStringLiteral("D")) override;
    int CancelaItem(int numeroItem) override;
    int SubtotalizaCupom(double descontoAcrescimo = 0,
                         const QString &mensagem = QString()) override;
    int EfetuaPagamento(const QString &indiceForma, double valor,
                        const QString &observacao = QString(), bool vinculado = false) override;
    int FechaCupom(const QString &mensagem = QString()) override;
    int CancelaCupom() override;

    int AbreComprovanteVinculado(const QString &indiceForma, double valor,
                                 const QString &coo = QString()) override;
    int UsaComprovanteVinculado(const QString &texto) override;
    int FechaComprovanteVinculado() override;
    int RelatorioGerencial(const QString &texto) override;
    int FechaRelatorioGerencial() override;

    int LeituraX() override;
    int ReducaoZ(const QString &data = QString(), const QString &hora = QString()) override;
    int LeituraMemoriaFiscalData(const QDate &inicio, const QDate &fim) override;
    int LeituraMemoriaFiscalReducao(int crzInicial, int crzFinal) override;

    int DownloadMFD(const QString &arquivo, TipoDownloadMFD tipo, const QString &inicio = QString(),
                    const QString &fim = QString()) override;
    int FormatoDadosMFD(const QString &origem, const QString &destino,
                        TipoDownloadMFD tipo = TipoDownloadMFD::Total,
                        const QString &inicio = QString(), const QString &fim = QString()) override;
    int ArquivoMFD(const QDate &inicio, const QDate &fim, const QString &arquivo,
                   FinalidadeArquivoMFD finalidade, const QString &cfop = QString()) override;
    // Written under "cat52" in the printer's folder: a line "CAT52|<serie>|<yyyymmdd>" and the
    // day's lines of the downloaded tape.
    int GeraRegistrosCAT52MFDEx(const QString &arquivoMFD, const QString &dia,
                                QString &arquivoGerado) override;

    int NumeroCupom(QString &coo) override;
    int NumeroSerie(QString &serie) override;
    int Contadores(ContadoresECF &contadores) override;
    int VerificaTotalizadoresParciais(QString &totais) override;

    int Aliquotas(QList<AliquotaECF> &aliquotas) override;
    int ProgramaAliquota(double valor, QChar tipo = QLatin1Char('T'),
                         const QString &posicao = QString()) override;
    int FormasPagamento(QList<FormaPagamentoECF> &formas) override;
    int ProgramaFormaPagamento(const QString &descricao, bool permiteVinculado = true,
                               const QString &posicao = QString()) override;

    int AcionaGaveta() override;
    int VerificaEstadoGaveta(int &estado) override;

    // The physical side, for tests and demonstrations: paper out or running low, power off,
    // every command answered with NAK, the operator pushing the drawer shut, and the serial
    // number given at installation (only before the first document). They raise
    // EFiscalPrinter when the state file cannot be read or written.
    void SetSemPapel(bool semPapel);
    void SetPoucoPapel(bool poucoPapel);
    void SetDesligada(bool desligada);
    void SetRespostaNak(bool nak);
    void FechaGaveta();
    void SetNumeroSerie(const QString &serie);

    // The printer's clock (the workstation's by default).
    std::function<QDateTime()> Relogio;

    QString Pasta() const;
    QString ArquivoEstado() const;
    QString ArquivoBobina() const;
    QString ArquivoFita() const;
    QString ArquivoCupons() const;

    struct Estado;
    struct Operacao;

private:
    int Executa(bool alteraEstado, const std::function<void(Operacao &)> &comando);
    void AlteraCondicao(const std::function<void(Estado &)> &alteracao);

    QString pasta_;
    bool portaAberta_ = false;
    StatusECF status_;
    QString mensagem_;
};
