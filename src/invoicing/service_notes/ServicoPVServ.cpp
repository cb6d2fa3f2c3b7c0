/*
 * Bills a service note and settles its instalments, with the note's code as the single piece of
 * state both steps keep. Billing is decided by a database function that answers with a result code
 * and a text, and for an operation of status "G" it chains straight into effectivation.
 * Effectivation leaves early for notes tied to goods invoices, then checks the protocol and the
 * cash register, and last hands the finance services either the open instalments or a bare mark.
 * Both steps take the company from the session, so one must be set before Executar runs.
 */
#include "invoicing/service_notes/ServicoPVServ.h"

#include "core/data/ConsultaSQL.h"
#include "core/data/ControleTransacao.h"
#include "core/data/Sessao.h"
#include "core/rules/ServicosFinanceiros.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"

namespace {

// The kind of origin of a service note's titles in the finance services.
constexpr int OrigemNotaServico = 1;

// Called from both constructors, so code 0 is refused before an object exists whose Executar could
// run a statement.
void ExigeCodigo(int servcod)
{
    if (servcod == 0)
        throw Exception(QStringLiteral("Informe o código do serviço para faturamento."));
}

} // namespace

TServicoPVServFaturar::TServicoPVServFaturar(int servcod) : servcod_(servcod)
{
    ExigeCodigo(servcod);
}

void TServicoPVServFaturar::Executar()
{
    // Both fields are read before billing: servsta decides whether to bill at all, and opnfsta is
    // kept for the choice made at the end.
    auto nota = AbreConsultaSQL(QStringLiteral("select servsta,opnfsta from serv join opnf on "
                                               "opnfcod = servopnfcod where servcod = :0"),
                                servcod_);
    // Makes a second call harmless: it leaves before the server function, the reservation and the
    // effectivation.
    if (nota->FieldByName(QStringLiteral("servsta")).AsString() == QLatin1String("FT"))
        return;
    const QString status = nota->FieldByName(QStringLiteral("opnfsta")).AsString();
    auto r = AbreConsultaSQL(
        QStringLiteral("select * from f_realizar_faturamento_nfs(:0,:1,:2,:3,cast(now() as "
                       "date),now()) limit 1"),
        VarArrayOf({Sessao.CodigoUsuario, Sessao.CodigoEmpresa, servcod_, 0}));
    // The function's columns are read by position: 0 is the result code and 3 the text used in the
    // exception.
    const int resultado = r->Fields(0).AsInteger();
    const QString mensagem = r->Fields(3).AsString();
    // Works on the whole company, not on this note alone, and runs for a refusal too, because the
    // result is tested further down.
    ExecutaSQL(QStringLiteral("select f_tratar_reserva(:0)"), Sessao.CodigoEmpresa);
    if (resultado <= 0)
        throw Exception(QStringLiteral("Erro no Faturamento da Nota de Serviço ") +
                        QString::number(servcod_) + QStringLiteral(" - ") + mensagem);
    // The match is exact: "GC" is not "G". This temporary object has no OnMensagem, so its steps
    // are reported to nobody.
    if (status == QLatin1String("G"))
        TServicoPVServEfetivar(servcod_).Executar();
}

TServicoPVServEfetivar::TServicoPVServEfetivar(int servcod) : servcod_(servcod)
{
    ExigeCodigo(servcod);
}

void TServicoPVServEfetivar::Mensagem(const QString &texto) const
{
    // Calling an empty std::function throws, so a caller that sets no handler depends on this
    // test.
    if (OnMensagem)
        OnMensagem(texto, 0);
}

void TServicoPVServEfetivar::Executar()
{
    Mensagem(QStringLiteral("Buscando notas desse serviço"));
    const int notas =
        RetornaValorSQL(QStringLiteral("select count(nfcod) from nf where nfservcod = :0 "),
                        servcod_)
            .AsInteger();
    Mensagem(QStringLiteral("Qtde Notas Associadas à esse serviço: ") + QString::number(notas));
    if (notas >= 1)
        return;

    Mensagem(QStringLiteral("Tratando efetivação"));
    // The electronic note's row is optional: a management-only note never has one and must still
    // find the register (joined plainly, such a note could never be effectivated).
    auto dados = AbreConsultaSQL(
        QStringLiteral(
            "select conf_usa_nfe,opnfsta,opnfesp,nfeserv_infprot_nprot,"
            "confcxefetautomatica from serv join conf on confempparcod = :0 join opnf "
            "on opnfcod = servopnfcod left join nfeserv on nfeservservcod = servcod where "
            "servcod = :1"),
        VarArrayOf({Sessao.CodigoEmpresa, servcod_}));
    const auto texto = [&](const char *c) {
        return dados->FieldByName(QString::fromLatin1(c)).AsString();
    };
    // The four conditions must hold together: "S", "GC", "SE" and no protocol refuses, while the
    // same note with a protocol, or under "G", goes on.
    if (texto("conf_usa_nfe") == QLatin1String("S") && texto("opnfsta") != QLatin1String("G") &&
        texto("opnfesp") == QLatin1String("SE") && texto("nfeserv_infprot_nprot").isEmpty())
        throw Exception(QStringLiteral(
            "Esse serviço não pode ser efetivado pois não foi enviado para receita"));
    const int caixa = dados->FieldByName(QStringLiteral("confcxefetautomatica")).AsInteger();
    if (caixa <= 0)
        throw Exception(QStringLiteral("O caixa para efetivação automática não está configurado"));

    // The constant 'X' in "check" makes each row arrive already marked, and cprpgsta = 'A' keeps
    // instalments settled earlier out of the list.
    TQuery parcelas(TControleTransacao::Banco());
    parcelas.SQL().SetText(QStringLiteral(
        "select cast('X' as varchar(1)) as \"check\", cprdocnum, cprpgtccod, cprpgv, cprpgdescv, "
        "cast(cprdocnum || '-' || coalesce(cprdocserie, '') || '/' || cprpgcod as varchar(60)) "
        "as parcela, cprdevparcod, cprpgnumdoc, cprpgbancod, cprpgag, cprpgcc, cprpgnn, "
        "cprpg_d_competencia, cpr_cart_codigo, cprrcaparcod, cprtipo, cprpgdvenc, "
        "cpr_notafiscal, cprpgcprcod, cprpgcod, cprpgcprempparcod, cpr_conta_id, cpr_cc_id, "
        "cprpgsta, cprpgfunparcod, cprpgdvenco, cprdemi, cprpg_arq_remessa, cprpgdpag, "
        "cprpgparc, tcdes, tctdoc, dev.pardes as devdes, dev.parfan as devfan, conta_descricao "
        "as contades, cc_descricao as ccdes, bandes from cprpg join cpr on cprcod = cprpgcprcod "
        "and cprempparcod = cprpgcprempparcod join serv on servcod = cprservcod and "
        "servempparcod = cprempparcod join tc on tccod = cprpgtccod join par dev on dev.parcod = "
        "cprdevparcod left join conta on conta_id = cpr_conta_id left join centro_custo on cc_id "
        "= cpr_cc_id left join ban on bancod = cprpgbancod where cprservcod = :0 and cprpgsta = "
        "'A' order by cprdocnum, cprpgdvenc"));
    parcelas.Params()[0].SetAsInteger(servcod_);
    AbreTabela(parcelas);
    TEscopoTransacao transacao(this);
    if (parcelas.IsEmpty()) {
        Mensagem(QStringLiteral("Este serviço não possui parcelas restantes a efetivar."));
        // A note that already has an effectivation user is left as it is, so running this again
        // does not replace the first mark's time.
        if (RetornaValorSQL(QStringLiteral("select coalesce(servefetusuparcod, 0) from serv where "
                                           "servcod = :0"),
                            servcod_)
                .AsInteger() <= 0) {
            Mensagem(QStringLiteral("Marcando serviço como efetivado"));
            ServicosFinanceiros().MarcarComoEfetivada(OrigemNotaServico, servcod_,
                                                      DataHoraServidor());
        }
    } else {
        Mensagem(QStringLiteral("Efetivando automaticamente."));
        ServicosFinanceiros().EfetivarSemRegrasCobranca(OrigemNotaServico, caixa, 0, parcelas);
    }
    // Reached only when nothing above threw.
    transacao.Confirmar();
}
