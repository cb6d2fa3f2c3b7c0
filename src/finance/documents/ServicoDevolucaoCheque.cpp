/*
 * Undoes the settlement of bounced cheques and, as a separate operation, marks returned ones as
 * presented again. A return run settles its configuration and register checks before it opens the
 * transaction, then locks clients, locks documents and handles the cheques one by one. For each
 * cheque the settlement's movement is read while the document is still unchanged, then come the
 * debit, the client's block, the document update and the history row. The history row copies the
 * status stored in doc, so it has to follow the update.
 */
#include "finance/documents/ServicoDevolucaoCheque.h"

#include "core/data/ConsultaSQL.h"
#include "core/data/ControleTransacao.h"
#include "core/data/Sessao.h"
#include "core/validation/ValidacaoCaixa.h"
#include "finance/documents/ServicoDocumento.h"
#include "finance/receivables/DMCxmv.h"
#include "finance/receivables/DMDoc.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"

#include <set>

namespace {

// A locked document that must still stand in one of `aceitos`.
void ExigeSituacaoDevolucao(const QHash<int, TDMDoc::TSituacaoDocumento> &situacao, int codigo,
                            const QStringList &aceitos, const QString &acao)
{
    // A code missing from the map yields a default entry here, so the contains test below is what
    // refuses it, and the message falls back to the code because no number is known. The status is
    // trimmed for the comparison but shown as it was read.
    const TDMDoc::TSituacaoDocumento atual = situacao.value(codigo);
    if (!situacao.contains(codigo) || !aceitos.contains(atual.Status.trimmed()))
        throw Exception(QStringLiteral("O Documento: ") +
                        (atual.Numero.isEmpty() ? QString::number(codigo) : atual.Numero) +
                        QStringLiteral(" está com a situação ") + atual.Status +
                        QStringLiteral(" e não pode ser ") + acao + u'.');
}

// The column name becomes part of the SQL text, because a column cannot be a bound parameter, so
// callers must pass a fixed name and no user input.
QString DocumentoCampoTexto(int documento, const QString &coluna)
{
    return RetornaValorSQL(QStringLiteral("select ") + coluna +
                               QStringLiteral(" from doc where doccod = :0"),
                           Variant(documento))
        .AsString();
}

// The clients of the cheques, locked in code order before any document.
void TravaClientesDevolucao(const QList<int> &documentos)
{
    // The set removes repeated clients and sorts them. Runs holding clients 7, 3 and 3, 7 both
    // lock 3 first and then 7, so neither waits for the other in a circle.
    std::set<int> clientes;
    for (const int d : documentos) {
        const int cliente =
            RetornaValorSQL(
                QStringLiteral("select coalesce(docdevparcod, 0) from doc where doccod = :0"),
                Variant(d))
                .AsInteger();
        // A document without a client reads as 0 through the coalesce and adds no lock.
        if (cliente > 0)
            clientes.insert(cliente);
    }
    // These row locks last until the surrounding transaction ends, so the caller must have opened
    // it first.
    for (const int c : clientes)
        AbreConsultaSQL(QStringLiteral("select 1 from cli where cliparcod = :0 for update"),
                        Variant(c));
}

} // namespace

int TServicoDevolucaoCheque::TipoCobrancaDevolvido()
{
    // With several matching rows the lowest code wins, which keeps the choice stable between runs.
    return RetornaValorSQL(
               QStringLiteral("select tccod from tc where tctdoc = 'CHDV' order by tccod limit 1"))
        .AsInteger();
}

int TServicoDevolucaoCheque::TipoMovimentoDevolvido()
{
    return RetornaValorSQL(QStringLiteral("select tcxmvcod from tcxmv where tcxmvsigla = 'CHDV' "
                                          "order by tcxmvcod limit 1"))
        .AsInteger();
}

void TServicoDevolucaoCheque::GravaHistoricoDevolucao(int documento)
{
    // The status comes from the doc row itself, so a call made before the update would record the
    // old one. A code with no doc row inserts nothing.
    ExecutaSQL(QStringLiteral("insert into docs (docsdocempparcod, docsdoccod, docsdocsta, docsd, "
                              "docsfunparcod) select docempparcod, doccod, docsta, now(), :0 "
                              "from doc where doccod = :1"),
               VarArrayOf({Variant(Sessao.CodigoUsuario), Variant(documento)}));
}

void TServicoDevolucaoCheque::Devolver(const QList<TChequeDevolvido> &cheques, int caixa)
{
    if (cheques.isEmpty())
        throw Exception(QStringLiteral("Selecione ao menos um documento."));
    // Both codes are read once, before any lock is taken, and serve every cheque of the run.
    const int cobranca = TipoCobrancaDevolvido();
    if (cobranca < 1)
        throw Exception(QStringLiteral("Para essa operação é necessário cadastrar cobrança "
                                       "\"CHDV\" para cheque devolvido."));
    const int tipoMovimento = TipoMovimentoDevolvido();
    if (tipoMovimento < 1)
        throw Exception(QStringLiteral(
            "Para essa operação é necessário cadastrar um tipo de movimentação de caixa com sigla "
            "\"CHDV\" para estorno de cheque por motivo de devolução."));
    // This tests the register that becomes the cheques' holder. The register that received the
    // money may be another one and is tested in the loop, once the movement is known.
    for (const TChequeDevolvido &c : cheques)
        ValidaDataLancamentoCaixaExcecao(caixa, c.DataDevolucao);

    // From here to Confirmar the run stands or falls as a whole: a refusal at the third cheque
    // also undoes the first two.
    TEscopoTransacao transacao(&cheques);
    QList<int> codigos;
    for (const TChequeDevolvido &c : cheques)
        codigos << c.Documento;
    // The loop updates client rows after the documents are locked. Taking the client locks at that
    // point would reverse the lock order, so they are taken here.
    TravaClientesDevolucao(codigos);
    const auto situacao = TDMDoc::TravaDocumentos(codigos);
    const QStringList aceitos{QStringLiteral("BA"), QStringLiteral("AN"), QStringLiteral("CS")};

    for (const TChequeDevolvido &c : cheques) {
        ExigeSituacaoDevolucao(situacao, c.Documento, aceitos, QStringLiteral("devolvido"));
        const QString numero = DocumentoCampoTexto(c.Documento, QStringLiteral("docnum"));
        // Empty and null are tested before the integer conversion, which is reached only with a
        // value. Zero and negative codes are refused too.
        if (c.Motivo.IsEmpty() || c.Motivo.IsNull() || c.Motivo.AsInteger() <= 0)
            throw Exception(QStringLiteral("Informe o motivo de devolução do documento ") + numero +
                            u'.');
        const int empresa =
            RetornaValorSQL(QStringLiteral("select docempparcod from doc where doccod = :0"),
                            Variant(c.Documento))
                .AsInteger();
        TDMDoc dm;
        dm.Abrir(VarArrayOf({Variant(c.Documento), Variant(empresa)}));
        TDMDoc::TMovimentoBaixa movimento;
        // False skips the register check and the debit, while the block, the document update and
        // the history row still happen.
        const bool temMovimento = dm.MovimentoDaBaixa(movimento);
        // Read anew for each cheque; it serves as the debit's launch date, docdsta and docdonodt.
        const QDateTime momento = DataHoraServidor();

        if (temMovimento) {
            // The register tested is the movement's, not `caixa`. If register 3 received the
            // cheque and `caixa` is 5, the debit goes to 3, so 3 must be open on the return date,
            // while 5 is stored as the holder.
            if (CaixaFechadoNaData(empresa, movimento.Caixa, c.DataDevolucao.date()))
                throw Exception(QStringLiteral("O cheque ") + numero +
                                QStringLiteral(" não pode ser devolvido: o caixa ") +
                                QString::number(movimento.Caixa) +
                                QStringLiteral(" que o recebeu está fechado em ") +
                                c.DataDevolucao.date().toString(QStringLiteral("dd/MM/yyyy")) +
                                u'.');
            // Takes back what the document's movement carried, out of that movement's register.
            TDMCxmv::TNovoMovimento m;
            m.Empresa = empresa;
            m.Caixa = movimento.Caixa;
            m.TipoMovimento = tipoMovimento;
            m.Tipo = QStringLiteral("D");
            m.Status = QStringLiteral("B");
            // The value is copied as it is and the "D" type gives the direction: a 250 credit is
            // answered by a 250 debit.
            m.Valor = movimento.Valor;
            m.NumeroDocumento = numero;
            m.DataConciliacao = c.DataDevolucao;
            m.DataLancamento = momento;
            m.Conta = dm.Q().FieldByName(QStringLiteral("doc_conta_id")).AsInteger();
            m.CentroCusto = dm.Q().FieldByName(QStringLiteral("doc_cc_id")).Value();
            m.Documento = Variant(c.Documento);
            // The debit carries the returned-cheque type, not the one the document still has at
            // this point.
            m.TipoCobranca = Variant(cobranca);
            m.Observacao = QStringLiteral("Movimento referente a estorno por cheque devolvido.");
            TDMCxmv::Lanca(m);
        }

        // A document without a client matches no row here. When one client has two cheques in the
        // run, the note keeps the number of the later one.
        ExecutaSQL(QStringLiteral("update cli set clibloq = 'S', clibloqd = now(), clibloqobs = "
                                  ":0 where cliparcod = (select docdevparcod from doc where "
                                  "doccod = :1)"),
                   VarArrayOf({Variant(QStringLiteral("CHEQ DEVOLVIDO: ") + numero),
                               Variant(c.Documento)}));
        // Parameters go by number, not by position in the text: :0 fills docdsta and docdonodt,
        // and :1 fills both user columns.
        ExecutaSQL(
            QStringLiteral(
                "update doc set docsta = 'LA', docdpag = null, docdbai = null, docdsta = "
                ":0, doccheqdevusuparcod = :1, doctccod = :2, doctdvchcod = :3, "
                "doccheqdevdt = :4, docdonocxcod = :5, docdonousuparcod = :1, docdonodt "
                "= :0 where doccod = :6"),
            VarArrayOf({Variant(momento), Variant(Sessao.CodigoUsuario), Variant(cobranca),
                        c.Motivo, Variant(c.DataDevolucao), Variant(caixa), Variant(c.Documento)}));
        GravaHistoricoDevolucao(c.Documento);
    }
    transacao.Confirmar();
}

void TServicoDevolucaoCheque::Reapresentar(const QList<int> &documentos)
{
    if (documentos.isEmpty())
        throw Exception(QStringLiteral("Selecione ao menos um documento."));
    // No client is locked because this operation writes no client row. It posts no cash either.
    TEscopoTransacao transacao(&documentos);
    const auto situacao = TDMDoc::TravaDocumentos(documentos);
    // One moment is shared by all the documents of the run.
    const QDateTime momento = DataHoraServidor();
    for (const int d : documentos) {
        // The status comes from the map read under the lock, so a cheque changed by someone else
        // in the meantime stops the run.
        ExigeSituacaoDevolucao(situacao, d, {QStringLiteral("DR")},
                               QStringLiteral("reapresentado"));
        ExecutaSQL(QStringLiteral("update doc set docsta = 'RE', docdpag = null, docdbai = null, "
                                  "docdsta = :0, docfunparcod = :1 where doccod = :2"),
                   VarArrayOf({Variant(momento), Variant(Sessao.CodigoUsuario), Variant(d)}));
        GravaHistoricoDevolucao(d);
    }
    transacao.Confirmar();
}
