/*
 * Saves an attendance in one transaction: the order with its lines and status history, the client
 * and, for a new attendance, the visit. Verificar checks the fields and returns the question for
 * the agent; Gravar demands that call first and hands GravarUmaVez to RepeteSeConflito, so it may
 * run more than once. Each run sends a batch that takes the locks and reads what the checks need,
 * applies the checks in a fixed order, leaving by exception at the first refusal, and fills a
 * write batch that travels with the commit. The data in d_ are reassigned only after that commit.
 */
#include "crm/apoio/ServicoGravarAtendimento.h"

#include "core/data/Conexao.h"
#include "core/data/TransacaoEstacoes.h"
#include "core/forms/FormMens.h"
#include "core/rules/OperacaoFiscal.h"
#include "core/rules/PlanoPagamento.h"
#include "core/text/Valores.h"
#include "platform/db/TCommandBatch.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/SysUtils.h"
#include "products/PrecoTabelaCanal.h"
#include "sales/CreditoPrazo.h"
#include "sales/FormPVAprov.h"
#include "sales/GravacaoPVVarejo.h"
#include "sales/RotinasPedido.h"
#include "sales/TransacaoGravacaoPV.h"
#include "sales/TravasPedido.h"

#include <QDate>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>

#include <algorithm>
#include <map>
#include <set>

namespace {
namespace gravatend {

const QString TextoIndisponivel =
    QStringLiteral("Este pedido não mais está disponível para alteração.");

// Does not return, so the checks can be plain ifs. A refusal inside GravarUmaVez leaves before the
// write batch is executed.
[[noreturn]] void Recusa(const QString &texto, int tipo = MENS_ADVERTENCIA,
                         TRecusaAtendimento::TAlvo alvo = TRecusaAtendimento::alNenhum)
{
    throw TRecusaAtendimento(texto, tipo, alvo);
}

// The text form of a PostgreSQL integer array. Order and duplicates are kept, so two arrays made
// from the same lines stay parallel: {3,3} and {1,12} are product 3 in packagings 1 and 12. No
// values give {}.
QString ArrayInteiros(const std::vector<int> &valores)
{
    QStringList partes;
    for (int v : valores)
        partes << QString::number(v);
    return QLatin1Char('{') + partes.join(QLatin1Char(',')) + QLatin1Char('}');
}

// An optional code left at 0 is stored as NULL, so the column does not hold 0 as if it were a
// code.
Variant CodigoOuNulo(int codigo)
{
    return codigo > 0 ? Variant(codigo) : Variant::Null();
}

// The statuses whose orders are approved: commissions, the cut report, the prospect's turn.
bool StatusAprovado(const QString &status)
{
    // The comparison is exact, so a status must come trimmed. "RE", which an approval with nothing
    // attended turns into, is not among these.
    return status == QLatin1String("AA") || status == QLatin1String("MP") ||
           status == QLatin1String("MT") || status == QLatin1String("FN");
}

// Σ (sale − table) unit values of the lines.
double DiferencaPrecos(const std::vector<TLinhaAtendimento> &linhas)
{
    // Quantities do not enter, and a line above its table value offsets one below: 10 sold at 9
    // and 5 sold at 5.50 give -1 + 0.50 = -0.50.
    double diferenca = 0;
    for (const TLinhaAtendimento &l : linhas)
        diferenca += l.Venda - l.Valor;
    return diferenca;
}

// Column names a caller hands in: the dataset's field names, never typed text.
void ConfereColuna(const QString &coluna)
{
    // A column name cannot be bound as a parameter and is written into the statement's text, so
    // its form is checked first: "pv_canal" passes, "PVSTA" or a name with a space raises an
    // exception.
    static const QRegularExpression nome(QStringLiteral("^[a-z_][a-z0-9_]*$"));
    if (!nome.match(coluna).hasMatch())
        throw Exception(QStringLiteral("Coluna inválida na gravação do atendimento: ") + coluna);
}

// A statement's columns and bound values, in the order they are written.
struct Colunas
{
    QStringList nomes;
    QList<Variant> valores;
    // The two lists are parallel, and a column's index is also its parameter number. Setting a
    // column again replaces its value in place, so no name occurs twice in a statement and the
    // numbers already given hold.
    void operator()(const QString &coluna, const Variant &valor)
    {
        const qsizetype i = nomes.indexOf(coluna);
        if (i >= 0) {
            valores[i] = valor;
            return;
        }
        nomes << coluna;
        valores << valor;
    }
    // Fills only the columns not set so far, so a value the save has already computed wins over
    // the caller's: an extra "pvsta" given after the status was set is ignored. A value set later
    // still replaces the extra one.
    void Extras(const QMap<QString, Variant> &extras)
    {
        for (auto it = extras.begin(); it != extras.end(); ++it) {
            ConfereColuna(it.key());
            if (!nomes.contains(it.key()))
                (*this)(it.key(), it.value());
        }
    }
    // The marker is the column's position, so the values must come from Valores of the same
    // object. Three columns end in "values (:0,:1,:2)".
    QString Insert(const QString &tabela) const
    {
        QStringList marcas;
        for (qsizetype i = 0; i < nomes.size(); ++i)
            marcas << QLatin1Char(':') + QString::number(i);
        return QStringLiteral("insert into ") + tabela + QStringLiteral(" (") +
               nomes.join(QLatin1Char(',')) + QStringLiteral(") values (") +
               marcas.join(QLatin1Char(',')) + QLatin1Char(')');
    }
    // The update by the key's columns (already added last, `chaves` of them).
    QString Update(const QString &tabela, int chaves) const
    {
        // Position alone marks the key: with 20 columns and `chaves` 2, columns 0 to 17 go to
        // "set" and 18 and 19 to "where". The key columns must therefore be new to the object when
        // they are added at the end.
        QStringList sets, onde;
        for (qsizetype i = 0; i < nomes.size(); ++i)
            (i < nomes.size() - chaves ? sets : onde)
                << nomes[i] + QStringLiteral(" = :") + QString::number(i);
        return QStringLiteral("update ") + tabela + QStringLiteral(" set ") +
               sets.join(QStringLiteral(", ")) + QStringLiteral(" where ") +
               onde.join(QStringLiteral(" and "));
    }
    Variant Valores() const { return VarArrayOf(valores); }
    // Rows of several lines in one insert: `colunas` holds every line's columns; a line without
    // one of them writes DEFAULT there.
    static QString InsertLinhas(const QString &tabela, const QStringList &colunas,
                                const std::vector<Colunas> &linhas)
    {
        QString sql = QStringLiteral("insert into ") + tabela + QStringLiteral(" (") +
                      colunas.join(QLatin1Char(',')) + QStringLiteral(") values ");
        // Counts the values actually bound, across all the rows. For columns a,b,c, a first line
        // with a and b and a second with a and c give "(:0,:1,default),(:2,default,:3)".
        int marca = 0;
        for (std::size_t i = 0; i < linhas.size(); ++i) {
            sql += i == 0 ? QStringLiteral("(") : QStringLiteral(",(");
            for (qsizetype k = 0; k < colunas.size(); ++k) {
                if (k > 0)
                    sql += QLatin1Char(',');
                sql += linhas[i].nomes.contains(colunas[k])
                           ? QLatin1Char(':') + QString::number(marca++)
                           : QStringLiteral("default");
            }
            sql += QLatin1Char(')');
        }
        return sql;
    }
    // Walks lines and columns in the order InsertLinhas does and skips the same absent ones. The
    // two loops must change together, or the values would land under other markers.
    static Variant ValoresLinhas(const QStringList &colunas, const std::vector<Colunas> &linhas)
    {
        QList<Variant> valores;
        for (const Colunas &l : linhas)
            for (const QString &coluna : colunas) {
                const qsizetype i = l.nomes.indexOf(coluna);
                if (i >= 0)
                    valores << l.valores[i];
            }
        return VarArrayOf(valores);
    }
};

} // namespace gravatend
} // namespace

// Expects the trimmed code. A status without a text of its own, such as "RE" or "MP", gives an
// empty string.
QString TextoHistoricoAtendimento(const QString &status)
{
    if (status == QLatin1String("NC"))
        return QStringLiteral("Pedido Não Confirmado. (Orcamento)");
    if (status == QLatin1String("AP"))
        return QStringLiteral("Pedido Pendente");
    if (status == QLatin1String("CA"))
        return QStringLiteral("Credito Analisado");
    if (status == QLatin1String("AA"))
        return QStringLiteral("Aceito Aprovado");
    return QString();
}

namespace {
namespace gravatend {

// The status history of the order for its new status, in the batch: the periods before it
// closed (or, missing, written already closed so that the history keeps its steps), the new
// one opened once.
void AdicionaHistorico(TCommandBatch &lote, const QString &status, const Variant &chave)
{
    // Only a period still open is closed, so the end dates of earlier periods stay as they are. %1
    // receives status codes written in this function.
    const QString fecha =
        QStringLiteral("update pvs set pvsdhf = now() Where pvspvempparcod = :0 and pvspvcod = :1 "
                       "and pvspvsta = '%1' and pvsdhf is null");
    // :0 company, :1 order, :2 user, :3 status, :4 text, :5 collection type, :6 plan
    const QString insere = QStringLiteral(
        "insert into pvs (pvspvempparcod,pvspvcod,pvsparcod,pvspvsta,pvsdhi,pvsdhf,pvsobs,"
        "pvspvtccod,pvspvppcod) select cast(:0 as integer),cast(:1 as integer),cast(:2 as "
        "integer),cast(:3 as varchar),now(),%1,cast(:4 as text),cast(:5 as integer),cast(:6 as "
        "integer) where not exists (select 1 from pvs where pvspvempparcod = :0 and pvspvcod = :1 "
        "and pvspvsta = :3%2)");
    // The key: company, order, user, collection type, plan.
    const QList<Variant> base = chave.AsList();
    // Puts the values in the order `insere` numbers them: the status and its text go between the
    // user and the collection type, which are neighbours in `base`.
    const auto valores = [&base](const char *sta, const QString &texto) {
        return VarArrayOf(
            {base[0], base[1], base[2], QString::fromLatin1(sta), texto, base[3], base[4]});
    };
    const Variant chavePedido = VarArrayOf({base[0], base[1]});
    // The new period, one open per status.
    const auto abre = [&](const char *sta, const QString &texto) {
        // Looks only for an open period, so an order that comes back to a status it had left gets
        // a second row for it, while saving it again in the same status adds nothing.
        lote.Add(insere.arg(QStringLiteral("null"), QStringLiteral(" and pvsdhf is null")),
                 valores(sta, texto));
    };
    // The period before: closed when it exists, else written closed.
    const auto passa = [&](const char *sta, const QString &texto) {
        // Here the insert runs without the "is null" condition: a row of that status, open or
        // closed, is enough to hold it back. A step that was skipped is written with the same
        // now() as start and end.
        lote.Add(fecha.arg(QString::fromLatin1(sta)), chavePedido);
        lote.Add(insere.arg(QStringLiteral("now()"), QString()), valores(sta, texto));
    };
    // A new order approved at once gets three rows: AP and CA closed, AA open. One that was
    // pending has its AP period closed, CA written closed and AA opened. A status outside these
    // four adds no statement.
    if (status == QLatin1String("NC")) {
        lote.Add(fecha.arg(QStringLiteral("AP")), chavePedido);
        abre("NC", TextoHistoricoAtendimento(QStringLiteral("NC")));
    } else if (status == QLatin1String("AP")) {
        passa("NC", TextoHistoricoAtendimento(QStringLiteral("NC")));
        abre("AP", TextoHistoricoAtendimento(QStringLiteral("AP")));
    } else if (status == QLatin1String("CA")) {
        // Going back from approved to analysed: the AA period has to be closed, or the order would
        // show two open ones.
        lote.Add(fecha.arg(QStringLiteral("AA")), chavePedido);
        passa("AP", TextoHistoricoAtendimento(QStringLiteral("AP")));
        abre("CA", TextoHistoricoAtendimento(QStringLiteral("CA")));
    } else if (status == QLatin1String("AA")) {
        passa("AP", TextoHistoricoAtendimento(QStringLiteral("AP")));
        passa("CA", QStringLiteral("Crédito Analisado"));
        abre("AA", TextoHistoricoAtendimento(QStringLiteral("AA")));
    }
}

} // namespace gravatend
} // namespace

// The service keeps its own copy of the data, so what Gravar saves is what Verificar looked at,
// whatever happens on the screen in between.
TServicoGravarAtendimento::TServicoGravarAtendimento(TDadosAtendimento dados) : d_(std::move(dados))
{
}

// Called by Verificar and again at the start of each GravarUmaVez, so it has to stand being
// repeated. The first failing check throws, and the order of the checks therefore decides which
// message the agent sees.
void TServicoGravarAtendimento::VerificaCampos() const
{
    using namespace gravatend;
    // 2 to 4: the attendance, the order's status, the visit of an order.
    if (d_.Inserindo) {
        if (d_.TipoAtendimento.trimmed().isEmpty())
            Recusa(QStringLiteral("Defina o Tipo de Atendimento."));
        if (!d_.StatusVisita)
            Recusa(QStringLiteral("Defina o Status da Visita."));
    }
    if (d_.Situacao.trimmed().isEmpty())
        Recusa(QStringLiteral("Defina o Status do Pedido."));
    // A rescheduled visit is only moved: that path of the visit record writes no order number, so
    // the order would be left without its visit.
    if (d_.Inserindo && d_.StatusVisita == TStatusVisita::Reagendar && !d_.Linhas.empty())
        Recusa(QStringLiteral("A visita deve ser finalizada quando se tem pedido lançado."));
    // 5: the focused code edit.
    if (d_.ValidaCodigoFocado)
        d_.ValidaCodigoFocado();
    // 6, 7: the order's header.
    if (d_.Linhas.empty()) {
        // Header data without lines are taken as an order begun and not finished. A blank header
        // is an attendance without order, and the return spares it the checks that concern an
        // order only.
        if (!d_.PedidoCliente.trimmed().isEmpty() || d_.TipoCobranca > 0 || d_.Plano > 0 ||
            d_.Avalista > 0)
            Recusa(QStringLiteral("Informe os Itens do Pedido"));
        return;
    }
    // Code 0 is accepted when GravaCliente is set, because that call returns the code later,
    // during the save.
    if (d_.Cliente <= 0 && !d_.GravaCliente)
        Recusa(QStringLiteral("Escolha um Cliente."));
    if (d_.Operacao <= 0)
        Recusa(QStringLiteral("Informe a Operação da Nota Fiscal"));
    if (d_.Rca <= 0)
        Recusa(QStringLiteral("Informe o Vendedor"));
    if (d_.TipoCobranca <= 0)
        Recusa(QStringLiteral("Informe o Tipo de Cobrança"));
    if (d_.Plano <= 0)
        Recusa(QStringLiteral("Informe o Plano de Pagamento"));
    // Rca is above 0 at this point, so an alternative left at 0 does not count as equal.
    if (d_.Rca == d_.RcaAlternativo)
        Recusa(QStringLiteral("O RCA Principal não pode ser igual ao RCA Alternativo ."));
}

// True only when the chosen plan differs from the client's own and the company's setting is "S":
// client plan 5, chosen plan 7 and "S" ask. A client without a plan counts as 0, so he asks too.
// GravarUmaVez repeats the comparison on what it reads in its own transaction.
bool TServicoGravarAtendimento::PerguntaPlano() const
{
    if (d_.Linhas.empty() || d_.Cliente <= 0)
        return false;
    TCommandBatch lote(dbvux());
    const int i = lote.Add(
        QStringLiteral("select coalesce((select cli_plano_pagamento from cli where cliparcod = "
                       ":0),0), coalesce((select conf_emi_msg_pp_dife from conf where "
                       "confempparcod = :1),'')"),
        VarArrayOf({d_.Cliente, d_.Empresa}));
    lote.Read();
    return lote.Value(i, 0).AsInteger() != d_.Plano &&
           lote.Value(i, 1).AsString() == QLatin1String("S");
}

TPerguntasAtendimento TServicoGravarAtendimento::Verificar()
{
    VerificaCampos();
    TPerguntasAtendimento p;
    p.PlanoDiferente = PerguntaPlano();
    // Set after the checks and the query, so an exception in either does not open the way to
    // Gravar.
    verificado_ = true;
    return p;
}

TResultadoAtendimento TServicoGravarAtendimento::Gravar()
{
    if (!verificado_)
        throw Exception(QStringLiteral("Verifique o atendimento antes de gravá-lo."));
    TDatabase &banco = dbvux();
    // The connection's counter keeps running, so the trips of this save are the difference,
    // repeated attempts included. It is taken on failure too, before the exception goes on.
    const quint64 viagens = banco.RoundTrips();
    TResultadoAtendimento r;
    try {
        // Each attempt starts from the same d_ and replaces the whole result, so nothing of an
        // abandoned attempt remains in `r`. A repeated attempt calls d_.GravaCliente again, which
        // must therefore tolerate it.
        RepeteSeConflito(banco, [&] { r = GravarUmaVez(); });
    } catch (...) {
        viagens_ = banco.RoundTrips() - viagens;
        throw;
    }
    viagens_ = banco.RoundTrips() - viagens;
    return r;
}

TResultadoAtendimento TServicoGravarAtendimento::GravarUmaVez()
{
    using namespace gravatend;
    TDatabase &banco = dbvux();
    const int empresa = d_.Empresa;
    const bool inserindo = d_.Inserindo;
    const bool temLinhas = !d_.Linhas.empty();
    // Runs before the transaction object exists, so an incomplete attendance is refused without
    // taking any lock.
    VerificaCampos();
    std::vector<int> produtos, embalagens;
    // One entry per line, repeated products included: the free quantities come back by position
    // and are matched to the lines by index.
    for (const TLinhaAtendimento &l : d_.Linhas) {
        produtos.push_back(l.Produto);
        embalagens.push_back(l.Embalagem);
    }

    // 1. The begin with the locks in the program's order (the order and its lines, the client,
    // the stock rows of the products on screen and stored) and what the save decides on, read
    // under them: one round trip.
    TTransacaoGravacao transacao(banco, this);
    TCommandBatch leitura(banco);
    // The begin must be the batch's first statement and the locks come next, so that the reads
    // queued after them run with the rows already held.
    transacao.Inicia(leitura);
    TTravasPedido travas;
    travas.Empresa = empresa;
    // An altered order also locks its stored lines and their products: one taken off the screen is
    // missing from `produtos`, yet its reservation changes as well.
    if (!inserindo) {
        travas.Pedidos = {d_.Pedido};
        travas.Linhas = true;
        travas.ProdutosDosPedidos = true;
    }
    if (d_.Cliente > 0)
        travas.Clientes = {d_.Cliente};
    travas.Produtos = produtos;
    travas.Adiciona(leitura);
    // Still an order this screen may change, in the status its alteration began with, and
    // marked by nobody else: asked of the locked row.
    const int iEditavel =
        inserindo || !temLinhas
            ? -1
            : leitura.Add(
                  QStringLiteral("select count(*) from pv where pvcod = :0 and "
                                 "pvempparcod = :1 and pvsta in "
                                 "('NC','AP','CA','AA','MP') and trim(pvsta) = :2 and "
                                 "coalesce(pvusuparcodalterando,0) in (0, :3)"),
                  VarArrayOf({d_.Pedido, empresa, d_.StatusAnterior.trimmed(), d_.Usuario}));
    // An index of -1 means the read was not queued. Without lines they all stay so, and the code
    // that uses them is under temLinhas too.
    int iDisponivel = -1, iCodigo = -1, iOperacao = -1, iConf = -1, iRca = -1, iComissoes = -1,
        iDiversos = -1;
    if (temLinhas) {
        // Answers with a JSON array holding one free quantity per line, in the order of the two
        // arrays sent.
        iDisponivel = leitura.Add(
            SqlDisponivelItensPV(),
            VarArrayOf({empresa, ArrayInteiros(produtos), ArrayInteiros(embalagens), d_.Operacao}));
        // A sequence does not go back on a rollback, so a save refused later leaves a gap in the
        // numbering. A new order that already brings its number keeps it.
        if (inserindo && d_.Pedido <= 0)
            iCodigo = leitura.Add(
                QStringLiteral("select nextval(cast('seq_pv' || :0 as regclass))"), empresa);
        // max() makes the statement return a row even when the code does not exist, and coalesce
        // then gives an empty text or 0. The same holds for the conf and rca reads below.
        iOperacao = leitura.Add(QStringLiteral("select coalesce(max(opnfsta),''), "
                                               "coalesce(max(opnftopnfcod),''), "
                                               "coalesce(max(opnfcpr),'') from opnf where "
                                               "opnfcod=:0"),
                                d_.Operacao);
        iConf = leitura.Add(QStringLiteral("select coalesce(max(confpercdescpv),0), "
                                           "coalesce(max(conf_usavalminped_desk),''), "
                                           "coalesce(max(conf_critica_deb_cred),''), "
                                           "coalesce(max(conf_emi_msg_pp_dife),''), "
                                           "coalesce(max(conf_perc_fat_cpf),0) from conf where "
                                           "confempparcod=:0"),
                            empresa);
        iRca = leitura.Add(QStringLiteral("select coalesce(max(rcamargempedido),0), "
                                          "coalesce(max(rcasupparcod),0) from rca where "
                                          "rcaparcod=:0"),
                           d_.Rca);
        // Commission data are kept by product, so a product present in two packagings is asked for
        // once. The copy is sorted because std::unique only drops neighbours; `produtos` must keep
        // the order of the lines.
        std::vector<int> distintos(produtos.begin(), produtos.end());
        std::sort(distintos.begin(), distintos.end());
        distintos.erase(std::unique(distintos.begin(), distintos.end()), distintos.end());
        iComissoes = leitura.Add(SqlComissoesProdutosPV(),
                                 VarArrayOf({ArrayInteiros(distintos), empresa, d_.Rca,
                                             d_.RcaAlternativo, d_.TipoCobranca}));
        // The plan's column, the collection type's document, the seller's debit/credit balance
        // (only when the lines sell below their table values), the plan's average term and its
        // terms (its instalments).
        iDiversos = leitura.Add(
            QStringLiteral("select (select ppclpcod from pp where ppcod=:0), coalesce((select "
                           "tctdoc from tc where tccod=:1),''), case when :2 then "
                           "coalesce((select f_calc_debcred(:3,:4,'PCC')),0) else 0 end, "
                           "coalesce((select pp_pz_medio from pp where ppcod=:0),0), "
                           "coalesce((select plpgcondicao from plpg where plpgcod=:0),'')"),
            VarArrayOf(
                {d_.Plano, d_.TipoCobranca, DiferencaPrecos(d_.Linhas) < 0, empresa, d_.Rca}));
    }
    // The client as it stands, and the sales invoice before the order's month that makes it a
    // repeated sale: read with the locks unless the client is written by this save first.
    const QDateTime lancamento =
        d_.DataLancamento.isValid() ? d_.DataLancamento : QDateTime::currentDateTime();
    // For an order of 17 May this is 1 May at 00:00: an invoice of 30 April makes it a repeated
    // sale, one of 2 May does not.
    const QDate inicioMes(lancamento.date().year(), lancamento.date().month(), 1);
    // Queues the client's reads in the batch it is given and returns their indexes, since they go
    // either with the locks or in a later batch, once the client has been written.
    const auto adicionaCliente = [&](TCommandBatch &lote, int cliente) {
        // The values are read by position further down: 0 area, 1 group, 2 plan, 3 minimum order,
        // 4 clidespbol, 5 earlier invoice, 6 document, 7 available credit, 8 price column, 9
        // extension. A new column belongs at the end. The credit is computed only for a plan with
        // an average term, and the client's own clipp row comes before the plan's column.
        const int iCli = lote.Add(
            QStringLiteral("select coalesce(cli_av_codigo,0), coalesce(cli_cg_codigo,0), "
                           "coalesce(cli_plano_pagamento,0), coalesce(cli_valorminped,0), "
                           "coalesce(clidespbol,0), exists (select nfnum from nf join opnf on "
                           "opnftopnfcod='VE' and opnfcod=nfopnfcod and (nfsta<>'EX') and "
                           "nfparcod=cliparcod and nfdemi<:0 and nfempparcod=:1 limit 1), "
                           "(select coalesce(parcnpjcpf,'') from par where parcod = cliparcod), "
                           "case when (select pp_pz_medio from pp where ppcod=:2) > 0 then "
                           "coalesce(f_calc_clilimdisp(:1,cliparcod),0) else 0 end, "
                           "coalesce((select coalesce(clippclpcod, ppclpcod) from pp left join "
                           "clipp on clippppcod = ppcod and clippcliparcod = cliparcod where "
                           "ppcod = :2),0), coalesce((select coalesce(clippprorrog, lpclpprorrog) "
                           "from pp left join clipp on clippppcod = ppcod and clippcliparcod = "
                           "cliparcod left join lpclp on lpclpclpcod = ppclpcod and lpclplpcod = "
                           ":3 where ppcod = :2),0) "
                           "from cli where cliparcod=:4"),
            VarArrayOf(
                {QDateTime(inicioMes, QTime(0, 0)), empresa, d_.Plano, d_.LivroPreco, cliente}));
        // Only a new order that brings a remote code is checked; an altered one would find itself.
        const int iRemoto =
            inserindo && !d_.CodigoRemoto.trimmed().isEmpty()
                ? lote.Add(QStringLiteral("select pvcliparcod,pvcodrem from pv where "
                                          "pvcliparcod=:0 and pvcodrem=:1 and pvsta <> 'EX' and "
                                          "pvempparcod =:2 "),
                           VarArrayOf({cliente, d_.CodigoRemoto, empresa}))
                : -1;
        return std::pair<int, int>(iCli, iRemoto);
    };
    // A client this save writes first would be read here with his old data, so his read waits, at
    // the cost of one more round trip.
    const bool lidoComLocks = temLinhas && !d_.GravaCliente;
    std::pair<int, int> indicesCliente(-1, -1);
    if (lidoComLocks)
        indicesCliente = adicionaCliente(leitura, d_.Cliente);
    // Up to here statements were only queued. This sends them together, and the locks are held
    // from this point on.
    leitura.Read();

    // 6. Without lines: the client alone (and the visit); nothing is written to pv.
    int cliente = d_.Cliente;
    if (!temLinhas) {
        // The code that comes back replaces the screen's, which is 0 for a client just created.
        if (d_.GravaCliente)
            cliente = d_.GravaCliente();
        // VerificaCampos returns early when there are no lines, before its client check, so the
        // client is required here.
        if (cliente <= 0)
            Recusa(QStringLiteral("Escolha um Cliente."));
    } else if (d_.GravaCliente) {
        // 7. The client posted.
        cliente = d_.GravaCliente();
    }

    TResultadoAtendimento r;
    r.Cliente = cliente;
    // Only filled while the checks run and executed at the very end, so a refusal below leaves it
    // unsent.
    TCommandBatch escrita(banco);
    int pvcod = d_.Pedido;
    if (temLinhas) {
        // The client as it stands (posted above), and the sales invoice before the order's
        // month that makes it a repeated sale.
        TCommandBatch clienteLido(banco);
        if (!lidoComLocks) {
            indicesCliente = adicionaCliente(clienteLido, cliente);
            clienteLido.Read();
        }
        // Both batches outlive this reference, which is why clienteLido is declared outside the
        // if. The checks below need not know which of the two brought the client.
        const TCommandBatch &cli = lidoComLocks ? leitura : clienteLido;
        const int iCli = indicesCliente.first;
        const int iRemoto = indicesCliente.second;
        const int area = cli.Value(iCli, 0).AsInteger();
        const int grupo = cli.Value(iCli, 1).AsInteger();
        const bool prospect = area == 1;
        // A new order counts as coming from "NC", so aprovadoAntes is true only for an alteration
        // of an order already approved.
        const QString statusAntes = inserindo ? QStringLiteral("NC") : d_.StatusAnterior.trimmed();
        const bool aprovadoAntes = StatusAprovado(statusAntes);

        // Checks before the order row is written, in their order.
        // 1. The status chosen and the operation.
        QString status = d_.Situacao.trimmed();
        // Filled from the read batch instead of a query of its own. An operation that does not
        // exist gives empty texts and GeraConta false.
        RegistroOpnf operacao;
        operacao.Codigo = d_.Operacao;
        operacao.Status = leitura.Value(iOperacao, 0).AsString().trimmed();
        operacao.TipoOperacao = leitura.Value(iOperacao, 1).AsString().trimmed();
        operacao.GeraConta = leitura.Value(iOperacao, 2).AsString() == QLatin1String("S");
        // 2 was checked with the header; 3 on the locked row.
        if (iEditavel >= 0 && leitura.Value(iEditavel).AsInteger() == 0)
            Recusa(TextoIndisponivel);
        // 8 (used from 5 on). The attended quantities from the free stock under the locks, a
        // product's packagings sharing one pool.
        const QJsonArray livres =
            QJsonDocument::fromJson(leitura.Value(iDisponivel).AsString().toUtf8()).array();
        // Parallel to d_.Linhas. The last member, the attended quantity, starts at 0 and is read
        // back as QtdeAtendida after the calculation.
        std::vector<TItemAtendimentoPV> itens;
        for (std::size_t i = 0; i < d_.Linhas.size(); ++i) {
            const TLinhaAtendimento &l = d_.Linhas[i];
            // A line for which the answer brought no figure counts as having no free stock.
            itens.push_back({l.Produto, l.Embalagem, l.Qtde, l.Multiplicador, l.Venda,
                             i < std::size_t(livres.size()) ? livres[qsizetype(i)].toDouble() : 0.0,
                             0});
        }
        const TAtendimentoPedidoPV atendimento = CalculaAtendimentoItensPV(
            itens, operacao.Status, status, true, d_.Reserva, d_.Atendimento);
        // Rounded once, so the limits are checked against the same figure that goes to pvvtate.
        const double atendido = ArredondaDuasCasas(atendimento.TotalAtendido);
        // 5. The bank slip's minimum (raises its own text): only a collection type whose
        // document is the bank slip has one.
        const bool boleto = leitura.Value(iDiversos, 1).AsString() == QLatin1String("BO");
        if (boleto)
            ValidaValorMinimoBoleto(operacao.GeraConta, d_.TipoCobranca, cliente, d_.Plano,
                                    d_.ValorTotal, atendido);
        // 6. Sale to a person.
        const QString documento =
            d_.CnpjCpfCliente.isEmpty() ? cli.Value(iCli, 6).AsString() : d_.CnpjCpfCliente;
        // The document on the screen comes before the registered one, which is used only when the
        // screen has none.
        if (!OperacaoPermiteVendaCPF(documento, d_.Operacao))
            Recusa(QStringLiteral("Essa operação de nota fiscal não permite venda para cliente "
                                  "CPF.\r\nEsse pedido não pode ser gravado nessa "
                                  "situação.\r\nPara mais detalhes consulte a rotina de "
                                  "manutenção de operação de vendas de mercadoria."));
        // 7. The maximum plan: answered before the transaction.
        if (d_.Cliente > 0 && d_.Plano != cli.Value(iCli, 2).AsInteger() &&
            leitura.Value(iConf, 3).AsString() == QLatin1String("S") && !d_.AceitaPlanoDiferente)
            throw EAbort();
        // 9. The remote code.
        if (iRemoto >= 0 && !cli.Value(iRemoto).IsNull())
            Recusa(QStringLiteral("Código Remoto já cadastrado."), MENS_INFORMACAO);
        // 10. The plan's column and extension.
        const Variant colunaPlano = leitura.Value(iDiversos, 0);
        // Both stay 0 when neither the client nor the plan defines a column; the write below then
        // falls back on the plan's own.
        const TColunaProrrogacao coluna{cli.Value(iCli, 8).AsInteger(),
                                        cli.Value(iCli, 9).AsInteger()};
        // 11. Credit, bank slip and the seller's debit/credit of an order that holds stock.
        const bool reserva = PedidoReservaEstoque(operacao.Status, status);
        if (reserva) {
            // What this order already had attended is added back to the available credit, but only
            // if its former status held stock. With 200 available and 300 attended before, 450
            // passes (450 is not above 500) and 510 is refused.
            const double anterior =
                StatusReservaEstoque(d_.StatusAnterior.trimmed()) ? d_.TotalAtendidoAnterior : 0;
            // A plan whose average term is 0 uses no credit. Its limit was not computed either and
            // reads as 0, so comparing it would refuse the sale.
            if (leitura.Value(iDiversos, 3).AsInteger() > 0 &&
                atendido > cli.Value(iCli, 7).AsFloat() + anterior)
                Recusa(QStringLiteral("Valor ultrapassa o limite de crédito disponível."),
                       MENS_ADVERTENCIA, TRecusaAtendimento::alValorAtendido);
            const QString prazos = leitura.Value(iDiversos, 4).AsString().trimmed();
            // The minimum grows with the instalments: a clidespbol of 50 and a count of 3 ask for
            // 150 attended. A plan without terms counts as one, and a clidespbol of 0 sets no
            // minimum.
            const double minimo =
                (prazos.isEmpty() ? 1 : ContaPrazos(prazos)) * cli.Value(iCli, 4).AsFloat();
            if (minimo > 0 && boleto && atendido < minimo)
                Recusa(QStringLiteral("O valor atendido neste pedido é insuficiente para "
                                      "pagamento boleto."),
                       MENS_ADVERTENCIA, TRecusaAtendimento::alTipoCobranca);
            const double diferenca = DiferencaPrecos(d_.Linhas);
            // The seller's balance was read only for a negative difference, the one case where it
            // is used. A difference of -0.50 with a balance of 0.30 leaves -0.20 and is refused; a
            // balance of 0.50 leaves 0 and passes.
            if (diferenca < 0 && leitura.Value(iConf, 2).AsString() == QLatin1String("S") &&
                diferenca + leitura.Value(iDiversos, 2).AsFloat() < 0)
                Recusa(QStringLiteral("Valor ultrapassa o limite de débito/crédito disponível "
                                      "do vendedor."));
        }
        // 12. Into a status that holds stock: the billing to persons, or nothing attended.
        if (!StatusReservaEstoque(d_.StatusAnterior.trimmed()) && StatusReservaEstoque(status)) {
            if (atendimento.ItensAtendidos > 0) {
                // Only a person (11 digits or fewer) in a company with a share set is checked.
                if (cli.Value(iCli, 6).AsString().length() <= 11 &&
                    leitura.Value(iConf, 4).AsFloat() > 0) {
                    const ResultadoValidacao cpf =
                        ValidaLimiteFaturamentoCPF(operacao.Status, cliente, empresa, atendido);
                    if (!cpf)
                        Recusa(cpf.Mensagem);
                }
            } else {
                // From here on `status` differs from what the agent chose: no commission data are
                // loaded and AdicionaHistorico opens no period for it. Only the cut report still
                // looks at d_.Situacao.
                status = QStringLiteral("RE");
            }
        }
        // 13. The bonus discount.
        if (d_.DescontoBonificacao > leitura.Value(iConf, 0).AsFloat())
            Recusa(QStringLiteral("Esse desconto não é permitido devido ao percentual máximo de "
                                  "desconto no pedido configurado na tela de parâmentros."));
        // 14. The representative's margin, over the lines' values.
        std::vector<TLinhaAprov> margem;
        // The margin takes the quantity ordered, not the attended one, so a lack of stock does not
        // change whether the discount is accepted.
        for (const TLinhaAtendimento &l : d_.Linhas)
            margem.push_back({l.Produto, l.Descricao, l.Qtde, 0, l.Valor, l.Venda});
        if (MargemPedidoAprov(margem) > leitura.Value(iRca, 0).AsFloat())
            Recusa(QStringLiteral("Esse desconto não é permitido devido a margem de pedido deste "
                                  "esse R.C.A. ."));
        // 15. The client's minimum order.
        const double minimoPedido = cli.Value(iCli, 3).AsFloat();
        // Compares the order's full value, not the attended one: a client with a minimum of 100
        // may order 120 even if only 80 can be served.
        if (leitura.Value(iConf, 1).AsString() == QLatin1String("S") &&
            d_.ValorTotal < minimoPedido)
            Recusa(QStringLiteral("Esse pedido deve ter o valor total maior ou igual ao valor "
                                  "mínimo para pedido , definido nos Dados Gerenciais desse "
                                  "cliente .\r\nValor Mínimo para Pedido atual:") +
                   FormatFloat(QStringLiteral("#,##0.00"), minimoPedido) + QStringLiteral("."));
        // 16. A new order's code.
        if (iCodigo >= 0)
            pvcod = leitura.Value(iCodigo).AsInteger();

        // 17. The writes, after the guard of what the order's lines hold of the reservation.
        AdicionaGuardaReservaPedido(escrita, empresa, pvcod);
        // The client leaves area 1 when an order that was already approved is saved again; the
        // save that first approves it leaves him there, because aprovadoAntes looks at the former
        // status.
        if (aprovadoAntes && prospect)
            escrita.Add(QStringLiteral("update cli set cli_av_codigo = 2, cli_cg_codigo = 2 "
                                       "where cliparcod = :0"),
                        cliente);
        // Gathers the columns common to insert and update. The order of the calls matters near the
        // end: first the computed values, then the caller's extras, then the key.
        Colunas pv;
        pv(QStringLiteral("pvsta"), status);
        pv(QStringLiteral("pvcliparcod"), cliente);
        pv(QStringLiteral("pvparcod"), d_.Rca);
        pv(QStringLiteral("pvrcaaltparcod"), CodigoOuNulo(d_.RcaAlternativo));
        pv(QStringLiteral("pvavalparcod"), CodigoOuNulo(d_.Avalista));
        pv(QStringLiteral("pvopnfcod"), d_.Operacao);
        pv(QStringLiteral("pvtccod"), d_.TipoCobranca);
        pv(QStringLiteral("pvppcod"), d_.Plano);
        pv(QStringLiteral("pvpedcli"), d_.PedidoCliente);
        pv(QStringLiteral("pvcodrem"),
           d_.CodigoRemoto.trimmed().isEmpty() ? Variant::Null() : Variant(d_.CodigoRemoto));
        pv(QStringLiteral("pv_canal_atendimento"), CodigoOuNulo(d_.CanalAtendimento));
        pv(QStringLiteral("pvvt"), d_.ValorTotal);
        pv(QStringLiteral("pvdesc"), d_.Desconto ? *d_.Desconto : 0.0);
        pv(QStringLiteral("pvqtdetitens"), int(d_.Linhas.size()));
        pv(QStringLiteral("pvqtdetitensate"), atendimento.ItensAtendidos);
        pv(QStringLiteral("pvvtate"), atendido);
        pv(QStringLiteral("pvvtatecar"), atendido);
        pv(QStringLiteral("pvclpcod"), colunaPlano);
        // The extension is written only along with a column that was found. Otherwise the update
        // leaves the stored pvclippprorrog alone.
        if (coluna.Coluna != 0) {
            pv(QStringLiteral("pvclpcodate"), coluna.Coluna);
            pv(QStringLiteral("pvclippprorrog"), coluna.Prorrogacao);
        } else {
            pv(QStringLiteral("pvclpcodate"), colunaPlano);
        }
        if (inserindo || aprovadoAntes) {
            // The client was read before his change of area was queued, so `area` still says 1.
            // The order takes the 2 he is about to have, which keeps both rows in agreement.
            const bool vira = aprovadoAntes && prospect;
            pv(QStringLiteral("pv_av_codigo"), CodigoOuNulo(vira ? 2 : area));
            pv(QStringLiteral("pv_cg_codigo"), CodigoOuNulo(vira ? 2 : grupo));
        }
        if (aprovadoAntes)
            pv(QStringLiteral("pv_tipo_venda"),
               cli.Value(iCli, 5).AsBoolean() ? QStringLiteral("A") : QStringLiteral("P"));
        // The four memos: a new order's as typed, an altered one's when changed.
        const std::pair<const char *, const TMemoAtendimento *> memos[] = {
            {"pvobs", &d_.ObsNota},
            {"pvdadoscob", &d_.DadosCobranca},
            {"pvobspv", &d_.ObsPedido},
            {"pvobsmap", &d_.ObsMapa}};
        for (const auto &[campo, memo] : memos)
            if (inserindo || memo->Texto != memo->Carregado)
                pv(QString::fromLatin1(campo), memo->Texto);
        // The editing mark released with the write.
        pv(QStringLiteral("pvusuparcodalterando"), 0);
        // After the computed columns, so that the extras cannot replace them, and before the key,
        // which has to stay last for the update.
        pv.Extras(d_.Colunas);
        if (inserindo) {
            pv(QStringLiteral("pvdlanc"), lancamento);
            pv(QStringLiteral("pvusuparcod"), d_.Usuario);
            // Setting a column again would overwrite the caller's channel, so the default "TL"
            // goes in only when d_.Colunas brings none.
            if (!d_.Colunas.contains(QStringLiteral("pvcanal")))
                pv(QStringLiteral("pvcanal"), QStringLiteral("TL"));
            pv(QStringLiteral("pvsupparcod"), CodigoOuNulo(leitura.Value(iRca, 1).AsInteger()));
            pv(QStringLiteral("pvempparcod"), empresa);
            pv(QStringLiteral("pvcod"), pvcod);
            pv(QStringLiteral("pvnumped"), pvcod);
            escrita.Add(pv.Insert(QStringLiteral("pv")), pv.Valores());
        } else {
            // These two must be the last columns added: the 2 given to Update makes them the where
            // clause.
            pv(QStringLiteral("pvcod"), pvcod);
            pv(QStringLiteral("pvempparcod"), empresa);
            escrita.Add(pv.Update(QStringLiteral("pv"), 2), pv.Valores());
        }
        // The status history, for a new order or a changed status.
        if (inserindo || status != d_.StatusAnterior.trimmed())
            AdicionaHistorico(escrita, status,
                              VarArrayOf({empresa, pvcod, d_.Usuario, d_.TipoCobranca, d_.Plano}));
        // The lines, numbered in their order, with the commission data of an approved order.
        std::map<int, std::vector<Variant>> comissoes;
        // Tests the status being saved, so an approval that became "RE" carries no commission
        // data.
        if (StatusAprovado(status)) {
            TQuery q(&banco);
            leitura.OpenQuery(iComissoes, q);
            for (q.First(); !q.Eof(); q.Next()) {
                // Kept in the order of ColunasComissaoPV; the loop over the lines pairs values and
                // column names by that same index.
                std::vector<Variant> c;
                for (const QString &coluna : ColunasComissaoPV())
                    c.push_back(q.FieldByName(coluna).Value());
                comissoes[q.FieldByName(QStringLiteral("p")).AsInteger()] = std::move(c);
            }
        }
        if (!inserindo) {
            // A line is identified by product and packaging, so a product whose packaging was
            // changed is not found under its old key.
            std::set<ChaveItemPV> presentes;
            for (const TLinhaAtendimento &l : d_.Linhas)
                presentes.insert({l.Produto, l.Embalagem});
            AdicionaItensExcluidosPV(escrita, d_.ItensAnteriores, presentes, empresa, pvcod,
                                     d_.Usuario);
            // The lines are replaced as a whole and renumbered from 1. The delete must come before
            // the insert in the batch, or it would take the new lines away as well.
            escrita.Add(QStringLiteral("delete from pvi where pvipvempparcod = :0 and pvipvcod = "
                                       ":1"),
                        VarArrayOf({empresa, pvcod}));
        }
        // Every line in one statement: one row of values a line, a column some line leaves
        // out taking its default.
        std::vector<Colunas> linhas;
        // The union of the lines' columns, in order of first appearance, because a single insert
        // has one column list for all its rows.
        QStringList colunasLinhas;
        for (std::size_t i = 0; i < d_.Linhas.size(); ++i) {
            const TLinhaAtendimento &l = d_.Linhas[i];
            Colunas pvi;
            pvi(QStringLiteral("pvipvempparcod"), empresa);
            pvi(QStringLiteral("pvipvcod"), pvcod);
            pvi(QStringLiteral("pviseq"), int(i + 1));
            pvi(QStringLiteral("pviprocod"), l.Produto);
            pvi(QStringLiteral("pviuvecod"), l.Embalagem);
            pvi(QStringLiteral("pviuvemult"), l.Multiplicador);
            pvi(QStringLiteral("pviqtde"), l.Qtde);
            pvi(QStringLiteral("pviqtdeate"), itens[i].QtdeAtendida);
            pvi(QStringLiteral("pviqtdeatecar"), itens[i].QtdeAtendida);
            pvi(QStringLiteral("pvivv"), l.Valor);
            pvi(QStringLiteral("pvivvate"), l.Venda);
            // A product without commission data leaves those columns out, and the insert writes
            // their defaults.
            const auto c = comissoes.find(l.Produto);
            if (c != comissoes.end())
                for (qsizetype k = 0; k < ColunasComissaoPV().size(); ++k)
                    pvi(ColunasComissaoPV().at(k), c->second.at(std::size_t(k)));
            pvi.Extras(l.Colunas);
            // If only the second line has an extra column, it enters the list here and the first
            // line's row says "default" in its place.
            for (const QString &coluna : pvi.nomes)
                if (!colunasLinhas.contains(coluna))
                    colunasLinhas << coluna;
            linhas.push_back(std::move(pvi));
        }
        // Both calls must get the same column list and the same lines, as the text's markers and
        // the values are matched by position alone.
        escrita.Add(Colunas::InsertLinhas(QStringLiteral("pvi"), colunasLinhas, linhas),
                    Colunas::ValoresLinhas(colunasLinhas, linhas));
        escrita.Add(QStringLiteral("update cli set clibloqauto='S' where cliparcod=:0"), cliente);
        // The reservation moved by the order's change, under the stock locks already held.
        AdicionaAjusteReservaPedido(escrita, empresa, pvcod, false);

        // Filled before the commit but returned only after it; if the write fails, the exception
        // keeps the caller from seeing this result.
        r.GravouPedido = true;
        r.Pedido = pvcod;
        r.Status = status;
        r.ItensAtendidos = atendimento.ItensAtendidos;
        r.TotalAtendido = atendido;
        std::vector<TLinhaCortePV> cortes;
        // One attended quantity per line, in the screen's order, so the caller can match them by
        // index.
        for (std::size_t i = 0; i < itens.size(); ++i) {
            r.Atendidas.push_back(itens[i].QtdeAtendida);
            cortes.push_back({d_.Linhas[i].Produto, d_.Linhas[i].Descricao, d_.Linhas[i].Qtde,
                              itens[i].QtdeAtendida});
        }
        // The report of the status the agent chose: an approval that attended nothing ("RE")
        // reports its refusal and its lines.
        const TRelatorioCortesPV relatorio = RelatorioCortesPV(
            !StatusAprovado(d_.Situacao.trimmed()), cortes, d_.ValorTotal, atendido, false, false);
        r.Cortes = relatorio.Linhas;
        r.MostraCortes = relatorio.Mostra;
        // Exactly one of the two flags is set for a saved order, so the agent gets either the cuts
        // or the plain success.
        r.MostraSucesso = !relatorio.Mostra;
    }
    // 8. The client active again.
    escrita.Add(QStringLiteral("update par set parsit='A' where parcod = :0 and parsit is "
                               "distinct from 'A'"),
                cliente);
    // 9. The visit of a new attendance. Its statements go before the batch of the writes, so
    // that the writes and the commit travel together; in one transaction the order of the two
    // is not seen, and a failure of either rolls both back.
    if (inserindo) {
        // A copy, so d_.Visita stays as given for a repeated attempt. The client is set here
        // because his code may have come from GravaCliente just above.
        TRegistroVisitaAtendimento visita = d_.Visita;
        visita.Cliente = cliente;
        visita.Usuario = d_.Usuario;
        // The number is known already, but the order's row is still waiting in the write batch. An
        // attendance without order records 0.
        visita.Pedido = r.GravouPedido ? pvcod : 0;
        if (d_.StatusVisita)
            visita.Status = *d_.StatusVisita;
        visita.Atendimento = d_.TipoAtendimento.trimmed();
        r.Visita = visita.Registra(banco);
    }
    // 10. The writes and the commit, one round trip.
    transacao.ConfirmaNoLote(escrita);
    escrita.Execute();
    // Reached only if Execute did not throw, so the transaction object is told of a commit that
    // has really happened.
    transacao.Confirmada();
    if (r.GravouPedido) {
        // A later Gravar on the same object then alters this order instead of inserting another,
        // registers no second visit and checks the row against the status just saved.
        d_.Pedido = pvcod;
        d_.Inserindo = false;
        d_.StatusAnterior = r.Status;
    }
    return r;
}
