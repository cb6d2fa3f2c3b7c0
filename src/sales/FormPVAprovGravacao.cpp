// TFormPVAprov: the approver's save — the checks, the served quantities, one transaction for the
// order, its history, the lines' commissions and the reservation, and the cut report.
#include "sales/FormPVAprov.h"

#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/ControleTransacao.h"
#include "core/data/Sessao.h"
#include "core/forms/FormMens.h"
#include "core/rules/PlanoPagamento.h"
#include "core/text/Valores.h"
#include "platform/db/TCommandBatch.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Variant.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Memo.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/RadioGroup.h"
#include "products/PrecoTabelaCanal.h"
#include "registrations/RegistroEmEdicao.h"
#include "sales/CreditoPrazo.h"
#include "sales/GravacaoPVVarejo.h"
#include "sales/ReservaEstoque.h"
#include "sales/TravasPedido.h"

#include <algorithm>
#include <map>

namespace {
namespace aprovgrav {

// Takes the base dataset, so the same helper reads the header and the lines.
int Inteiro(TDataSet *d, const char *campo)
{
    return d->FieldByName(QString::fromLatin1(campo)).AsInteger();
}

double Real(TDataSet *d, const char *campo)
{
    return d->FieldByName(QString::fromLatin1(campo)).AsFloat();
}

QString Texto(TDataSet *d, const char *campo)
{
    return d->FieldByName(QString::fromLatin1(campo)).AsString();
}

// A refusal of the save: the message with its kind, the field focused, the save abandoned.
[[noreturn]] void Recusa(const QString &texto, int tipo = MENS_ADVERTENCIA, QWidget *foco = nullptr)
{
    MostraMensagem(texto, tipo);
    // The focus moves only to a control that can take it, for example not to one on a page that is
    // not showing.
    if (foco && foco->isVisible() && foco->isEnabled())
        foco->setFocus();
    // By the VCL convention EAbort is a silent exception, so the message above is the only one.
    // Callers write no return after a refusal and count on this throw.
    throw EAbort();
}

// A list of integers as a bound array value.
QString ArrayInteiros(const std::vector<int> &valores)
{
    // Builds a PostgreSQL array literal: 12, 7 and 30 become {12,7,30}, and an empty list becomes
    // {}. The statement casts it to integer[], so one parameter carries the whole list.
    QStringList partes;
    for (int v : valores)
        partes << QString::number(v);
    return QLatin1Char('{') + partes.join(QLatin1Char(',')) + QLatin1Char('}');
}

} // namespace aprovgrav
} // namespace

// Turns the decision into the stored status. 1 leaves the order pending (AP) and 2 rejects it
// (RJ), whatever was served; for 0, an approval, the earlier status and the number of served lines
// decide.
QString StatusAprovacao(int situacao, const QString &statusAnterior, int itensAtendidos)
{
    if (situacao == 1)
        return QStringLiteral("AP");
    if (situacao == 2)
        return QStringLiteral("RJ");
    // An order whose earlier status already held stock stays approved even if no line is served
    // now. One coming from a status without reservation becomes RE in the same situation.
    if (StatusReservaEstoque(statusAnterior))
        return QStringLiteral("AA");
    return itensAtendidos > 0 ? QStringLiteral("AA") : QStringLiteral("RE");
}

// The percentage by which the Lista total exceeds the Venda total, measured on the latter. One
// line of 2 units with Venda 90 and Lista 100 gives (200 - 180) / 180 * 100, about 11.11; a
// negative result means Venda is the higher one.
double MargemPedidoAprov(const std::vector<TLinhaAprov> &linhas)
{
    double vendido = 0;
    double lista = 0;
    for (const TLinhaAprov &l : linhas) {
        vendido += l.Quantidade * l.Venda;
        lista += l.Quantidade * l.Lista;
    }
    // With nothing sold the margin is 0, which also avoids a division by zero.
    return vendido > 0 ? (lista - vendido) / vendido * 100 : 0;
}

// ---- The checks ----

void TFormPVAprov::CalculaAtendimentoItens()
{
    using namespace aprovgrav;
    // Operation and order status both steer the reservation rules, so OperacaoPedido must be
    // loaded and pvsta must hold the decision before this method runs. ValidaGravacao does both
    // first.
    const QString statusOperacao = OperacaoPedido.Status;
    const QString status = Texto(QueryPV, "pvsta");
    const int empresa = Sessao.CodigoEmpresa;
    const bool reserva = PedidoReservaEstoque(statusOperacao, status);
    // The free stock of every line in one statement (a product that is not stocked reads 0).
    std::vector<double> disponivel;
    if (reserva) {
        // Two lists in line order: position n in each of them belongs to the same line.
        std::vector<int> produtos;
        std::vector<int> embalagens;
        for (QueryPVI->First(); !QueryPVI->Eof(); QueryPVI->Next()) {
            produtos.push_back(Inteiro(QueryPVI, "pviprocod"));
            embalagens.push_back(Inteiro(QueryPVI, "pviuvessegcod"));
        }
        // The ordinality keeps the order of the lists and the subselect returns null for a product
        // without a stock row. So there is one result row per line, in line order, and a product
        // that appears twice gets two rows.
        auto q = AbreConsultaSQL(
            QStringLiteral("select (select f_qtdedisp(estprocod,uvessegcod,uveestempparcod,:0,:1) "
                           "from est join uve on estempparcod = uveestempparcod and estprocod = "
                           "uveestprocod where estprocod = l.p and uvessegcod = l.e and "
                           "estempparcod = :2) as disponivel from unnest(cast(:3 as integer[]), "
                           "cast(:4 as integer[])) with ordinality as l(p, e, n) order by l.n"),
            VarArrayOf({statusOperacao, OperacaoPedido.TipoOperacao, empresa,
                        ArrayInteiros(produtos), ArrayInteiros(embalagens)}));
        // Negative free stock counts as none: -4 becomes 0, so it cannot turn into a negative
        // served quantity.
        for (q->First(); !q->Eof(); q->Next())
            disponivel.push_back(std::max(0.0, q->Fields(0).AsFloat()));
    }
    // The served quantities by the counter/wholesale rules, the stock lock always on: a line
    // gets no more than is free to this order.
    std::vector<TItemAtendimentoPV> itens;
    std::size_t i = 0;
    for (QueryPVI->First(); !QueryPVI->Eof(); QueryPVI->Next(), ++i) {
        TItemAtendimentoPV item;
        item.Produto = Inteiro(QueryPVI, "pviprocod");
        item.Embalagem = Inteiro(QueryPVI, "pviuvessegcod");
        item.Qtde = Real(QueryPVI, "pviqtde");
        item.Multiplicador = Real(QueryPVI, "pviuvemult");
        item.VlVenda = Real(QueryPVI, "pvivvate");
        // When the order reserves no stock the list is empty and every line goes in with 0; the
        // index test covers that case.
        item.Disponivel = i < disponivel.size() ? disponivel[i] : 0;
        itens.push_back(item);
    }
    // Fills QtdeAtendida in each item and returns the totals. ReservaPV and AtendimentoPV take
    // part in the calculation and are released only after a successful save.
    const TAtendimentoPedidoPV atendimento =
        CalculaAtendimentoItensPV(itens, statusOperacao, status, true, ReservaPV, AtendimentoPV);
    // The second walk starts again from the first line, because items and lines are matched by
    // position alone. Nothing may reorder the lines between the two loops.
    i = 0;
    for (QueryPVI->First(); !QueryPVI->Eof(); QueryPVI->Next(), ++i) {
        QueryPVI->Edit();
        QueryPVI->FieldByName(QStringLiteral("pviqtdeate")).SetAsFloat(itens[i].QtdeAtendida);
        QueryPVI->FieldByName(QStringLiteral("pviqtdeatecar")).SetAsFloat(itens[i].QtdeAtendida);
        QueryPVI->Post();
    }
    // Rounded once on the total. The credit, bank slip and CPF checks then compare this stored
    // figure.
    const double valor = ArredondaDuasCasas(atendimento.TotalAtendido);
    QueryPV->FieldByName(QStringLiteral("pvqtdetitensate"))
        .SetAsInteger(atendimento.ItensAtendidos);
    QueryPV->FieldByName(QStringLiteral("pvvtate")).SetAsFloat(valor);
    QueryPV->FieldByName(QStringLiteral("pvvtatecar")).SetAsFloat(valor);
}

// Runs the checks of the save in a fixed order and leaves by exception at the first refusal. It
// also writes to the order as it goes, since later checks read the status, the served quantities
// and the total set by earlier ones; after a refusal these values remain as pending changes.
void TFormPVAprov::ValidaGravacao()
{
    using namespace aprovgrav;
    const int empresa = Sessao.CodigoEmpresa;
    // PedidoNovo keeps the order counted as new when the dataset is no longer inserting, as after
    // a failed write, where GravaAprovacao has posted the row and put it back in edit.
    const bool novo = QueryPV->State() == dsInsert || PedidoNovo;
    const int situacao = RadioGroupSituacao->ItemIndex();
    const int cliente = Inteiro(QueryPV, "pvcliparcod");
    const int plano = Inteiro(QueryPV, "pvppcod");
    // 1, 2. The decision and the operation.
    QueryPV->FieldByName(QStringLiteral("pvsta"))
        .SetAsString(situacao == 1   ? QStringLiteral("AP")
                     : situacao == 2 ? QStringLiteral("RJ")
                                     : QStringLiteral("AA"));
    // Reloaded before the served quantities are worked out, because they depend on the operation's
    // status and type.
    CarregaOpnf(Inteiro(QueryPV, "pvopnfcod"), OperacaoPedido);
    // 3 to 7.
    if (Inteiro(QueryPV, "pvparcod") == Inteiro(QueryPV, "pvrcaaltparcod"))
        Recusa(QStringLiteral("O RCA Principal não pode ser igual ao RCA Alternativo ."));
    // An early test without locks, to spare the user the remaining steps. GravaAprovacao repeats
    // it in a stricter form once the order is locked.
    if (!novo && !ExisteRegistroSQL(QStringLiteral("Select pvcod from pv where pvcod=:0 and "
                                                   "(pvsta in ('AP','AA','MP')) and "
                                                   "pvempparcod=:1"),
                                    VarArrayOf({Inteiro(QueryPV, "pvcod"), empresa})))
        Recusa(QStringLiteral("Este pedido não mais está disponível para alteração."));
    if (!QueryPVI->Active() || QueryPVI->IsEmpty())
        Recusa(QStringLiteral("Um Pedido deve ter ao menos um Item lançado."), MENS_INFORMACAO);
    // The question is asked only if the plan differs from the client's and the company has
    // switched this notice on. The conditions are ordered so that the second query and the message
    // are skipped when not needed.
    if (plano != RetornaValorSQL(QStringLiteral("select cli_plano_pagamento from cli where "
                                                "cliparcod = :0"),
                                 cliente)
                     .AsInteger() &&
        RetornaValorSQL(
            QStringLiteral("select conf_emi_msg_pp_dife from conf where confempparcod=:0"), empresa)
                .AsString() == QLatin1String("S") &&
        MostraMensagem(QStringLiteral("Esse plano de pagamento não é o plano de pagamento máximo "
                                      "deste cliente. Deseja gravar este pedido mesmo assim ?"),
                       MENS_CONFIRMACAO) != mrYes)
        throw EAbort();
    if (OperacaoManifesto && Texto(QueryPV, "pvufmf").trimmed().isEmpty())
        Recusa(QStringLiteral("Na Venda Manifesto deve ser informado a UF."), MENS_INFORMACAO,
               DBEditUF);
    // 8, 9.
    CalculaAtendimentoItens();
    // VerificaCodigoRemoto has already shown its message, so the save stops here without a second
    // one. A stored order is not tested again.
    if (novo && VerificaCodigoRemoto())
        throw EAbort();
    // 10. The plan's column and extension.
    // NULL when the plan has no column.
    QueryPV->FieldByName(QStringLiteral("pvclpcod"))
        .SetValue(RetornaValorSQL(QStringLiteral("select ppclpcod from pp where ppcod=:0"), plano));
    const TColunaProrrogacao coluna =
        RetornaColunaEProrrogacaoPlano(cliente, plano, LivroPrecoCliente);
    // A column of 0 means that the lookup for this client and plan found none; the plan's own
    // column, stored just above, is then used.
    if (coluna.Coluna != 0) {
        QueryPV->FieldByName(QStringLiteral("pvclpcodate")).SetAsInteger(coluna.Coluna);
        QueryPV->FieldByName(QStringLiteral("pvclippprorrog")).SetAsInteger(coluna.Prorrogacao);
    } else {
        QueryPV->FieldByName(QStringLiteral("pvclpcodate"))
            .SetAsInteger(Inteiro(QueryPV, "pvclpcod"));
    }
    // Read only now, after CalculaAtendimentoItens has written it.
    const double atendido = Real(QueryPV, "pvvtate");
    // 11. Credit, bank slip and person sale of an approval.
    if (situacao == 0) {
        // A plan with an average term of 0 uses no credit and skips the limit. Otherwise the total
        // served before is added to what is free: with 300.00 available and 500.00 served before,
        // 800.00 passes and 800.01 is refused.
        if (RetornaPrazoMedioPP(plano) > 0 &&
            CalculaLimiteCreditoDisponivel(cliente, 0) + TotalAtendidoAnterior < atendido)
            Recusa(QStringLiteral("Valor ultrapassa o limite de crédito disponível."),
                   MENS_ADVERTENCIA, DBEditValorAtendido);
        // The client's minimum is per instalment: 50.00 with a plan of 3 instalments asks for at
        // least 150.00 served.
        const double minimo =
            RetornaValorSQL(QStringLiteral("select clidespbol from cli where cliparcod=:0"),
                            cliente)
                .AsFloat() *
            QuantidadeParcelasPlano(plano);
        // A client without a minimum ends the test before the collection type is queried, and only
        // types with document "BO" are held to it.
        if (minimo > 0 &&
            RetornaValorSQL(QStringLiteral("select tctdoc from tc where tccod=:0"),
                            Inteiro(QueryPV, "pvtccod"))
                    .AsString() == QLatin1String("BO") &&
            atendido < minimo)
            Recusa(QStringLiteral("O valor atendido neste pedido é insuficiente para pagamento "
                                  "boleto."),
                   MENS_ADVERTENCIA, DBEditTCCod);
        if (!OperacaoPermiteVendaCPF(EditCliCNPJCPF->Text(), Inteiro(QueryPV, "pvopnfcod")))
            Recusa(QStringLiteral("Essa operação de nota fiscal não permite venda para cliente "
                                  "CPF.\r\nEsse pedido não pode ser aprovado nessa "
                                  "situação.\r\nPara mais detalhes consulte a rotina de "
                                  "manutenção de operação de vendas de mercadoria."));
    }
    // 12. The status.
    const int atendidos = Inteiro(QueryPV, "pvqtdetitensate");
    // The CPF limit is checked when the approval is what brings the order into a reserving status
    // with something served. An order that was already there, or one about to be refused, is not
    // tested.
    if (situacao == 0 && !StatusReservaEstoque(StatusAnterior) && atendidos > 0) {
        const ResultadoValidacao cpf =
            ValidaLimiteFaturamentoCPF(OperacaoPedido.Status, cliente, empresa, atendido);
        if (!cpf)
            Recusa(cpf.Mensagem);
    }
    // Replaces the provisional status set at the start, which the served quantities needed. An
    // approval with no line served can become RE here.
    QueryPV->FieldByName(QStringLiteral("pvsta"))
        .SetAsString(StatusAprovacao(situacao, StatusAnterior, atendidos));
    // 13. The representative's margin, over the lines' values.
    std::vector<TLinhaAprov> linhas;
    for (QueryPVI->First(); !QueryPVI->Eof(); QueryPVI->Next())
        linhas.push_back({0, QString(), Real(QueryPVI, "pviqtde"), 0, Real(QueryPVI, "pvivv"),
                          Real(QueryPVI, "pvivvate")});
    // A margin equal to the representative's limit passes; only a higher one is refused.
    if (MargemPedidoAprov(linhas) >
        RetornaValorSQL(QStringLiteral("select rcamargempedido from rca where rcaparcod =:0"),
                        Inteiro(QueryPV, "pvparcod"))
            .AsFloat())
        Recusa(QStringLiteral("Esse desconto não é permitido devido a margem de pedido deste "
                              "esse R.C.A. ."));
    // 14. The client's minimum order value.
    if (RetornaValorSQL(
            QStringLiteral("select conf_usavalminped_desk from conf where confempparcod =:0"),
            empresa)
            .AsString() == QLatin1String("S")) {
        // Compared with the order's full total, not with the served part, so a stock cut does not
        // make an order fall below the minimum.
        const double minimoPedido =
            RetornaValorSQL(QStringLiteral("select cli_valorminped from cli where cliparcod =:0"),
                            cliente)
                .AsFloat();
        if (Real(QueryPV, "pvvt") < minimoPedido)
            Recusa(QStringLiteral("Esse pedido deve ter o valor total maior ou igual ao valor "
                                  "mínimo para pedido , definido nos Dados Gerenciais desse "
                                  "cliente .\r\nValor Mínimo para Pedido atual:") +
                   FormatFloat(QStringLiteral("#,##0.00"), minimoPedido) + QStringLiteral("."));
    }
    // 15, 16.
    if (QueryPV->FieldByName(QStringLiteral("pvdesc")).IsNull())
        QueryPV->FieldByName(QStringLiteral("pvdesc")).SetAsFloat(0);
    // These codes are copied to the order when it is created. A stored order keeps its own even if
    // the client or the representative has changed since.
    if (novo) {
        auto cli = AbreConsultaSQL(QStringLiteral("select cli_av_codigo,cli_cg_codigo,(select "
                                                  "rcasupparcod from rca where rcaparcod=:0) as "
                                                  "supervisor from cli where cliparcod=:1"),
                                   VarArrayOf({Inteiro(QueryPV, "pvparcod"), cliente}));
        // Each pair names the order's field first and the column it is filled from second.
        for (const auto &[coluna, origem] :
             {std::pair{"pv_av_codigo", "cli_av_codigo"},
              std::pair{"pv_cg_codigo", "cli_cg_codigo"}, std::pair{"pvsupparcod", "supervisor"}}) {
            const Variant v =
                cli->IsEmpty() ? Variant() : cli->FieldByName(QString::fromLatin1(origem)).Value();
            // A missing row, a null and a 0 all end as null in the order, so that "none" has a
            // single form.
            if (v.IsNull() || v.AsInteger() == 0)
                QueryPV->FieldByName(QString::fromLatin1(coluna)).Clear();
            else
                QueryPV->FieldByName(QString::fromLatin1(coluna)).SetAsInteger(v.AsInteger());
        }
    }
}

// ---- The write ----

void TFormPVAprov::GravaAprovacao()
{
    using namespace aprovgrav;
    const int empresa = Sessao.CodigoEmpresa;
    const bool novo = QueryPV->State() == dsInsert || PedidoNovo;
    const int situacao = RadioGroupSituacao->ItemIndex();
    const int usuario = Sessao.CodigoUsuario;
    // Tells the handler below whether the header had already left the edit state when the failure
    // came.
    bool postado = false;
    QueryPVI->DisableControls();
    try {
        // Everything up to Confirmar belongs to this one transaction, including the locks, which
        // PostgreSQL holds until it ends.
        TEscopoTransacao transacao(this);
        int pvcod = Inteiro(QueryPV, "pvcod");
        // A new order's code from the company's series (a retry keeps the one it drew).
        if (novo && pvcod <= 0) {
            // Each company has its own sequence: company 3 draws from seq_pv3. PostgreSQL does not
            // take a drawn number back on rollback, so a failed attempt that drew again would
            // leave a gap each time.
            pvcod = RetornaValorSQL(QStringLiteral("select nextval(cast('seq_pv' || :0 as "
                                                   "regclass))"),
                                    empresa)
                        .AsInteger();
            QueryPV->FieldByName(QStringLiteral("pvcod")).SetAsInteger(pvcod);
        }
        // The locks in the program's order: the order and its lines, then the stock rows of its
        // products as stored and as on screen; then the order is checked again under them: still
        // held by this user in the status its alteration began with.
        std::vector<int> produtos;
        // One entry per line, repeated products included. The list serves both the stock locks and
        // the commission query.
        for (QueryPVI->First(); !QueryPVI->Eof(); QueryPVI->Next())
            produtos.push_back(Inteiro(QueryPVI, "pviprocod"));
        TTravasPedido travas;
        travas.Empresa = empresa;
        // A new order has no stored rows to lock, so only the stock of its products is held.
        if (!novo) {
            travas.Pedidos = {pvcod};
            travas.Linhas = true;
            travas.ProdutosDosPedidos = true;
        }
        travas.Produtos = produtos;
        // Must come before the test and the new calculation below: what they read could otherwise
        // be changed by another session before the write.
        travas.Trava(dbvux());
        if (!novo && !ExisteRegistroSQL(QStringLiteral("select 1 from pv where pvcod = :0 and "
                                                       "pvempparcod = :1 and pvsta in "
                                                       "('AP','AA','MP') and pvsta = :2 and "
                                                       "pvusuparcodalterando = :3"),
                                        VarArrayOf({pvcod, empresa, StatusAnterior, usuario})))
            throw Exception(QStringLiteral("Este pedido não mais está disponível para alteração."));
        // The served quantities again, from the stock as it stands under the locks.
        CalculaAtendimentoItens();
        // Taken from the calculation just repeated, so the outcome can differ from ValidaGravacao.
        // If the 5 units free at that time are gone now, an approval of a formerly pending order
        // turns from AA into RE.
        const int atendidos = Inteiro(QueryPV, "pvqtdetitensate");
        const QString status = StatusAprovacao(situacao, StatusAnterior, atendidos);
        QueryPV->FieldByName(QStringLiteral("pvsta")).SetAsString(status);

        // The lines: their order, and on an approval the commissions of both representatives
        // and of the collection type (one statement for every line; none found reads 0).
        // The shared statement of the counter/wholesale save, one row per product ("p").
        std::map<int, std::vector<double>> comissoes;
        // For a pending or rejected order the map stays empty, and the lines keep the commissions
        // they have.
        if (situacao == 0) {
            auto q = AbreConsultaSQL(
                SqlComissoesProdutosPV(),
                VarArrayOf({ArrayInteiros(produtos), empresa, Inteiro(QueryPV, "pvparcod"),
                            Inteiro(QueryPV, "pvrcaaltparcod"), Inteiro(QueryPV, "pvtccod")}));
            for (q->First(); !q->Eof(); q->Next()) {
                std::vector<double> linha;
                // The values are stored in the order of ColunasComissaoPV, and the loop over the
                // lines reads them back by the same position.
                for (const QString &coluna : ColunasComissaoPV())
                    linha.push_back(q->FieldByName(coluna).AsFloat());
                comissoes[q->FieldByName(QStringLiteral("p")).AsInteger()] = std::move(linha);
            }
        }
        for (QueryPVI->First(); !QueryPVI->Eof(); QueryPVI->Next()) {
            // The order's code is set on every line here because a new order may have received it
            // only a few steps above.
            QueryPVI->Edit();
            QueryPVI->FieldByName(QStringLiteral("pvipvcod")).SetAsInteger(pvcod);
            QueryPVI->FieldByName(QStringLiteral("pvipvempparcod")).SetAsInteger(empresa);
            const auto linha = comissoes.find(Inteiro(QueryPVI, "pviprocod"));
            if (linha != comissoes.end())
                for (qsizetype c = 0; c < ColunasComissaoPV().size(); ++c)
                    QueryPVI->FieldByName(ColunasComissaoPV().at(c))
                        .SetAsFloat(linha->second.at(std::size_t(c)));
            QueryPVI->Post();
        }

        // The header is posted before its updates are collected, so that the batch gets the final
        // status and code and not a row still in edit.
        QueryPV->Post();
        postado = true;
        // Statements are gathered here and sent together by Execute, so the order in which they
        // are added matters: the reservation before the change first, then header, history and
        // lines, and the stock adjustment last.
        TCommandBatch lote(dbvux());
        // What the order's lines hold of the kept reservation before the writes; the stock rows
        // moved by the difference after them.
        AdicionaGuardaReservaPedido(lote, empresa, pvcod);
        QueryPV->AddUpdatesTo(lote);
        // The status history, for a new order or one that was pending. The pending and rejected
        // rows once only (decided under the order's lock).
        if (novo || StatusAnterior == QLatin1String("AP")) {
            // One set of values serves all the history inserts below, so the numbering of the
            // parameters in the text must match this order.
            const Variant chave = VarArrayOf({empresa, pvcod, usuario, Inteiro(QueryPV, "pvtccod"),
                                              Inteiro(QueryPV, "pvppcod")});
            // The status and the remark are put in as literals and come from fixed texts in this
            // method; the values are bound. The casts give the parameters a type, which a select
            // list does not supply by itself.
            const QString insere = QStringLiteral(
                "insert into pvs (pvspvempparcod,pvspvcod,pvsparcod,pvspvsta,pvsdhi,pvsobs,"
                "pvspvtccod,pvspvppcod) select cast(:0 as integer),cast(:1 as integer),cast(:2 "
                "as integer),'%1',now(),'%2',cast(:3 as integer),cast(:4 as integer)");
            if (situacao == 0) {
                // Closes the open pending entry by giving it an end time before the row with the
                // decision is added.
                lote.Add(QStringLiteral("update pvs set pvsdhf = now() where pvspvempparcod = :0 "
                                        "and pvspvcod = :1 and pvspvsta = 'AP' and pvsdhf is "
                                        "null"),
                         VarArrayOf({empresa, pvcod}));
                if (atendidos > 0) {
                    lote.Add(insere.arg(QStringLiteral("AA"),
                                        QStringLiteral("Pedido Aceito e Aprovado")),
                             chave);
                    // The client's last order is updated only for operation types VE and VV, and
                    // only when something was served.
                    const QString tipo = OperacaoPedido.TipoOperacao.trimmed();
                    if (tipo == QLatin1String("VE") || tipo == QLatin1String("VV"))
                        lote.Add(QStringLiteral("update cli set cliultpvcod = :0 where "
                                                "cliparcod = :1"),
                                 VarArrayOf({pvcod, Inteiro(QueryPV, "pvcliparcod")}));
                } else {
                    lote.Add(insere.arg(QStringLiteral("RE"), QStringLiteral("Pedido Recusado")),
                             chave);
                }
            } else {
                const bool pendente = situacao == 1;
                // The added condition uses :0 and :1 of the same values, so saving a pending order
                // as pending again adds no second row.
                lote.Add(insere.arg(pendente ? QStringLiteral("AP") : QStringLiteral("RJ"),
                                    pendente ? QStringLiteral("Pedido Aceito Pendente")
                                             : QStringLiteral("Pedido Rejeitado!")) +
                             QStringLiteral(" where not exists (select 1 from pvs where "
                                            "pvspvcod = :1 and pvspvempparcod = :0 and "
                                            "pvspvsta = '%1')")
                                 .arg(pendente ? QStringLiteral("AP") : QStringLiteral("RJ")),
                         chave);
            }
        }
        QueryPVI->AddUpdatesTo(lote);
        // The notes are not part of the posted header, so they get an update of their own, and
        // only if they differ from what was loaded. It follows the header in the batch, which
        // means a new order's row is already there to be updated.
        if (MemoObsNF->Text() != ObservacaoCarregada)
            lote.Add(QStringLiteral("update pv set pvobs = :0 where pvcod = :1 and pvempparcod = "
                                    ":2"),
                     VarArrayOf({MemoObsNF->Text(), pvcod, empresa}));
        // The client's automatic block re-armed with the order.
        lote.Add(QStringLiteral("update cli set clibloqauto='S' where cliparcod=:0 and "
                                "clibloqauto is distinct from 'S'"),
                 Inteiro(QueryPV, "pvcliparcod"));
        // Comes after the line updates because it compares what the order reserves now with what
        // was recorded at the start of the batch.
        AdicionaAjusteReservaPedido(lote, empresa, pvcod, false);
        lote.Execute();
        // The pending changes are dropped from the datasets only once the commit has succeeded.
        // Dropped earlier, a failed commit would leave a screen that looks saved and has nothing
        // left to send.
        TControleTransacao::AposConfirmar([this] {
            QueryPV->CommitUpdates();
            QueryPVI->CommitUpdates();
        });
        transacao.Confirmar();
    } catch (...) {
        // Nothing was written: the order stays in edit with its pending changes and its mark.
        if (postado && QueryPV->State() == dsBrowse)
            QueryPV->Edit();
        // The handler and the normal path each switch the controls back on, to match the single
        // DisableControls at the start. The exception then goes on to the caller.
        QueryPVI->EnableControls();
        throw;
    }
    QueryPVI->EnableControls();

    // After the commit: the lists of the alteration emptied, the mark cleared, the order read
    // again as stored, the result shown.
    const int pvcod = Inteiro(QueryPV, "pvcod");
    // Worked out before AbrePedido reads the order again, while the served count and
    // StatusAnterior still describe this save.
    const bool recusado = situacao == 0 && Inteiro(QueryPV, "pvqtdetitensate") == 0 &&
                          (novo || StatusAnterior == QLatin1String("AP"));
    // Both lists belong to the finished alteration and must not enter the calculation of the next
    // order. They are kept when the save fails, as the order then stays in edit.
    LiberaListaReservaPV(ReservaPV);
    LiberaListaAtendimentoPV(AtendimentoPV);
    PedidoNovo = false;
    // The mark goes only after the commit: until then it keeps the order with this user, and the
    // check under the locks relies on it.
    MarcaRegistroEmEdicao(false, QStringLiteral("pedido"), pvcod, Sessao.CodigoUsuario);
    AbrePedido(pvcod, empresa);
    if (recusado)
        MostraMensagem(QStringLiteral("Nenhum item foi atendido. Pedido recusado."),
                       MENS_INFORMACAO);
    MostraResultadoGravacao(situacao);
}

// Shows either the cut report or a plain success message. It reads totals and lines from the
// datasets, so it must run after AbrePedido has loaded the stored order.
void TFormPVAprov::MostraResultadoGravacao(int situacao)
{
    using namespace aprovgrav;
    MemoCorte->Clear();
    const double total = Real(QueryPV, "pvvt");
    const double atendido = Real(QueryPV, "pvvtate");
    // A report is made only for an approval served below its total: 500.00 ordered and 420.00
    // served lists the lines, while equal totals give the message. Pending and rejected orders get
    // the message whatever was served.
    if (situacao == 0 && total > atendido) {
        std::vector<TLinhaCortePV> linhas;
        for (QueryPVI->First(); !QueryPVI->Eof(); QueryPVI->Next())
            linhas.push_back({Inteiro(QueryPVI, "pviprocod"), Texto(QueryPVI, "ProDes"),
                              Real(QueryPVI, "pviqtde"), Real(QueryPVI, "pviqtdeate")});
        // The loop has left the cursor past the last line, so it goes back to the first for the
        // user.
        QueryPVI->First();
        MemoCorte->SetText(
            RelatorioCortesPV(false, linhas, total, atendido, true).Linhas.join(QLatin1Char('\n')));
        // The page is shown first and then the memo, so the report is in view when the save ends.
        PageControl1->SetActivePage(tsPedido);
        MemoCorte->SetVisible(true);
        return;
    }
    // Hides the memo so that no empty report stays on screen from an earlier save.
    MemoCorte->SetVisible(false);
    MostraMensagem(QStringLiteral("Pedido gravado com sucesso."), MENS_INFORMACAO);
}
