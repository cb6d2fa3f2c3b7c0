#include "receiving/TituloPagarEntrada.h"

#include "core/data/ConsultaSQL.h"
#include "finance/receivables/ServicoEfetivacao.h"
#include "platform/rtl/MathUtils.h"

int LancaTituloPagarEntrada(const TTituloPagarEntrada &t)
{
    const auto codigoOuNulo = [](int codigo) { return codigo ? Variant(codigo) : Variant::Null(); };
    double total = 0;
    for (const auto &p : t.Parcelas)
        total += p.Valor;
    const int titulo = RetornaValorSQL(QStringLiteral("select nextval(cast(:0 as regclass))"),
                                       QStringLiteral("seq_cpr") + QString::number(t.Empresa))
                           .AsInteger();
    const Variant emissao(QDateTime(t.Emissao, QTime(0, 0)));
    ExecutaSQL(QStringLiteral("insert into cpr (cprempparcod, cprcod, cprtipo, cpr_conta_id, "
                              "cpr_cc_id, cprmodg, cprparcod, cprdocnum, cprdocserie, cprprev, "
                              "cprdemi, cprdlan, cprvt, cprobs, cprfunparcod, cprdevparcod, "
                              "cpr_cart_codigo, cpr_notafiscal, cprnfcod) values (:0, :1, "
                              "'CPF', :2, :3, 'NF', :4, :5, :6, 'N', :7, :8, :9, :10, :11, :4, 1, "
                              ":12, :13)"),
               VarArrayOf({t.Empresa, titulo, codigoOuNulo(t.Conta), codigoOuNulo(t.CentroCusto),
                           t.Fornecedor, t.Numero, t.Serie, emissao, Variant(t.Lancamento),
                           RoundTo(total, -2), t.ObservacaoTitulo, t.Usuario,
                           QString::number(t.Numero), t.Nota}));
    int n = 1;
    for (const auto &p : t.Parcelas) {
        const Variant vencimento(QDateTime(p.Vencimento, QTime(0, 0)));
        ExecutaSQL(QStringLiteral("insert into cprpg (cprpgcprempparcod, cprpgcprcod, cprpgcod, "
                                  "cprpgdvenc, cprpgv, cprpgsta, cprpgtccod, cprpg_d_lanc, "
                                  "cprpg_d_competencia, cprpgdvenco) values (:0, :1, :2, :3, :4, "
                                  "'E', :5, now(), now(), :3)"),
                   VarArrayOf({t.Empresa, titulo, n, vencimento, p.Valor, p.Cobranca}));
        TDocumentoParcela doc;
        doc.Empresa = t.Empresa;
        doc.Conta = titulo;
        doc.Parcela = n;
        doc.Documento = RetornaValorSQL(QStringLiteral("select nextval('seq_doc')")).AsInteger();
        doc.DataHistorico = t.Horario;
        doc.Colunas = {{QStringLiteral("doctipo"), Variant("CPF")},
                       {QStringLiteral("docsta"), Variant("LA")},
                       {QStringLiteral("docdsta"), t.Horario},
                       {QStringLiteral("docfunparcod"), t.Usuario},
                       {QStringLiteral("docdlan"), t.Horario},
                       {QStringLiteral("docdemi"), emissao},
                       {QStringLiteral("docdvenc"), vencimento},
                       {QStringLiteral("docdvenco"), vencimento},
                       {QStringLiteral("docv"), p.Valor},
                       {QStringLiteral("doctccod"), p.Cobranca},
                       {QStringLiteral("docdesc"), 0},
                       {QStringLiteral("docjuros"), 0},
                       {QStringLiteral("docdevparcod"), t.Fornecedor},
                       {QStringLiteral("docobs"), t.ObservacaoDocumento},
                       {QStringLiteral("doc_d_competencia"), DataHoraServidor()},
                       {QStringLiteral("doc_cart_codigo"), 1},
                       {QStringLiteral("doc_conta_id"), codigoOuNulo(t.Conta)},
                       {QStringLiteral("doc_notafiscal"),
                        QString::number(t.Numero) + QStringLiteral("-") + QString::number(n)}};
        InsereDocumentoParcela(doc);
        ++n;
    }
    return titulo;
}
