// The page "Pedido" of the basket sales order: representative, client, plan, collection type
// and operation looked up from their code edits and list buttons, the client's checks, the
// seller's flexible balance and the header check of the value edits.
#include "sales_queries/basket/FormPVCB.h"

#include "core/controls/CompCtrl.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "core/forms/FormMens.h"
#include "core/listings/CriadorLookup.h"
#include "core/listings/EstadoLookup.h"
#include "core/rules/OperacaoFiscal.h"
#include "core/text/Texto.h"
#include "core/text/Valores.h"
#include "core/validation/Documentos.h"
#include "core/validation/Excecoes.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Colors.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/Edit.h"
#include "platform/ui/SpeedButton.h"
#include "sales/CreditoPrazo.h"
#include "sales/FormExt.h"
#include "sales/Protegido.h"
#include "sales/RotinasPedido.h"

#include <cmath>

namespace {

// The lookup of a code edit from its handler: the listing from the button, the code's search
// from the edit. True when a code was chosen or found.
bool Escolhe(TCriadorLookup *lookup, QObject *sender)
{
    // A sender other than the lookup's own button is replaced by the code edit, so a handler
    // started from elsewhere searches the code instead of opening the listing.
    return lookup->Executar(sender == lookup->Botao() ? sender : lookup->EditCodigo());
}

} // namespace

// Builds one of five lookup statements. With tipo 1 the :0 is a code and the row gives its
// description; with another tipo :0 is a name pattern and the rows form the listing. The context's
// numbers are written into the text, which leaves :0 for the lookup to fill. StatusOperacao and
// FiltroOperacaoCPF are inserted as they stand, so they must already be valid SQL fragments. A
// search outside the cases gives an empty string.
QString SQLPesquisaPedidoCesta(TPesquisaPedidoCesta pesquisa, int tipo,
                               const TContextoPesquisaPedidoCesta &c)
{
    const QString cliente = QString::number(c.Cliente);
    const QString vendedor = QString::number(c.Vendedor);
    const QString empresa = QString::number(c.Empresa);
    switch (pesquisa) {
    case TPesquisaPedidoCesta::Vendedor:
        // Without a client every active representative can be chosen; with one, only those tied to
        // that client.
        if (c.Cliente <= 0)
            return tipo == 1 ? QStringLiteral("select pardes from par join rca on parcod=:0 and "
                                              "parsit='A' and rcaparcod=parcod")
                             : QStringLiteral("select rcaparcod,pardes as Descrição,parcnpjcpf as "
                                              "CNPJCPF from par join rca on cast(pardes as "
                                              "varchar(254)) like :0 and parsit='A' and "
                                              "rcaparcod=parcod order by pardes");
        {
            // The client's own representative comes from cli and the others from clirca, with STA
            // telling them apart. Because STA differs, the union does not merge a representative
            // found in both, and he is listed twice.
            const QString uniao =
                QStringLiteral("par join (select cast('PRINCIPAL' as char(12)) as STA,rcaparcod "
                               "from rca join cli on rcaparcod=clircaparcod and cliparcod=") +
                cliente +
                QStringLiteral(" union select cast('ALTERNATIVO' as char(12)) as "
                               "STA,clircarcaparcod from clirca where clircacliparcod=") +
                cliente + QStringLiteral(") as rca on parsit='A' and rca.rcaparcod=parcod and ");
            return tipo == 1 ? QStringLiteral("select pardes,parcnpjcpf as CNPJ_CPF,STA from ") +
                                   uniao + QStringLiteral("rca.rcaparcod = :0")
                             : QStringLiteral("select rcaparcod,pardes as Descrição,parcnpjcpf as "
                                              "CNPJ_CPF,STA from ") +
                                   uniao +
                                   QStringLiteral("cast(pardes as varchar(254)) like :0 order by "
                                                  "pardes");
        }
    case TPesquisaPedidoCesta::Cliente:
        // The reverse of the representative's case: no representative opens the search to all
        // active clients, while a chosen one narrows it to his.
        if (c.Vendedor <= 0)
            return tipo == 1
                       ? QStringLiteral("select pardes from par join cli on cliparcod=:0 and "
                                        "parsit='A' and cliparcod = parcod")
                       : QStringLiteral("select cliparcod,pardes as Descrição,parcnpjcpf as "
                                        "CNPJCPF,parfan as Fantasia,mundes as Municipio,cliruaent "
                                        "as Logradouro,clibaient as Bairro,clibloq from par join "
                                        "cli on cliparcod=parcod and parsit='A' left join mun on "
                                        "muncod=parmuncod where cast(pardes as varchar(254)) like "
                                        ":0 order by pardes");
        {
            // Both halves return the same two columns of cli, so the union merges a client who is
            // tied to the representative in cli and in clirca. The clibloq column is carried along
            // for the listing; blocked clients are not filtered out here but refused later by
            // ValidarClientePedido.
            const QString clientes =
                QStringLiteral("(select cliparcod, clibloq from cli where clircaparcod=") +
                vendedor +
                QStringLiteral(" union select clircacliparcod, clibloq from clirca join cli on "
                               "cliparcod=clircacliparcod where clircarcaparcod=") +
                vendedor + QStringLiteral(") as cli");
            return tipo == 1 ? QStringLiteral("select pardes from par join ") + clientes +
                                   QStringLiteral(" on cli.cliparcod =:0 and cli.cliparcod = "
                                                  "parcod and parsit='A'")
                             : QStringLiteral("select distinct cliparcod,pardes as "
                                              "Descrição,parcnpjcpf as CNPJCPF,parfan as "
                                              "Fantasia,cast(clibloq as varchar(1)) as clibloq "
                                              "from par join ") +
                                   clientes +
                                   QStringLiteral(" on cli.cliparcod = parcod and parsit='A' "
                                                  "where cast(pardes as varchar(254)) like :0 "
                                                  "order by pardes");
        }
    // The client's clipz caps the plans on offer: with clipz 30, a plan with plpgpzmedio 28 is
    // found and one with 35 is not. Without a client the join to cli has no row to meet, which is
    // why bbPPClick asks for the client first.
    case TPesquisaPedidoCesta::Plano:
        return tipo == 1
                   ? QStringLiteral("select plpgdes from plpg join cli on cliparcod = ") + cliente +
                         QStringLiteral(" and plpgpzmedio <= clipz  where plpgdisp='S' and "
                                        "plpgcod=:0 ")
                   : QStringLiteral("select plpgcod,plpgdes from plpg join cli on "
                                    "cliparcod = ") +
                         cliente +
                         QStringLiteral(" and plpgpzmedio <= clipz  where plpgdisp='S' and "
                                        "plpgdes like :0 order by plpgdes");
    case TPesquisaPedidoCesta::TipoCobranca: {
        // Limits the choice to the client's own clitc rows. A type with tctdoc 'BO' also needs a
        // tbe row of this company with tbebolcod above zero; when there is no such row the
        // subselect is null, the comparison is null as well, and the type drops out.
        const QString juncao =
            QStringLiteral("from clitc join tc on clitccliparcod= ") + cliente +
            QStringLiteral(" and clitctccod=tccod and case when tctdoc = 'BO' then (select "
                           "tbebolcod from tbe where tbetccod = tccod and tbeempparcod = ") +
            empresa + QStringLiteral(" limit 1) > 0 else true end and (tccom = 'S') ");
        return tipo == 1 ? QStringLiteral("select tcdes as Descrição ") + juncao +
                               QStringLiteral("where tccod = :0 order by clitcseq")
                         : QStringLiteral("select clitctccod,tcdes as Descrição ") + juncao +
                               QStringLiteral("where cast(tcdes as varchar(254)) like :0 and "
                                              "(tccom = 'S') order by clitcseq");
    }
    case TPesquisaPedidoCesta::Operacao: {
        // The same expression is displayed and, in the listing, compared with the pattern, so a
        // search can match the status too: opnfdes "VENDA" with opnfsta "V" reads "VENDA - V".
        const QString descricao = QStringLiteral(
            "Cast(opnfdes||' '||'-'||' '||Cast(opnfsta as varchar(2)) as varchar(254))");
        const QString juncao =
            QStringLiteral(" from opnf      join eol on eolopnfcod = opnfcod and eolempparcod = ") +
            empresa + QStringLiteral(" ");
        return tipo == 1
                   ? QStringLiteral("select ") + descricao + QStringLiteral(" as Descrição") +
                         juncao +
                         QStringLiteral("where opnfcod=:0 and opnfsit = 'A' and opnfsta "
                                        "in ") +
                         c.StatusOperacao + QStringLiteral(" and opnfnat='S' ") +
                         c.FiltroOperacaoCPF
                   : QStringLiteral("select opnfcod,") + descricao +
                         QStringLiteral(" as Descrição") + juncao + QStringLiteral("where ") +
                         descricao + QStringLiteral(" like :0 and opnfsit = 'A' and opnfsta in ") +
                         c.StatusOperacao + QStringLiteral(" and opnfnat='S' ") +
                         c.FiltroOperacaoCPF + QStringLiteral("order by Descrição");
    }
    }
    return QString();
}

// Gives 0 when the order query is closed or empty, so the handlers can test for <= 0 without first
// checking that there is an order.
int TFormPVCB::Inteiro(const char *campo) const
{
    return QueryPV->Active() && !QueryPV->IsEmpty()
               ? QueryPV->FieldByName(QString::fromLatin1(campo)).AsInteger()
               : 0;
}

bool TFormPVCB::TemLinhaCesta() const
{
    return QueryPVICB->Active() && !QueryPVICB->IsEmpty();
}

// Reads the order record anew at each call, so a lookup follows the client and representative
// entered at that moment.
TContextoPesquisaPedidoCesta TFormPVCB::ContextoPesquisa() const
{
    TContextoPesquisaPedidoCesta c;
    c.Empresa = Sessao.CodigoEmpresa;
    c.Cliente = Inteiro("pvcliparcod");
    c.Vendedor = Inteiro("pvrcaparcod");
    // The client must already be in the context here, since it is passed on along with the current
    // operation's status and whether the basket has lines.
    MontaListaOpnfStaPV(OperacaoAtual.Status, QStringLiteral("BR"), TemLinhaCesta(),
                        c.StatusOperacao, c.Cliente);
    c.FiltroOperacaoCPF = FiltroOperacaoCPF;
    return c;
}

// An edit and its button lead to the same search; tipo alone decides between code and listing. For
// a control that belongs to none of the five pairs, sql stays empty.
void TFormPVCB::MontarSQLPesquisaPedido(QObject *controle, int tipo, QString &sql) const
{
    sql.clear();
    const TContextoPesquisaPedidoCesta c = ContextoPesquisa();
    if (controle == DBEdit1 || controle == bbRCA)
        sql = SQLPesquisaPedidoCesta(TPesquisaPedidoCesta::Vendedor, tipo, c);
    else if (controle == DBEdit4 || controle == bbCli)
        sql = SQLPesquisaPedidoCesta(TPesquisaPedidoCesta::Cliente, tipo, c);
    else if (controle == DBEdit7 || controle == bbPP)
        sql = SQLPesquisaPedidoCesta(TPesquisaPedidoCesta::Plano, tipo, c);
    else if (controle == DBEdit6 || controle == bbTC)
        sql = SQLPesquisaPedidoCesta(TPesquisaPedidoCesta::TipoCobranca, tipo, c);
    else if (controle == DBEdit8 || controle == bbOPNF)
        sql = SQLPesquisaPedidoCesta(TPesquisaPedidoCesta::Operacao, tipo, c);
}

void TFormPVCB::LigaLookupsCabecalho()
{
    // The lambda keeps no copy of the order's data: each call goes through ContextoPesquisa, so
    // the lookups need not be linked again when the client or representative changes.
    auto sql = [this](QObject *s, int t, QString &q) { MontarSQLPesquisaPedido(s, t, q); };
    // The buttons' handlers first: leaving a code edit with a code runs them with the edit.
    bbRCA->OnClick = {this, &TFormPVCB::bbRCAClick};
    bbCli->OnClick = {this, &TFormPVCB::bbCliClick};
    bbPP->OnClick = {this, &TFormPVCB::bbPPClick};
    bbTC->OnClick = {this, &TFormPVCB::bbTCClick};
    bbOPNF->OnClick = {this, &TFormPVCB::bbOPNFClick};
    LookupRCA = TCriadorLookup::Create(DBEdit1, {EditRCADes}, bbRCA, sql);
    LookupCli = TCriadorLookup::Create(DBEdit4, {EditCliDes}, bbCli, sql);
    // Marks listing rows whose clibloq is 'S' in red. This relies on both listing forms of the
    // client statement returning that column.
    LookupCli->DefinirDestaque(QStringLiteral("clibloq"), QStringLiteral("S"), clRed);
    LookupPP = TCriadorLookup::Create(DBEdit7, {EditCPDes}, bbPP, sql);
    LookupTC = TCriadorLookup::Create(DBEdit6, {EditTCDes}, bbTC, sql);
    LookupOPNF = TCriadorLookup::Create(DBEdit8, {EditOPNFDes}, bbOPNF, sql);
}

// Shows the message, then empties the rejected code and its description. The focus goes to foco,
// which the handlers set to the edit that has to be filled first: a client code typed without a
// representative is cleared and the cursor lands on the representative's edit.
void TFormPVCB::RecusaCodigo(const char *campo, const QString &mensagem, TDBEdit *foco,
                             TEdit *descricao)
{
    MostraMensagem(mensagem, MENS_ADVERTENCIA);
    QueryPV->FieldByName(QString::fromLatin1(campo)).Clear();
    if (descricao)
        descricao->Clear();
    if (foco && foco->Visible() && foco->Enabled())
        foco->SetFocus();
}

// A chosen representative clears the client, collection type and plan, because the client search
// depends on him and the other two on the client. This happens even when the same representative
// is chosen again. The product restriction is then read for the new code.
void TFormPVCB::bbRCAClick(QObject *sender)
{
    if (ListagemAberta || !Editando())
        return;
    Protegido([&] {
        if (Escolhe(LookupRCA, sender) && Inteiro("pvrcaparcod") > 0) {
            LimparDadosCliente();
            DefinirRestricaoProdutosRCA();
        }
    });
}

// The representative is required first, as without him the client statement would search all
// active clients. Finding the code is not enough: ValidarClientePedido may still refuse the client
// and clear it again.
void TFormPVCB::bbCliClick(QObject *sender)
{
    if (ListagemAberta || !Editando())
        return;
    if (Inteiro("pvrcaparcod") <= 0) {
        RecusaCodigo("pvcliparcod", QStringLiteral("Informe o R.C.A.."), DBEdit1, EditCliDes);
        return;
    }
    Protegido([&] {
        if (Escolhe(LookupCli, sender) && Inteiro("pvcliparcod") > 0)
            ValidarClientePedido();
    });
}

// Needs the client, whose clipz limits the plans. Once a plan is found, the prices of lines
// already in the basket may have to follow it, which AtualizarPlanoPagamento puts to the user.
void TFormPVCB::bbPPClick(QObject *sender)
{
    if (ListagemAberta || !Editando())
        return;
    if (Inteiro("pvcliparcod") <= 0) {
        RecusaCodigo("pvplpgcod", QStringLiteral("Informe o cliente."), DBEdit4, EditCPDes);
        return;
    }
    Protegido([&] {
        if (Escolhe(LookupPP, sender) && Inteiro("pvplpgcod") > 0)
            AtualizarPlanoPagamento();
    });
}

void TFormPVCB::bbTCClick(QObject *sender)
{
    if (ListagemAberta || !Editando())
        return;
    // Whatever is not the button counts as typed; this selects the wording of the refusal and the
    // steps that follow the choice.
    const bool digitado = sender != bbTC;
    if (Inteiro("pvcliparcod") <= 0) {
        RecusaCodigo("pvtccod",
                     digitado ? QStringLiteral("Informe o cliente.")
                              : QStringLiteral("Informe o cliente"),
                     DBEdit4, EditTCDes);
        return;
    }
    Protegido([&] {
        if (!Escolhe(LookupTC, sender) || Inteiro("pvtccod") <= 0)
            return;
        if (!digitado) {
            VerificarComissaoCobranca();
            return;
        }
        // Typed: a boleto shows what it costs the client and checks the commission.
        const int tc = Inteiro("pvtccod");
        if (RetornaValorSQL(QStringLiteral("select tctdoc from tc where tccod=:0"), tc)
                .AsString()
                .trimmed() != QLatin1String("BO"))
            return;
        // The client's clidespbol is multiplied by the number RetornaNumParcPlpg returns for the
        // plan: 2.50 with 5 gives 12.50. The amount is only shown, not stored or compared with the
        // order, and a zero result shows nothing.
        const double minimo =
            RetornaValorSQL(QStringLiteral("select clidespbol from cli where cliparcod=:0"),
                            Inteiro("pvcliparcod"))
                .AsFloat() *
            RetornaNumParcPlpg(Inteiro("pvplpgcod"));
        if (minimo > 0)
            MostraMensagem(QStringLiteral("Valor mínimo para boleto: ") +
                               FormatFloat(QStringLiteral("#,#00.00"), minimo),
                           MENS_INFORMACAO);
        VerificarComissaoCobranca();
    });
}

// Unlike the plan and the collection type, the operation can be chosen before the client.
// CarregaOpnf receives OperacaoAtual, whose Status goes into the context of the next operation
// search.
void TFormPVCB::bbOPNFClick(QObject *sender)
{
    if (ListagemAberta || !Editando())
        return;
    Protegido([&] {
        if (Escolhe(LookupOPNF, sender) && Inteiro("pvopnfcod") > 0)
            CarregaOpnf(Inteiro("pvopnfcod"), OperacaoAtual);
    });
}

// The record's fields are touched only while it is being edited, but the description edits and
// LivroPreco are reset in every case, so this can also be called outside editing. The
// representative and the operation are kept.
void TFormPVCB::LimparDadosCliente()
{
    if (QueryPV->Active() && QueryPV->EmEdicao())
        for (const char *campo : {"pvcliparcod", "pvtccod", "pvplpgcod"})
            QueryPV->FieldByName(QString::fromLatin1(campo)).Clear();
    for (TEdit *e : {EditCliDes, EditTCDes, EditCPDes, EditCNPJCPFDes, EditFantDes, EditLimDes,
                     EditLimDispDes, EditClides2, Editlpcod, Editlpdes})
        e->Clear();
    LivroPreco = 0;
}

// Keeps a join for product statements, or an empty text when the representative has no rcapro
// rows, meaning no limit. A statement that includes the join must also bind :rca.
void TFormPVCB::DefinirRestricaoProdutosRCA()
{
    const int vendedor = Inteiro("pvrcaparcod");
    RestricaoProdutosRCA =
        vendedor > 0 && ExisteRegistroSQL(QStringLiteral("select rcaprorcaparcod from rcapro "
                                                         "where rcaprorcaparcod =:0"),
                                          vendedor)
            ? QStringLiteral("join rcapro on rcaproprocod = procod and rcaprorcaparcod = :rca")
            : QString();
}

// Returns silently when the commission exists. Otherwise the collection type just chosen is taken
// back, code and description together, so that the two do not disagree on screen.
void TFormPVCB::VerificarComissaoCobranca()
{
    if (RcaTemComissaoTipoCobranca(Inteiro("pvrcaparcod"), Inteiro("pvtccod")))
        return;
    MostraMensagem(QStringLiteral("Este tipo de cobrança não pode ser vendido enquanto não se "
                                  "configurar a comissão para a categoria deste R.C.A. e deste "
                                  "tipo de cobrança!"),
                   MENS_INFORMACAO);
    QueryPV->FieldByName(QStringLiteral("pvtccod")).Clear();
    EditTCDes->Clear();
    if (DBEdit6->Visible() && DBEdit6->Enabled())
        DBEdit6->SetFocus();
}

// Does nothing for an empty basket. Answering anything but yes keeps the new plan and leaves the
// lines at their old prices.
void TFormPVCB::AtualizarPlanoPagamento()
{
    if (!TemLinhaCesta())
        return;
    if (MostraMensagem(QStringLiteral("Deseja recalcular os preços dos itens de acordo com o "
                                      "plano de pagamento selecionado?"),
                       MENS_CONFIRMACAO) != mrYes)
        return;
    // Each line priced again for the new plan, keeping its ratio of sale to table value (a line
    // without a table value takes the new sale price).
    const TBookmark marca = QueryPVICB->GetBookmark();
    for (QueryPVICB->First(); !QueryPVICB->Eof(); QueryPVICB->Next()) {
        // Looks the field up on the current row at each use, so the same lambda serves every line
        // as the loop advances.
        auto c = [this](const char *nome) -> TField & {
            return QueryPVICB->FieldByName(QString::fromLatin1(nome));
        };
        // The price is asked for the line's own product and unit under the order's present codes.
        // A LivroPreco of 0 is sent as null, and a line for which no price row comes back keeps
        // its old values.
        const auto preco = AbreConsultaSQL(
            QStringLiteral("select fprvltab, fprvlven from f_preco(:0,:1,:2,:3,:4) where "
                           "fprprocod = :5 and fprembcod = :6"),
            VarArrayOf({LivroPreco > 0 ? Variant(LivroPreco) : Variant::Null(),
                        Inteiro("pvrcaparcod"), Inteiro("pvcliparcod"), Inteiro("pvplpgcod"),
                        Inteiro("pvtccod"), c("pviprocod").AsInteger(),
                        c("pviuvecod").AsInteger()}));
        if (preco->Eof())
            continue;
        // The old table value must be read before pvivltab is overwritten below, or the ratio is
        // lost. With table 3.00 and sale 2.00, a new table value of 5.00 gives 5 * 2 / 3, stored
        // as 3.3333 after rounding to four decimals.
        const double tabelaAntes = c("pvivltab").AsFloat();
        const double tabela = preco->Fields(0).AsFloat();
        const double venda = tabelaAntes > 0 ? tabela * c("pvivlven").AsFloat() / tabelaAntes
                                             : preco->Fields(1).AsFloat();
        QueryPVICB->Edit();
        c("pvivltab").SetAsFloat(tabela);
        c("pvivlven").SetAsFloat(std::round(venda * 10000.0) / 10000.0);
        c("pvivltotal").SetAsFloat(std::round(c("pviqtde").AsFloat() * tabela * 100.0) / 100.0);
        QueryPVICB->Post();
    }
    // The loop leaves the cursor past the last line, so the user's line is restored first; the
    // order's totals are recalculated once, after all lines are posted.
    if (QueryPVICB->BookmarkValid(marca))
        QueryPVICB->GotoBookmark(marca);
    RecalcularTotaisPedido();
}

// Runs after a client code was found and fills in what hangs on it. The steps depend on their
// order: the refusals must come after the plan is written, because they clear it again, and the
// price book and operation filter must come last, because they read what the earlier steps left
// behind.
void TFormPVCB::ValidarClientePedido()
{
    const int cliente = Inteiro("pvcliparcod");
    // 1. No client.
    if (cliente <= 0) {
        LimparDadosCliente();
        FiltroOperacaoCPF = FiltroOperacaoCPFPedidoCesta();
        return;
    }
    // 2. The client's data.
    const auto cli = AbreConsultaSQL(
        QStringLiteral("Select clibloq,parcnpjcpf,parfan,clitctccod,tcdes,clibloqauto,"
                       "cli_plano_pagamento,plpgdes,clinegociacao,cliloccod,cliracod from par "
                       "join cli on cliparcod=:0 and cliparcod=parcod left join clitc on "
                       "clitcseq=1 and clitccliparcod=cliparcod left join tc on clitctccod=tccod "
                       "left join plpg on cli_plano_pagamento = plpgcod"),
        cliente);
    // Only par and cli can leave this empty. The collection type and plan are left joins, so a
    // client without either still gets a row, and clitcseq=1 keeps it to the first collection
    // type.
    if (cli->Eof())
        return;
    auto coluna = [&cli](const char *nome) -> TField & {
        return cli->FieldByName(QString::fromLatin1(nome));
    };
    // 3. The client's plan.
    if (coluna("cli_plano_pagamento").AsInteger() > 0) {
        // Replaces a plan already in the order; a client without one of his own leaves the order's
        // plan as it was.
        QueryPV->FieldByName(QStringLiteral("pvplpgcod"))
            .SetAsInteger(coluna("cli_plano_pagamento").AsInteger());
        EditCPDes->SetText(coluna("plpgdes").AsString());
    }
    // 4. The automatic block.
    if (coluna("clibloqauto").AsString() == QLatin1String("S") &&
        !AceitaClienteComPendencias(
            cliente,
            NotaBloqueioAutomatico(cliente, Sessao.CodigoEmpresa, TTitulosBloqueio::ReceberCRC),
            coluna("clinegociacao").AsString() == QLatin1String("S"))) {
        // This refusal returns at once. AceitaClienteComPendencias is consulted only for clients
        // with clibloqauto 'S', so the others skip that check altogether.
        RecusaCliente();
        return;
    }
    // 5. Blocked, or its document, limits, trade name and first collection type.
    if (coluna("clibloq").AsString() != QLatin1String("S")) {
        // The formatted document must be in the edit before the operation filter is set, since
        // that step reads it back from there.
        EditCNPJCPFDes->SetText(FormataCPFCNPJ(coluna("parcnpjcpf").AsString()));
        EditLimDes->SetText(FormataValor(
            RetornaValorSQL(QStringLiteral("Select clilim from cli where cliparcod=:0"), cliente)
                .AsFloat()));
        EditLimDispDes->SetText(FormataValor(CalculaLimiteCreditoDisponivel(cliente, 0)));
        EditFantDes->SetText(coluna("parfan").AsString());
        if (coluna("clitctccod").AsInteger() > 0) {
            QueryPV->FieldByName(QStringLiteral("pvtccod"))
                .SetAsInteger(coluna("clitctccod").AsInteger());
            EditTCDes->SetText(coluna("tcdes").AsString());
        }
    } else {
        MostraMensagem(QStringLiteral("Cliente Bloqueado."), MENS_INFORMACAO);
        // There is no return here, but the client code has just been cleared, so the steps below
        // give no price book, the filter for a person and an empty name.
        RecusaCliente();
    }
    // 6. The price book; 7. the operations a person may buy; 8. the name again.
    CarregarLivroCliente();
    // A CPF has 11 digits and a CNPJ 14, so more than 11 means a company and no filter. Counting
    // digits ignores the punctuation: "12.345.678/0001-95" counts 14. An empty document counts 0
    // and gets the filter.
    FiltroOperacaoCPF =
        Digitos(EditCNPJCPFDes->Text()).size() > 11 ? QString() : FiltroOperacaoCPFPedidoCesta();
    EditClides2->SetText(EditCliDes->Text());
}

// The spaces at both ends are needed, because the text is placed straight after another condition
// and, in the listing, straight before "order by".
QString TFormPVCB::FiltroOperacaoCPFPedidoCesta()
{
    return QStringLiteral(" and eol_vende_cpf = 'S' ");
}

QString TFormPVCB::Digitos(const QString &texto)
{
    QString d;
    for (const QChar ch : texto)
        if (ch.isDigit())
            d += ch;
    return d;
}

// Clears first, so that MemorizaDescricoes receives the client's description edit already empty,
// and then returns the cursor to the client code if that edit can take it.
void TFormPVCB::RecusaCliente()
{
    LimparDadosCliente();
    MemorizaDescricoes(LookupCli->Descricoes(), u'l');
    if (DBEdit4->Visible() && DBEdit4->Enabled())
        DBEdit4->SetFocus();
}

// Reads the book for the client and the current company into LivroPreco, which the repricing of
// lines uses. No client or no book gives 0, and both book edits are then blank.
void TFormPVCB::CarregarLivroCliente()
{
    const int cliente = Inteiro("pvcliparcod");
    LivroPreco = cliente > 0 ? RetornaValorSQL(QStringLiteral("select f_livro_do_cliente(:0,:1)"),
                                               VarArrayOf({cliente, Sessao.CodigoEmpresa}))
                                   .AsInteger()
                             : 0;
    Editlpcod->SetText(LivroPreco > 0 ? QString::number(LivroPreco) : QString());
    Editlpdes->SetText(LivroPreco > 0 ? RetornaValorSQL(QStringLiteral("select lpdes from lp "
                                                                       "where lpcod =:0"),
                                                        LivroPreco)
                                            .AsString()
                                      : QString());
}

// Refills the descriptions of the order on screen from its stored row. The edits are filled by
// position, so the order of the columns in the statement and of the edits in the loop must stay
// the same: column 0 is the representative and column 7 the operation.
void TFormPVCB::CarregarCabecalhoPedido()
{
    const int pvcod = CodigoPedido();
    const auto q = AbreConsultaSQL(
        QStringLiteral("Select (select pardes from par where parcod=pvrcaparcod) as rca,(select "
                       "pardes from par where parcod=pvcliparcod) as cli,(select parcnpjcpf from "
                       "par where parcod=pvcliparcod) as cnpj,(select clilim from cli where "
                       "cliparcod=pvcliparcod) as clilim,(select parfan from par where "
                       "parcod=pvcliparcod) as parfan,(select tcdes from tc where tccod=pvtccod) "
                       "as tcdes,(select plpgdes from plpg where plpgcod=pvplpgcod) as "
                       "ppdes,(select Cast(opnfdes||' '||'-'||' '||Cast(opnfsta as varchar(2)) "
                       "as varchar(254)) from opnf where opnfcod=pvopnfcod) From pv Where pvcod "
                       "= :0 and pvempparcod = :1"),
        VarArrayOf({pvcod, Sessao.CodigoEmpresa}));
    // A record still being inserted counts as having no data, so the description edits are emptied
    // instead of showing another order's texts.
    const bool tem =
        !q->Eof() && QueryPV->Active() && !QueryPV->IsEmpty() && QueryPV->State() != dsInsert;
    int k = 0;
    for (TEdit *e : {EditRCADes, EditCliDes, EditCNPJCPFDes, EditLimDes, EditFantDes, EditTCDes,
                     EditCPDes, EditOPNFDes}) {
        e->SetText(tem ? q->Fields(k).AsString() : QString());
        ++k;
    }
    if (tem) {
        // The loop has put in the raw column text; the credit limit and the document are now
        // written over it in display form, with a null limit left blank instead of shown as zero.
        EditLimDes->SetText(q->Fields(3).IsNull() ? QString()
                                                  : FormataValor(q->Fields(3).AsFloat()));
        if (Inteiro("pvcliparcod") > 0)
            EditCNPJCPFDes->SetText(FormataCPFCNPJ(q->Fields(2).AsString()));
    }
    // The available limit is not worked out on loading; ValidarClientePedido computes it when a
    // client is chosen.
    EditLimDispDes->Clear();
    EditClides2->SetText(EditCliDes->Text());
    CarregarPropostaPedido();
    CarregarLivroCliente();
    CarregaOpnf(Inteiro("pvopnfcod"), OperacaoAtual);
    // Set after the loop, since it depends on the document just loaded.
    FiltroOperacaoCPF =
        Digitos(EditCNPJCPFDes->Text()).size() > 11 ? QString() : FiltroOperacaoCPFPedidoCesta();
}

// Keeps the balance in SaldoFlexivel, so that the display can be refreshed after a change of
// discount without querying again.
void TFormPVCB::LerSaldoFlexivel()
{
    SaldoFlexivel = RetornaValorSQL(QStringLiteral("select f_calc_debcred(:0,:1,:2)"),
                                    VarArrayOf({Sessao.CodigoEmpresa, Inteiro("pvrcaparcod"),
                                                QStringLiteral("FCC")}))
                        .AsFloat();
    MostraSaldoFlexivel();
}

// Takes the order's pvvldesc from the balance last read: 500.00 with a discount of 80.00 shows
// 420.00 available. A discount above the balance gives a negative figure, shown as it is; without
// an open order the discount counts as 0.
void TFormPVCB::MostraSaldoFlexivel()
{
    const double desconto = QueryPV->Active() && !QueryPV->IsEmpty()
                                ? QueryPV->FieldByName(QStringLiteral("pvvldesc")).AsFloat()
                                : 0;
    EditFlexSaldo->SetText(FormataValor(SaldoFlexivel));
    EditFlexDisponivel->SetText(FormataValor(SaldoFlexivel - desconto));
}

// Stops at the first failure, so the user gets one message at a time. The exception carries the
// field concerned, which lets the display be tied to it.
void TFormPVCB::ValidarCabecalhoPedido()
{
    // Throws and so does not return; each check below can count on the earlier ones having passed.
    auto recusa = [this](const QString &mensagem, const char *campo) {
        throw TExcecaoDataSet(mensagem, false, &QueryPV->FieldByName(QString::fromLatin1(campo)));
    };
    if (Inteiro("pvrcaparcod") <= 0)
        recusa(QStringLiteral("Informe o R.C.A.."), "pvrcaparcod");
    if (Inteiro("pvcliparcod") <= 0)
        recusa(QStringLiteral("Informe o Cliente."), "pvcliparcod");
    if (QueryPV->FieldByName(QStringLiteral("pvdtprog")).IsNull())
        recusa(QStringLiteral("Informe a Data de Programação."), "pvdtprog");
    if (Inteiro("pvplpgcod") <= 0)
        recusa(QStringLiteral("Informe o Plano de Pagamento."), "pvplpgcod");
    // Comes after the client and plan checks because it compares the two and needs both codes.
    if (!ValidaTipoPrazoCliente(Inteiro("pvplpgcod"), Inteiro("pvcliparcod")))
        recusa(QStringLiteral("Prazo maior que o permitido."), "pvplpgcod");
    if (Inteiro("pvopnfcod") <= 0)
        recusa(QStringLiteral("Informe a Operação da Nota Fiscal."), "pvopnfcod");
}

// Turns the exception of the header check into a message and false. Other kinds of exception, such
// as one from a query, are not caught here and reach the caller.
bool TFormPVCB::CabecalhoValido()
{
    try {
        ValidarCabecalhoPedido();
        return true;
    } catch (const TExcecaoDataSet &e) {
        MostraExcecaoDataSet(e, PageControl1);
        return false;
    }
}
