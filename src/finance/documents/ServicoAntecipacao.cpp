/*
 * Turns open receivables into anticipated ones and posts the money to a cash register. Antecipar
 * resolves accounts and movement type through Configuracao, opens the transaction, then locks and
 * checks the batch before writing it document by document: the doc row, the credit, the optional
 * debits, the link to that credit and the history. Refusals are exceptions, which leave before
 * Confirmar is reached. One server moment, read at the start, is shared by the whole batch, so its
 * documents and movements carry the same time.
 */
#include "finance/documents/ServicoAntecipacao.h"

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

#include <cmath>
#include <memory>

namespace {

// A code below 1 counts as not configured.
int CodigoConfigurado(const QString &sql)
{
    const int codigo = RetornaValorSQL(sql).AsInteger();
    // Zero and negative codes collapse to 0, so callers compare with 0 alone: 7 stays 7, -1
    // becomes 0.
    return codigo >= 1 ? codigo : 0;
}

// When several movement types share the sigla, the lowest code wins, so repeated runs post with
// the same one. The sigla is spliced into the SQL text as it stands, so it must be a plain literal
// like those Configuracao passes.
int TipoMovimento(const char *sigla)
{
    return CodigoConfigurado(
        QStringLiteral("select tcxmvcod from tcxmv where tcxmvsigla='%1' order by tcxmvcod limit 1")
            .arg(QString::fromLatin1(sigla)));
}

QString FaltaTipoMovimento(const char *sigla, const char *tipo)
{
    // The type goes through fromUtf8 because "Cartão" has an accent, which fromLatin1 would turn
    // into two wrong characters.
    return QStringLiteral("Para essa operação é necessário cadastrar tipo de movimentação de "
                          "caixa \"%1\" para antecipação de %2.")
        .arg(QString::fromLatin1(sigla), QString::fromUtf8(tipo));
}

double Centavos(double valor)
{
    // Scales to cents, rounds and scales back: 4.9975 becomes 499.75, then 500, then 5.00.
    return std::round(valor * 100.0) / 100.0;
}

} // namespace

QString TServicoAntecipacao::CondicaoTipoTitulo(int tipoTitulo)
{
    // A value outside the enum falls into the card list, as it does in Configuracao's last branch,
    // while TaxaCartao asks for Cartao exactly. A new kind of title needs attention in all three.
    switch (tipoTitulo) {
    case Cheque:
        return QStringLiteral("tctdoc = 'CH'");
    case Boleto:
        return QStringLiteral("tctdoc = 'BO'");
    default:
        return QStringLiteral("tctdoc in ('POSC','POSD','POST','TEFC','TEFD')");
    }
}

TServicoAntecipacao::TConfiguracao TServicoAntecipacao::Configuracao(int tipoTitulo)
{
    TConfiguracao c;
    // confconta holds one row for the installation.
    c.ContaJuros = CodigoConfigurado(QStringLiteral(
        "select confcontaanteciptittaxa from confconta order by confcontacod limit 1"));
    // The interest account is demanded for each kind of title, even though a document whose
    // interest comes out as 0 posts nothing to it.
    if (c.ContaJuros == 0)
        throw Exception(QStringLiteral("Para essa operação é necessário cadastrar conta de taxa "
                                       "para antecipação de título."));
    if (tipoTitulo == Cheque) {
        c.TipoMovimento = TipoMovimento("ANCH");
        if (c.TipoMovimento == 0)
            throw Exception(FaltaTipoMovimento("ANCH", "Cheque"));
    } else if (tipoTitulo == Boleto) {
        c.TipoMovimento = TipoMovimento("ANBO");
        if (c.TipoMovimento == 0)
            throw Exception(FaltaTipoMovimento("ANBO", "Boleto"));
    } else {
        // The other two branches leave this account at 0, which is harmless because TaxaCartao
        // returns 0 for them and the fee debit is then skipped.
        c.ContaTaxaCartao = CodigoConfigurado(QStringLiteral(
            "select confcontataxacartao from confconta order by confcontacod limit 1"));
        if (c.ContaTaxaCartao == 0)
            throw Exception(QStringLiteral("Para essa operação é necessário cadastrar conta de "
                                           "taxa de operação para antecipação de cartão."));
        c.TipoMovimento = TipoMovimento("ANCR");
        if (c.TipoMovimento == 0)
            throw Exception(FaltaTipoMovimento("ANCR", "Cartão"));
    }
    return c;
}

double TServicoAntecipacao::TaxaCartao(int tipoTitulo, double valor, double taxaCartao)
{
    // A value of 199.90 at 2.5 percent gives 4.9975, charged as 5.00.
    return tipoTitulo == Cartao ? Centavos(valor * taxaCartao / 100.0) : 0;
}

void TServicoAntecipacao::Antecipar(const QList<TDocumentoAntecipacao> &documentos, int caixa,
                                    int tipoTitulo, bool composto)
{
    if (documentos.isEmpty())
        return;
    // Runs ahead of the transaction, so a missing setting stops the operation before this method
    // has locked a document.
    const TConfiguracao config = Configuracao(tipoTitulo);
    TEscopoTransacao transacao(&documentos);
    const QDateTime agora = DataHoraServidor();
    ValidaDataLancamentoCaixaExcecao(caixa, agora);
    QList<int> codigos;
    for (const TDocumentoAntecipacao &d : documentos)
        codigos << d.Documento;
    // The whole batch is locked in one call, and the checks below read what was found under those
    // locks, so the status cannot change between check and update.
    const auto situacao = TDMDoc::TravaDocumentos(codigos);
    for (const TDocumentoAntecipacao &d : documentos) {
        const TDMDoc::TSituacaoDocumento atual = situacao.value(d.Documento);
        // For a code the lock did not find, value() gives a default entry with no number, so the
        // message names the document by its code.
        const QString nome =
            atual.Numero.isEmpty() ? QString::number(d.Documento) : atual.Numero.trimmed();
        if (!situacao.contains(d.Documento) || atual.Status != QStringLiteral("LA") ||
            atual.Baixado)
            throw Exception(QStringLiteral("O Documento: ") + nome +
                            QStringLiteral(" está com a situação ") + atual.Status +
                            QStringLiteral(" e não pode ser antecipado."));
        if (!d.DataAntecipacao.isValid())
            throw Exception(QStringLiteral("Informe a data de antecipação do documento ") + nome +
                            u'.');
    }

    for (const TDocumentoAntecipacao &d : documentos) {
        // Midnight of the chosen day; the same value goes into docantecipdt and the movements'
        // DataConciliacao.
        const QDateTime dataAntecipacao(d.DataAntecipacao, QTime(0, 0));
        // Earlier documents of the batch may already be written when this refuses a date; the
        // unconfirmed transaction is what undoes them.
        ValidaDataLancamentoCaixaExcecao(caixa, d.DataAntecipacao);
        // The document as it is under its lock, with the days and the interest of its due date.
        const std::unique_ptr<TQuery> q = AbreConsultaSQL(
            QStringLiteral("select d.docempparcod, d.docv, d.docnum, d.doc_conta_id, d.doc_cc_id, "
                           "d.doctccod, j.fcalcjurosvljuros from doc d cross join lateral "
                           "f_calcular_juros(cast(d.docv as numeric), cast(:0 as numeric), "
                           "cast(:1 as date), cast(d.docdvenc as date), cast(:2 as text)) j "
                           "where d.doccod = :3"),
            VarArrayOf({Variant(d.Taxa), Variant(d.DataAntecipacao),
                        Variant(composto ? QStringLiteral("C") : QStringLiteral("S")),
                        Variant(d.Documento)}));
        const int empresa = q->FieldByName(QStringLiteral("docempparcod")).AsInteger();
        // The value comes from the locked row; the caller's list brings just the date and the
        // rates.
        const double valor = q->FieldByName(QStringLiteral("docv")).AsFloat();
        const double juros = q->FieldByName(QStringLiteral("fcalcjurosvljuros")).AsFloat();
        const double taxaCartao = TaxaCartao(tipoTitulo, valor, d.TaxaCartao);

        // The status moment and the holder moment share :0, and the three user columns share :1.
        // The card rate is forced to 0 for other kinds, so a stray rate in the list is not stored.
        ExecutaSQL(
            QStringLiteral("update doc set docsta = 'AN', docdsta = :0, docfunparcod = :1, "
                           "docantecipusuparcod = :1, docdonousuparcod = :1, "
                           "docdonocxcod = :2, docdonodt = :0, docantecipdt = :3, "
                           "doctaxaantecip = :4, doctaxacartao = :5 where doccod = :6"),
            VarArrayOf({Variant(agora), Variant(Sessao.CodigoUsuario), Variant(caixa),
                        Variant(dataAntecipacao), Variant(d.Taxa),
                        Variant(tipoTitulo == Cartao ? d.TaxaCartao : 0.0), Variant(d.Documento)}));

        // Fields common to the document's movements are filled once here; the lambda below changes
        // type, value and account before each posting.
        TDMCxmv::TNovoMovimento m;
        m.Empresa = empresa;
        m.Caixa = caixa;
        m.TipoMovimento = config.TipoMovimento;
        m.Status = QStringLiteral("B");
        m.NumeroDocumento = q->FieldByName(QStringLiteral("docnum")).AsString();
        m.DataConciliacao = dataAntecipacao;
        m.DataLancamento = agora;
        m.CentroCusto = q->FieldByName(QStringLiteral("doc_cc_id")).Value();
        m.Documento = Variant(d.Documento);
        m.TipoCobranca = q->FieldByName(QStringLiteral("doctccod")).Value();
        m.ObservacaoHistorico = QStringLiteral("Movimento referente a Antecipação de Títulos.");
        const auto lanca = [&m](const char *tipo, double v, int conta) {
            m.Tipo = QString::fromLatin1(tipo);
            m.Valor = v;
            m.Conta = conta;
            return TDMCxmv::Lanca(m);
        };
        // The credit carries the full value on the document's own account, and the deductions
        // follow as separate debits. With a value of 1000.00, interest of 30.00 and a fee of
        // 25.00, the register ends with 945.00. The returned code is needed for doccxmvcod.
        const int credito =
            lanca("C", valor, q->FieldByName(QStringLiteral("doc_conta_id")).AsInteger());
        if (juros > 0)
            lanca("D", juros, config.ContaJuros);
        if (taxaCartao > 0)
            lanca("D", taxaCartao, config.ContaTaxaCartao);
        // The document keeps its credit: what a reversal or a deletion takes back.
        ExecutaSQL(QStringLiteral("update doc set doccxmvcod = :0 where doccod = :1"),
                   VarArrayOf({Variant(credito), Variant(d.Documento)}));
        // Written after both updates of the document, with the same moment as docdsta.
        TServicoDocumento::RegistraHistoricoDocumento(d.Documento, agora);
    }
    transacao.Confirmar();
}
