#pragma once

#include "platform/rtl/Exceptions.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QPair>
#include <QSet>
#include <QString>

#include "platform/rtl/Variant.h"

// A register closed for the posting day: the message, the last closing and the posting date.
class TExcecaoCaixaFechado : public Exception
{
public:
    TExcecaoCaixaFechado(const QString &mensagem, const QDateTime &ultimoFechamento,
                         const QDateTime &dataLancamento);
    // "Data de Lançamento não permitida. Caixa fechado.\r\nUltimo Fechamento:" + dd/mm/yyyy +
    // "\r\nData Lançamento  :" + dd/mm/yyyy.
    static TExcecaoCaixaFechado CreateDatas(const QDateTime &ultimoFechamento,
                                            const QDateTime &dataLancamento);

    QDateTime DataUltimoFechamento() const { return ultimoFechamento_; }
    QDateTime DataLancamento() const { return dataLancamento_; }

private:
    QDateTime ultimoFechamento_;
    QDateTime dataLancamento_;
};

// Raises "Informe o Caixa." for a register code not above 0, and TExcecaoCaixaFechado when the
// register of the current company has a closing on or after the date (by day; core's rule).
void VerificaCaixaFechado(int caixa, const QDateTime &data);

// The origin whose instalments are effectivated: 0 invoice ("NF"), 1 service note ("SE"),
// 2 CT-e ("CT").
enum class TTipoEfetivacao : unsigned char { NotaFiscal = 0, Servico = 1, Cte = 2 };

// "NF" → 0, "SE" → 1, "CT" → 2, in any case; any other text: found false and 0.
TTipoEfetivacao RetornaTipoEfetivacao(bool &encontrado, const QString &texto);

// The kind of an effectivation service, fixed at creation.
class TServicoEfetivacao
{
public:
    explicit TServicoEfetivacao(int tipo) : tipo_(tipo) {}
    virtual ~TServicoEfetivacao() = default;
    int Tipo() const { return tipo_; }

private:
    int tipo_;
};

// Marks an origin (invoice, service note, CT-e) as effectivated by the logged user.
class TServicoMarcarComoEfetivada
{
public:
    // Kind 0 nf, 1 serv, 2 cte: its effectivation user and time. Other kinds raise "Não foi
    // possível encontrar o tipo de efetivação".
    static void Marcar(int tipo, int codigo, const QDateTime &data);
    // The conditional form: stamps the origin only while no user has effectivated it, in one
    // statement that waits for another station's stamp; false when it was stamped already
    // (nothing written). Same kinds and refusal as Marcar.
    static bool MarcarSeNaoEfetivada(int tipo, int codigo, const QDateTime &data);
    // Marks the origin of the account when none of the instalments of all its accounts is
    // still open ("A").
    static void MarcarSeTodasEfetivadas(int tipo, int conta, int empresa, const QDateTime &data);
};

class TCommandBatch;
class TDataSet;

// Effectivation of the instalments ticked ("check" = 'X') in a grid of instalments: per row
// the instalment's document (unless it has one already), the instalment "E" and the origin
// marked once none of its instalments is open. One transaction per run.
class TServicoEfetivacaoComContas : public TServicoEfetivacao
{
public:
    using TServicoEfetivacao::TServicoEfetivacao;

    // Mode 1: documents settled and cash posted as their collection type says.
    void EfetivarPorTipoCobranca(int caixa, int carregamento, TDataSet &parcelas);
    // Mode 0: documents left open (a collection type that deletes still deletes).
    void EfetivarSemRegrasCobranca(int caixa, int carregamento, TDataSet &parcelas);
    void Efetivar(int caixa, int carregamento, int modo, TDataSet &parcelas);
    // The ticked instalments replaced by the documents typed in `documentos` (their totals
    // must match), each document linked to every instalment; one transaction. Loading 0 is
    // "no loading".
    void EfetivarComRenegociacao(int caixa, int carregamento, TDataSet &parcelas,
                                 TDataSet &documentos);

private:
    void GeraDocumentoParcela(bool excluir, bool baixar, bool lancaCaixa);
    // Posts movement `codigo` (taken from seq_cxmv by the caller, which writes it on the
    // document).
    void LancaMovimentoEfetivacao(int empresa, int codigo, int documento,
                                  const QDateTime &dataConciliacao, double valor,
                                  const QString &tipo, const QString &numero,
                                  const Variant &centroCusto, const Variant &conta);

    // The row `sql` reads for a collection type `codigo` (its one parameter), read once a run.
    static Variant TipoCobrancaDaRodada(const QString &sql, const Variant &codigo,
                                        QHash<QString, Variant> &lidos);

    int caixa_ = 0;
    int carregamento_ = 0;
    TDataSet *parcelas_ = nullptr;
    QDateTime dataEfetivacao_;
    QHash<QString, Variant> tiposDoc_;       // tctdoc by collection type, this run
    QHash<QString, Variant> regrasCobranca_; // tcbaidoc, tccancdoc, tclancx by type, this run
    int tipoMovimentoEfetivacao_ = 0;        // the "EF" movement type, once found
    QSet<qint64> diasAbertos_;               // days checked open in this run's transaction
};

// A new document of an instalment, the one writer of the effectivation and of the title
// screens: the doc row (docempparcod, doccod, then `Colunas` in their order), its first history
// row "LA" at `DataHistorico` by the logged user, and its cde link to the instalment. The three
// statements go to `lote` when one is given (a save that sends its writes together), else run
// at once.
struct TDocumentoParcela
{
    int Empresa = 0;
    int Conta = 0;
    int Parcela = 0;
    int Documento = 0; // from "seq_doc"
    Variant DataHistorico;
    QList<QPair<QString, Variant>> Colunas;
};
void InsereDocumentoParcela(const TDocumentoParcela &documento, TCommandBatch *lote = nullptr);

// The new document of a typed title's instalment (`titulo` a cpr row, `parcela` its cprpg row):
// status "LA" at the title's launch, the key from "seq_doc", the values both title screens and
// the vouchers write (dates, value, collection type, discount and interest, debtor, observation,
// portfolio, the title's number as doc_notafiscal, account, cost centre). The caller adds its
// own columns and writes it with InsereDocumentoParcela.
TDocumentoParcela DocumentoParcelaTitulo(TDataSet &titulo, TDataSet &parcela);
