/*
 * Checks a service note and writes it with its items, invoice links and instalments in one
 * transaction. The validating functions stop at the first problem and return it as a field name
 * and a message; an empty result means accepted. GravaNotaServico runs them itself and throws the
 * message, so a refused note writes nothing. The writing keeps a fixed order of locks: the note's
 * row, the client, the invoices, and the stock rows last. The caller gets back the note's code,
 * new or existing, and its status.
 */
#include "invoicing/service_notes/GravacaoNotaServico.h"

#include "core/data/ConsultaSQL.h"
#include "core/data/ControleTransacao.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "products/FrameFormPrecoFiltros.h"
#include "sales/CreditoPrazo.h"
#include "sales/OperacaoNFe.h"
#include "sales/ReservaEstoque.h"
#include "sales/RotinasPedido.h"

#include <QLocale>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace {

// A code of the header: NULL for none (0 is none on the screen).
Variant Codigo(const Variant &v)
{
    // Empty and null are ruled out before the number is read. Negative codes count as none too: -1
    // and 0 both give NULL, while 7 passes unchanged.
    if (v.IsEmpty() || v.IsNull() || v.AsInteger() <= 0)
        return Variant::Null();
    return v;
}

// Text made of spaces counts as blank and is stored as NULL. The trim serves the test only: a
// value with content keeps its own spaces. Unlike in Codigo, a zero is a value here.
Variant NuloSeEmBranco(const Variant &v)
{
    if (v.IsEmpty() || v.IsNull() || v.AsString().trimmed().isEmpty())
        return Variant::Null();
    return v;
}

// Used for messages only: 1234.5 becomes "1.234,50". The database receives the numbers themselves.
QString Valor(double v)
{
    return QLocale(QLocale::Portuguese, QLocale::Brazil).toString(v, 'f', 2);
}

struct TOperacaoServico
{
    QString Natureza, Status, Tipo;
    bool GeraTitulos = false;
};

// An operation that does not exist gives empty texts and GeraTitulos false, not an error, so the
// callers' comparisons with codes such as "E" or "VE" simply fail. The coalesce and the trim let
// null or padded columns compare as plain text.
TOperacaoServico LeOperacao(int operacao)
{
    TOperacaoServico op;
    auto q = AbreConsultaSQL(QStringLiteral("select coalesce(opnfnat,''), coalesce(opnfsta,''), "
                                            "coalesce(opnftopnfcod,''), coalesce(opnfcpr,'') "
                                            "from opnf where opnfcod = :0"),
                             operacao);
    if (!q->Eof()) {
        op.Natureza = q->Fields(0).AsString().trimmed();
        op.Status = q->Fields(1).AsString().trimmed();
        op.Tipo = q->Fields(2).AsString().trimmed();
        op.GeraTitulos = q->Fields(3).AsString().trimmed() == QLatin1String("S");
    }
    return op;
}

// Codes 12 and 15 are joined as "12,15" and passed to ArrayInteiros for the text that the
// statements cast to integer[]. One parameter can thus carry a list of varying length.
QString ArrayNotas(const std::vector<int> &notas)
{
    QStringList codigos;
    for (int c : notas)
        codigos << QString::number(c);
    return ArrayInteiros(codigos.join(QLatin1Char(',')));
}

} // namespace

// The sum is rounded to cents because adding doubles leaves residues: 0.1 + 0.2 is not exactly
// 0.3. Both the instalment check and the stored servvltotal use this rounded value. A note without
// items totals 0.
double TNotaServico::Total() const
{
    double t = 0;
    for (const TItemNotaServico &i : Itens)
        t += i.VlTotal;
    return std::round(t * 100) / 100;
}

// The client and the operation are checked first, since the later tests look both up in the
// database.
TRecusaNotaServico ValidaDadosNFeServico(const TNotaServico &n)
{
    const QString cli = QStringLiteral("servcliparcod");
    if (n.Cliente <= 0)
        return {cli, QStringLiteral("Informe o Cliente.")};
    if (n.Operacao <= 0)
        return {QStringLiteral("servopnfcod"),
                QStringLiteral("Informe a Operação da Nota Fiscal.")};
    // Number and series are required for nature "E" alone; for other operations they may stay
    // blank and are saved as NULL.
    if (LeOperacao(n.Operacao).Natureza == QLatin1String("E")) {
        if (Codigo(n.NFNum).IsNull())
            return {QStringLiteral("servnfnum"),
                    QStringLiteral("Informe o número da Nota Fiscal.")};
        if (NuloSeEmBranco(n.NFSerie).IsNull())
            return {QStringLiteral("servnfserie"),
                    QStringLiteral("Informe a serie da Nota Fiscal.")};
    }
    // The address matters only when the operation issues an NF-e. A client missing from cli or par
    // yields no row and is reported as having no address.
    if (OperacaoEmiteNFe(n.Operacao)) {
        auto q = AbreConsultaSQL(QStringLiteral("select cliparcod,cliruaent,clibaient,parcnpjcpf "
                                                "from cli join par on parcod = cliparcod where "
                                                "cliparcod = :0"),
                                 n.Cliente);
        if (q->Eof() || q->Fields(1).AsString().trimmed().isEmpty())
            return {cli, QStringLiteral("Cliente não possui Endereço de Entrega.")};
        if (q->Fields(2).AsString().trimmed().isEmpty())
            return {cli, QStringLiteral("Cliente não possui Bairro de Entrega.")};
        if (q->Fields(3).AsString().trimmed() == QLatin1String("*"))
            return {cli, QStringLiteral("Cliente não possui um CNPJ/CPF válido para NF-e.")};
    }
    return {};
}

// The checks on the note alone come before those that query the database. The client and operation
// are checked last, in ValidaDadosNFeServico, so the steps before it can still meet a code of 0.
TRecusaNotaServico ValidaNotaServico(const TNotaServico &n)
{
    const QString total = QStringLiteral("servvltotal");
    if (n.Itens.empty())
        return {QString(), QStringLiteral("Um Pedido deve ter ao menos um Item lançado.")};
    if (n.Parcelas.empty())
        return {QString(),
                QStringLiteral("Um Pedido deve ter ao menos um plano de pagamento lançado.")};
    const double vl = n.Total();
    if (vl <= 0)
        return {total, QStringLiteral("O valor do pedido deve ser maior que zero.")};
    // Billing takes the instalments as they are: they must add up to the note, to the cent.
    double centavos = 0;
    // Each instalment is rounded to whole cents before adding, and whole numbers of this size add
    // exactly in a double, so != can be used. For a total of 100.00, instalments of 33.33, 33.33
    // and 33.34 give 3333 + 3333 + 3334 = 10000 and pass; three of 33.33 give 9999 and are
    // refused.
    for (const TParcelaNotaServico &p : n.Parcelas)
        centavos += std::round(p.Valor * 100);
    if (centavos != std::round(vl * 100))
        return {QString(), QStringLiteral("As parcelas não conferem com o total da nota de "
                                          "serviço.\r\nTotal da nota: ") +
                               Valor(vl) + QStringLiteral("\r\nTotal das parcelas: ") +
                               Valor(centavos / 100)};
    if (n.CentroCusto <= 0)
        return {QStringLiteral("serv_cc_id"), QStringLiteral("Informe o centro de custo.")};
    if (n.Conta <= 0)
        return {QStringLiteral("serv_conta_id"), QStringLiteral("Informe a conta.")};

    const TOperacaoServico op = LeOperacao(n.Operacao);
    // A missing plan or billing type becomes 0, so the tests below can simply ask for > 0.
    const int plano = Codigo(n.Plano).IsNull() ? 0 : n.Plano.AsInteger();
    const int tc = Codigo(n.TipoCobranca).IsNull() ? 0 : n.TipoCobranca.AsInteger();
    if (plano > 0) {
        // ValidaValorMinimoBoleto refuses by throwing; the catch turns its message into a refusal
        // on the total, in the same form as the other checks.
        try {
            ValidaValorMinimoBoleto(op.GeraTitulos, tc, n.Cliente, plano, vl, vl);
        } catch (const Exception &e) {
            return {total, e.Message()};
        }
    }
    // Without a billing type the document stays blank, which is not "DH", so such a note remains
    // subject to the credit limit below.
    const QString documento =
        tc > 0 ? RetornaValorSQL(QStringLiteral("select coalesce(tctdoc,'') from tc where tccod "
                                                "= :0"),
                                 tc)
                     .AsString()
                     .trimmed()
               : QString();
    // The credit limit counts only when the operation reserves stock, the plan has an average term
    // above zero, the document is not "DH" and the nature is not "E". The test plano > 0 stands
    // before RetornaPrazoMedioPlpg so that no term is looked up for a missing plan.
    if (PedidoReservaEstoque(op.Status, QStringLiteral("AA")) && plano > 0 &&
        RetornaPrazoMedioPlpg(plano) > 0 && documento != QLatin1String("DH") &&
        op.Natureza != QLatin1String("E")) {
        const double disponivel = CalculaLimiteCreditoDisponivel(n.Cliente, 0);
        // A note exactly equal to the available limit is accepted.
        if (vl > disponivel)
            return {total, QStringLiteral("Valor ultrapassa o limite de crédito disponível do "
                                          "cliente ou o cliente não possui nenhum limite "
                                          "disponível.\r\nValor:  ") +
                               Valor(vl) + QStringLiteral("\r\nLimite: ") + Valor(disponivel)};
    }
    if (op.Tipo == QLatin1String("VE") || op.Tipo == QLatin1String("VV") ||
        op.Tipo == QLatin1String("VI")) {
        // The select has no from clause and therefore returns one row even when conf or cli has
        // none; the outer coalesce then gives 'N' and 0, which switches the check off. With a
        // minimum of 200, a note of 199.99 is refused and one of 200 passes.
        auto q = AbreConsultaSQL(
            QStringLiteral("select coalesce((select conf_usavalminped_desk from conf where "
                           "confempparcod = :0),'N'), coalesce((select cli_valorminped from cli "
                           "where cliparcod = :1),0)"),
            VarArrayOf({n.Empresa, n.Cliente}));
        const double minimo = q->Fields(1).AsFloat();
        if (q->Fields(0).AsString() == QLatin1String("S") && vl < minimo)
            return {total, QStringLiteral("Esse pedido deve ter o valor total maior ou igual ao "
                                          "valor mínimo para pedido, definido nos Dados "
                                          "Gerenciais desse cliente .\r\nValor Mínimo para "
                                          "Pedido atual:") +
                               Valor(minimo) + QStringLiteral(".")};
    }
    return ValidaDadosNFeServico(n);
}

TNotaServicoGravada GravaNotaServico(const TNotaServico &n, int usuario, const void *dono)
{
    // Done before this function opens its transaction scope, so a refusal is raised while no row
    // is locked by it.
    const TRecusaNotaServico recusa = ValidaNotaServico(n);
    if (!recusa.Vazia())
        throw Exception(recusa.Mensagem);
    const TOperacaoServico op = LeOperacao(n.Operacao);

    // Several steps below throw after rows have already been changed; they rely on this scope,
    // whose Confirmar is reached only when everything went through.
    TEscopoTransacao transacao(dono);
    TNotaServicoGravada r;
    r.Status = op.Natureza == QLatin1String("E") ? QStringLiteral("SA") : QStringLiteral("AA");

    // 1. the note's row: an existing one must still be open and the company's
    const bool nova = n.Codigo <= 0;
    if (nova) {
        // A sequence value is not given back when the save fails later, so gaps in servcod are
        // normal.
        r.Codigo =
            RetornaValorSQL(QStringLiteral("Select nextval('serv_servcod_seq')")).AsInteger();
    } else {
        // The lock makes a second save of the same note wait and then test the status the first
        // one left. A note that is gone, belongs to another company or is no longer "AA" gets the
        // same message; one saved as "SA" therefore cannot be saved again here.
        auto q = AbreConsultaSQL(QStringLiteral("select servsta, servempparcod from serv where "
                                                "servcod = :0 for update"),
                                 n.Codigo);
        if (q->Eof() || q->Fields(0).AsString() != QLatin1String("AA") ||
            q->Fields(1).AsInteger() != n.Empresa)
            throw Exception(MensagemNotaServicoAlterada);
        r.Codigo = n.Codigo;
    }

    // 2. the client, marked for automatic blocking
    ExecutaSQL(QStringLiteral("update cli set clibloqauto='S' where cliparcod=:0"), n.Cliente);

    // 3. the invoices it refers to and those it referred to, in code order; each one taken
    // only when free or already this note's
    const QString notas = ArrayNotas(n.NotasReferenciadas);
    {
        // Locks the invoices wanted now and those linked before in a single pass. Since each save
        // takes them in the order of nfcod, two saves sharing invoices wait for one another
        // instead of deadlocking.
        auto q = AbreConsultaSQL(
            QStringLiteral("select nfcod, nfservcod, nfnum from nf where nfcod = any(cast(:0 as "
                           "integer[])) or nfservcod = :1 order by nfcod for update"),
            VarArrayOf({notas, r.Codigo}));
        std::vector<int> achadas;
        for (; !q->Eof(); q->Next()) {
            const int nfcod = q->Fields(0).AsInteger();
            const bool listada = std::find(n.NotasReferenciadas.begin(), n.NotasReferenciadas.end(),
                                           nfcod) != n.NotasReferenciadas.end();
            // An invoice dropped from the list is only locked here; its link is released further
            // down.
            if (!listada)
                continue;
            achadas.push_back(nfcod);
            // A link to this same note passes, so saving again works. A new note has a fresh code,
            // so for it an existing link is a conflict.
            if (!q->Fields(1).IsNull() && q->Fields(1).AsInteger() != r.Codigo)
                throw Exception(MensagemNotaJaReferenciada + q->Fields(2).AsString());
        }
        // Codes 10 and 11 with 11 missing from nf give one found against two listed. A repeated
        // code would fail as well, because the query returns its row once: the list must hold no
        // duplicates.
        if (achadas.size() != n.NotasReferenciadas.size())
            throw Exception(QStringLiteral("Nota fiscal referenciada não encontrada."));
    }

    // 4. the note, its items, observation, invoice links and instalments
    const QDateTime agora = RetornaValorSQL(QStringLiteral("select now()")).AsDateTime();
    // Both statements below share this list, so its order is fixed for the two of them. The last
    // two positions, user and time, are the creation stamp in the insert and the change stamp in
    // the update. The time is the database's and is reused for the items.
    const Variant cabecalho = VarArrayOf({r.Codigo,
                                          n.Empresa,
                                          r.Status,
                                          n.Cliente,
                                          n.Operacao,
                                          Codigo(n.Plano),
                                          Codigo(n.TipoCobranca),
                                          n.Total(),
                                          n.TipoFrete,
                                          Codigo(n.Transportadora),
                                          Codigo(n.Veiculo),
                                          Codigo(n.NFNum),
                                          NuloSeEmBranco(n.NFSerie),
                                          NuloSeEmBranco(n.DtEmi),
                                          NuloSeEmBranco(n.DtLanc),
                                          NuloSeEmBranco(n.Area),
                                          NuloSeEmBranco(n.Horas),
                                          n.CentroCusto,
                                          n.Conta,
                                          NuloSeEmBranco(n.Acao),
                                          usuario,
                                          agora});
    if (nova)
        ExecutaSQL(
            QStringLiteral("insert into serv (servcod, servempparcod, servsta, servcliparcod, "
                           "servopnfcod, servplpgcod, servtccod, servvltotal, servtipofrete, "
                           "servtranspcod, servveicod, servnfnum, servnfserie, servdtemi, "
                           "servdtlanc, servareatrabalhada, servhoratrabalhada, serv_cc_id, "
                           "serv_conta_id, servacao, servnumped, servcadusuparcod, servcadhorario) "
                           "values (:0,:1,:2,:3,:4,:5,:6,:7,:8,:9,:10,:11,:12,cast(:13 as date),"
                           "cast(:14 as date),:15,:16,:17,:18,:19,0,:20,:21)"),
            cabecalho);
    else
        ExecutaSQL(
            QStringLiteral("with k as (select cast(:0 as integer) as cod, cast(:1 as integer) as "
                           "emp) update serv set servsta=:2, servcliparcod=:3, servopnfcod=:4, "
                           "servplpgcod=:5, servtccod=:6, servvltotal=:7, servtipofrete=:8, "
                           "servtranspcod=:9, servveicod=:10, servnfnum=:11, servnfserie=:12, "
                           "servdtemi=cast(:13 as date), servdtlanc=cast(:14 as date), "
                           "servareatrabalhada=:15, servhoratrabalhada=:16, serv_cc_id=:17, "
                           "serv_conta_id=:18, servacao=:19, servaltusuparcod=:20, "
                           "servalthorario=:21 from k where servcod=k.cod and servempparcod=k.emp"),
            cabecalho);

    // items: what stays keeps its creation stamp; the others come and go
    {
        // With services 3 and 5 stored and 5 and 8 on the note, this deletes 3; the loop after it
        // then updates 5 and inserts 8.
        QStringList servicos;
        for (const TItemNotaServico &i : n.Itens)
            servicos << QString::number(i.Servico);
        ExecutaSQL(QStringLiteral("delete from servi where serviservcod = :0 and "
                                  "serviservempparcod = :1 and serviproservcod <> all(cast(:2 as "
                                  "integer[]))"),
                   VarArrayOf({r.Codigo, n.Empresa, ArrayInteiros(servicos.join(','))}));
    }
    // The conflict key is company, note and service, so the table keeps one row per service and
    // Itens must name each service once. Parameters :12 and :13 serve as creation stamp for an
    // inserted row and as change stamp for an updated one. Observations are cut to 254 characters.
    for (const TItemNotaServico &i : n.Itens)
        ExecutaSQL(
            QStringLiteral(
                "insert into servi (serviservempparcod, serviservcod, serviproservcod, "
                "serviqtde, servivltotal, serviobs, serviprestcod, servdtlanc, serviarea, "
                "servicnae, servicoditemlistaserv, servicodtribmun, servicadusuparcod, "
                "servicadhorario) values (:0,:1,:2,:3,:4,:5,:6,cast(:7 as date),:8,:9,:10,:11,"
                ":12,:13) on conflict (serviservempparcod, serviservcod, serviproservcod) do "
                "update set serviqtde=excluded.serviqtde, servivltotal=excluded.servivltotal, "
                "serviobs=excluded.serviobs, serviprestcod=excluded.serviprestcod, "
                "servdtlanc=excluded.servdtlanc, serviarea=excluded.serviarea, "
                "servicnae=excluded.servicnae, "
                "servicoditemlistaserv=excluded.servicoditemlistaserv, "
                "servicodtribmun=excluded.servicodtribmun, servialtusuparcod=:12, "
                "servialthorario=:13"),
            VarArrayOf({n.Empresa, r.Codigo, i.Servico, i.Qtde, i.VlTotal,
                        NuloSeEmBranco(i.Obs.left(254)), Codigo(i.Prestador),
                        NuloSeEmBranco(i.DtLanc), NuloSeEmBranco(i.Area), NuloSeEmBranco(i.CNAE),
                        NuloSeEmBranco(i.ItemLista), NuloSeEmBranco(i.TribMun), usuario, agora}));

    // Without the flag the stored observation stays, even when Observacao is empty here.
    if (n.ObservacaoAlterada)
        ExecutaSQL(QStringLiteral("update serv set servobs = :0 where servcod = :1"),
                   VarArrayOf({n.Observacao, r.Codigo}));

    // Releases the invoices taken off the list. Comparing with <> all of an empty array is true,
    // so an empty list releases every link of this note.
    ExecutaSQL(QStringLiteral("update nf set nfservcod = null where nfservcod = :0 and nfcod <> "
                              "all(cast(:1 as integer[]))"),
               VarArrayOf({r.Codigo, notas}));
    // A plain <> would skip free invoices, since comparing with null is not true; "is distinct
    // from" takes them and still leaves the links already in place untouched.
    ExecutaSQL(QStringLiteral("update nf set nfservcod = :0 where nfcod = any(cast(:1 as "
                              "integer[])) and nfservcod is distinct from :0"),
               VarArrayOf({r.Codigo, notas}));

    // Instalments carry no creation stamp, so they are replaced as a whole instead of merged like
    // the items.
    ExecutaSQL(QStringLiteral("delete from servplpg where servplpgpvcod = :0"), r.Codigo);
    // The database rounds each amount to cents, the precision at which ValidaNotaServico compared
    // the instalments with the total.
    for (const TParcelaNotaServico &p : n.Parcelas)
        ExecutaSQL(QStringLiteral("insert into servplpg (servplpgpvcod, servplpgparc, "
                                  "servplpgtccod, servplpgv, servplpgdtvenc) values (:0,:1,:2,"
                                  "round(cast(:3 as numeric),2),:4)"),
                   VarArrayOf({r.Codigo, p.Parcela, Codigo(p.TipoCobranca), p.Valor,
                               Variant(p.Vencimento)}));

    // 5. the company's reservation, last: it locks the stock rows
    ExecutaSQL(QStringLiteral("select f_tratar_reserva(:0)"), n.Empresa);
    transacao.Confirmar();
    return r;
}
