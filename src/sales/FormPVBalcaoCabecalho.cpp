// The counter order's header: the lookups of its codes, what choosing each of them sets and
// refuses, the status choice and the header check.
#include "sales/FormPVBalcao.h"

#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "core/forms/FormMens.h"
#include "core/listings/CriadorLookup.h"
#include "core/listings/EstadoLookup.h"
#include "core/text/Valores.h"
#include "core/text/ValoresSQL.h"
#include "core/validation/Documentos.h"
#include "core/validation/Excecoes.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Button.h"
#include "platform/ui/Colors.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBRadioGroup.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Edit.h"
#include "platform/ui/PageControl.h"
#include "sales/CreditoPrazo.h"
#include "sales/FormInfoGrupoCliente.h"
#include "sales/OperacaoNFe.h"
#include "sales/RegrasCabecalhoPV.h"
#include "sales/RotinasPedido.h"
#include "sales/ValorMinimoBoleto.h"

#include <QRegularExpression>

#include <initializer_list>
#include <utility>

namespace {

// Reads an integer field of the given query by its Latin-1 name. The handlers below take a result
// of 0 or less as "code not filled in", so they test with <= 0 or > 0 and never look at the
// field's null state.
int InteiroBalcao(TQuery *q, const char *campo)
{
    return q->FieldByName(QString::fromLatin1(campo)).AsInteger();
}

// The lookup of a code edit from its handler: the listing from the button, the code's search
// from the edit. True when a code was chosen or found.
bool EscolheBalcao(TCriadorLookup *lookup, QObject *sender)
{
    // Only the lookup's own button is passed on as the sender. Whatever else fires the handler is
    // replaced by the code edit, so it counts as a typed code.
    return lookup->Executar(sender == lookup->Botao() ? sender : lookup->EditCodigo());
}

} // namespace

// Builds one lookup for each code of the header and points the handlers at this screen. The
// lookups have to exist before a handler runs, because each handler passes its own to
// EscolheBalcao.
void TFormPVBalcao::LigaLookups()
{
    // One callback serves all the lookups, and MontaSQLBusca picks the statement from the sender's
    // object name. It captures this form, so it must not be called after the form is gone.
    auto sql = [this](QObject *s, int t, QString &q) { MontaSQLBusca(s, t, q); };
    bbRCA->OnClick = {this, &TFormPVBalcao::bbRCAClick};
    bbCli->OnClick = {this, &TFormPVBalcao::bbCliClick};
    bbTC->OnClick = {this, &TFormPVBalcao::bbTCClick};
    bbPP->OnClick = {this, &TFormPVBalcao::bbPPClick};
    bbOPNF->OnClick = {this, &TFormPVBalcao::bbOPNFClick};
    LookupEmpresa = TCriadorLookup::Create(DBEditEmpCod, {EditEmpDes}, bbEmp, sql);
    // The description edits stand in the order of the columns that the plan's by-code statement
    // returns, plpgdes and then plpgpzmedio. The second edit is more than display: SQLBusca reads
    // the average term back from it to filter the collection types.
    LookupPlano = TCriadorLookup::Create(DBEditPPCod, {EditPlpgDes, EditPlpgPzMedio}, bbPP, sql);
    LookupTipoCobranca = TCriadorLookup::Create(DBEditTCCod, {EditTcDes}, bbTC, sql);
    LookupVendedor = TCriadorLookup::Create(DBEditRcaCod, {EditRcaDes}, bbRCA, sql);
    LookupCliente = TCriadorLookup::Create(DBEditCliCod, {EditCliDes, EditCliFan}, bbCli, sql);
    // This relies on the clibloq column, which the client's by-name statement selects as its last
    // one. Dropping it there would leave this rule without its column.
    LookupCliente->DefinirDestaque(QStringLiteral("clibloq"), QStringLiteral("S"), clRed);
    LookupOperacao = TCriadorLookup::Create(DBEditOpnfCod, {EditOpnfDes}, bbOPNF, sql);
    DBRadioGroupSta->OnClick = {this, &TFormPVBalcao::DBRadioGroupStaClick};
}

// Returns the lookup statement for the code edit with this object name: tipo 1 searches by the
// exact code, tipo 2 lists by description. In both :0 is the one value left to bind, either the
// code or the like pattern. An unknown name or another tipo gives an empty string, so renaming an
// edit on the form cuts it off from its statement.
QString TFormPVBalcao::SQLBusca(const QString &controle, int tipo) const
{
    if (tipo != 1 && tipo != 2)
        return QString();
    const bool codigo = tipo == 1;
    // The order's codes restricting a statement are its integer fields written as numbers, the
    // term an SQL number, the operation statuses and the CPF condition the program's own
    // fragments: nothing typed becomes SQL text.
    const QString cliente = QString::number(InteiroBalcao(QueryPV, "pvcliparcod"));
    // Taken from the order, not from the session. It limits the operations below to those that
    // have an eol row for this company.
    const QString empresa = QString::number(InteiroBalcao(QueryPV, "pvempparcod"));
    if (controle == QLatin1String("DBEditEmpCod"))
        return codigo ? QStringLiteral("select pardes as Descrição from emp join par on parcod = "
                                       "empparcod where parcod =:0 ")
                      : QStringLiteral("select parcod as Código, pardes as Descrição from emp "
                                       "join par on parcod = empparcod where cast(pardes as "
                                       "varchar(254)) like :0 order by pardes");
    // Both forms ask for parsit='A', so an inactive seller can be neither listed nor typed in.
    if (controle == QLatin1String("DBEditRcaCod"))
        return codigo ? QStringLiteral("select pardes from par join rca on parcod=:0 and "
                                       "parsit='A' and rcaparcod=parcod")
                      : QStringLiteral("select rcaparcod,pardes as Descrição,parcnpjcpf as "
                                       "CNPJCPF from par join rca on cast(pardes as "
                                       "varchar(254)) like :0 and parsit='A' and "
                                       "rcaparcod=parcod order by pardes");
    // Inactive clients are left out here, but blocked ones are not: they can be chosen, and
    // TrataMudancaCliente then refuses them with the reason stored for the block.
    if (controle == QLatin1String("DBEditCliCod"))
        return codigo ? QStringLiteral("select pardes,parfan from par join cli on cliparcod=:0 "
                                       "and parsit='A' and cliparcod=parcod")
                      : QStringLiteral("select cliparcod,pardes as Descrição ,parcnpjcpf as "
                                       "CNPJCPF,parfan as Fantasia ,mundes as "
                                       "Municipio,cliruaent as Logradouro ,clibaient as "
                                       "Bairro,clibloq from par join cli on cliparcod = parcod "
                                       "and parsit='A' left join mun on muncod=parmuncod where "
                                       "cast(pardes as varchar(254)) like :0 order by pardes");
    // Offers only the client's own collection types (clitc) whose term range holds the plan's
    // average term, in the client's order of preference. With a term of 30, a type accepting 0 to
    // 28 is left out and one accepting 15 to 45 is offered.
    if (controle == QLatin1String("DBEditTCCod")) {
        // The term comes from the screen's text, where the decimal mark may be a comma: "30,5"
        // becomes "30.5" before the conversion. Text that is empty or not a number counts as 0,
        // which matches only the types whose range includes 0.
        const QString prazo = FormataValorSQL(StrToFloatDef(
            EditPlpgPzMedio->Text().trimmed().replace(QLatin1Char(','), QLatin1Char('.')), 0));
        return codigo ? QStringLiteral("select tcdes from clitc join tc on clitctccod=:0 and "
                                       "clitccliparcod = %1 and %2 between tcpzmediomin and "
                                       "tcpzmediomax and clitctccod=tccod and (tccom = 'S') "
                                       "order by clitcseq")
                            .arg(cliente, prazo)
                      : QStringLiteral("select clitctccod,tcdes as Descrição from clitc join tc "
                                       "on clitccliparcod= %1 and %2 between tcpzmediomin and "
                                       "tcpzmediomax and clitctccod=tccod and cast(tcdes as "
                                       "varchar(254)) like :0 and (tccom = 'S') order by "
                                       "clitcseq")
                            .arg(cliente, prazo);
    }
    // Two sources joined by a union: the available plans not of type E whose term fits the
    // client's clipz, and the plans linked to the client in cliplpg, whatever their term or
    // availability. With clipz 30, a 28-day plan comes from the first half, while a 60-day one
    // appears only if linked. The union also drops a plan found by both halves. The client number
    // fills both places of %1.
    if (controle == QLatin1String("DBEditPPCod"))
        return codigo ? QStringLiteral("select plpgdes,plpgpzmedio from plpg join cli on "
                                       "cliparcod = %1 and plpgpzmedio <= clipz where "
                                       "plpgdisp='S' and (not plpgtipo in ('E')) and "
                                       "plpgcod=:0 union select plpgdes,plpgpzmedio from plpg "
                                       "join cliplpg on cliplpgplpgcod = plpgcod and "
                                       "cliplpgcliparcod = %1 where plpgcod=:0 ")
                            .arg(cliente)
                      : QStringLiteral("select plpgcod as Codigo,plpgdes as Descricao,plpgpzmedio "
                                       "as Prazo from ( select plpgcod,plpgdes,plpgpzmedio from "
                                       "plpg join cli on cliparcod = %1 and plpgpzmedio <= clipz "
                                       "where plpgdisp='S' and (not plpgtipo in ('E')) union "
                                       "select plpgcod,plpgdes,plpgpzmedio from plpg join "
                                       "cliplpg on cliplpgplpgcod = plpgcod and "
                                       "cliplpgcliparcod = %1 ) as t where plpgdes like :0 "
                                       "order by plpgdes")
                            .arg(cliente);
    if (controle == QLatin1String("DBEditOpnfCod")) {
        QString lista;
        // Fills lista from the status of the operation last loaded, the order's origin, whether it
        // already has items, and the client. The text goes straight after "in" in the statements
        // below, so it has to be a complete parenthesised list.
        MontaListaOpnfStaPV(OperacaoPedido.Status, Origem,
                            QueryPVI->Active() && !QueryPVI->IsEmpty(), lista,
                            InteiroBalcao(QueryPV, "pvcliparcod"));
        // Only the program's CPF condition, whatever the state holds.
        const QString cpf = CondicaoVendeCPF.trimmed().isEmpty()
                                ? QString()
                                : QStringLiteral(" and eol_vende_cpf = 'S' ");
        // The description joined to the operation's status, as in "VENDA - G". The by-name
        // statement uses the same expression in its where clause, so the typed pattern is matched
        // against the status too.
        const QString descricao = QStringLiteral(
            "Cast(opnfdes||' '||'-'||' '||Cast(opnfsta as varchar(2)) as varchar(254))");
        // The values go in through a single arg call, which replaces all the places at once.
        // Chained calls could take a percent sign and digit inside an inserted value for another
        // place.
        return codigo ? QStringLiteral("select %1 as Descrição from opnf join eol on eolopnfcod "
                                       "= opnfcod and eolempparcod = %2 where opnfcod=:0 and "
                                       "opnfsit = 'A' and opnfsta in %3 and opnfnat='S' %4")
                            .arg(descricao, empresa, lista, cpf)
                      : QStringLiteral("select opnfcod as Codigo ,%1 as Descrição from opnf join "
                                       "eol on eolopnfcod = opnfcod and eolempparcod = %2 where "
                                       "%1 like :0 and opnfsit = 'A' and opnfsta in %3 and "
                                       "opnfnat='S' %4 order by Descrição")
                            .arg(descricao, empresa, lista, cpf);
    }
    return QString();
}

// The form in which the lookups ask for their statement. Without a sender, sql keeps what the
// caller had in it; with one, it is overwritten, even by the empty string SQLBusca gives for an
// unknown control.
void TFormPVBalcao::MontaSQLBusca(QObject *sender, int tipo, QString &sql)
{
    if (sender)
        sql = SQLBusca(sender->objectName(), tipo);
}

// ---- The code edits' handlers ----------------------------------------------------------------

void TFormPVBalcao::RecusaCodigo(TDBEdit *edit, TCriadorLookup *lookup, const Exception &e)
{
    // The common way out of a refused code: the field and its descriptions are emptied together,
    // so that no description stays beside a missing code. This and the focus come before the
    // message, so the edit is already clean when the user closes it.
    edit->Field()->Clear();
    for (QWidget *d : lookup->Descricoes())
        DefineTextoControle(d, QString());
    CodigoLookupAtual.clear();
    if (edit->CanFocus())
        edit->SetFocus();
    // An empty text shows no box. AnalisaGrupoCliente counts on this when it refuses with an empty
    // message.
    const QString texto = TextoExcecao(e);
    if (!texto.isEmpty())
        MostraMensagem(texto, MENS_ADVERTENCIA);
}

// Chooses the seller and then loads what depends on it. Unlike the other code handlers, a failure
// here only shows its message; the code is not cleared through RecusaCodigo.
void TFormPVBalcao::bbRCAClick(QObject *sender)
{
    // The same guard opens each code handler: nothing happens while a listing is already open, or
    // when the order is not being edited.
    if (ListagemAberta || !Editando())
        return;
    // EAbort is caught ahead of the general Exception so that a deliberate stop ends silently.
    // With the order reversed, it would be handled as an error.
    try {
        if (EscolheBalcao(LookupVendedor, sender) && InteiroBalcao(QueryPV, "pvrcaparcod") > 0)
            CarregaDadosRCA();
    } catch (const EAbort &) {
    } catch (const Exception &e) {
        MostraMensagem(TextoExcecao(e), MENS_ADVERTENCIA);
    }
}

void TFormPVBalcao::bbCliClick(QObject *sender)
{
    if (ListagemAberta || !Editando())
        return;
    // The seller comes before the client. This is checked before the lookup runs, so neither the
    // listing nor the code search starts without one, and the focus goes back to the seller's
    // edit.
    if (InteiroBalcao(QueryPV, "pvrcaparcod") <= 0) {
        MostraMensagem(QStringLiteral("Informe o R.C.A.."), MENS_ADVERTENCIA);
        if (DBEditRcaCod->CanFocus())
            DBEditRcaCod->SetFocus();
        return;
    }
    // TrataMudancaCliente refuses a client by throwing. Each refusal therefore ends in
    // RecusaCodigo, which empties the client's code and descriptions and then shows the reason.
    try {
        if (EscolheBalcao(LookupCliente, sender) && InteiroBalcao(QueryPV, "pvcliparcod") > 0)
            TrataMudancaCliente();
    } catch (const EAbort &) {
    } catch (const Exception &e) {
        RecusaCodigo(DBEditCliCod, LookupCliente, e);
    }
}

void TFormPVBalcao::bbPPClick(QObject *sender)
{
    if (ListagemAberta || !Editando())
        return;
    try {
        // Both plan statements are restricted by the client, through its clipz and its linked
        // plans, so without a client there is nothing to search. Throwing instead of returning
        // sends the case through RecusaCodigo, which also clears the plan typed.
        if (InteiroBalcao(QueryPV, "pvcliparcod") <= 0)
            throw TExcecaoDataSet(QStringLiteral("Informe o Cliente"), false,
                                  &QueryPV->FieldByName(QStringLiteral("pvplpgcod")));
        if (EscolheBalcao(LookupPlano, sender) && InteiroBalcao(QueryPV, "pvplpgcod") > 0) {
            // The collection types on offer depend on the plan's term, so the one chosen for the
            // former plan may no longer fit. It is cleared each time a plan is picked and has to
            // be chosen again.
            QueryPV->FieldByName(QStringLiteral("pvtccod")).Clear();
            EditTcDes->Clear();
        }
    } catch (const EAbort &) {
    } catch (const Exception &e) {
        RecusaCodigo(DBEditPPCod, LookupPlano, e);
    }
}

void TFormPVBalcao::bbTCClick(QObject *sender)
{
    if (ListagemAberta || !Editando())
        return;
    try {
        TField &tc = QueryPV->FieldByName(QStringLiteral("pvtccod"));
        // Client and plan are both needed first: the statement filters by the client's own types
        // and by the plan's average term.
        if (InteiroBalcao(QueryPV, "pvcliparcod") <= 0)
            throw TExcecaoDataSet(QStringLiteral("Informe o Cliente"), false, &tc);
        if (InteiroBalcao(QueryPV, "pvplpgcod") <= 0)
            throw TExcecaoDataSet(QStringLiteral("Informe o Plano de Pagamento"), false, &tc);
        if (!EscolheBalcao(LookupTipoCobranca, sender) || tc.AsInteger() <= 0)
            return;
        // The code is passed on as just chosen, and the steps after it may take it away.
        // ValidaComissaoTipoCobranca clears it and aborts, which skips the arrears check;
        // VerificaAtrasoCliente runs last because it reads the type from the order.
        AvisaValorMinimoBoleto(tc.AsInteger(), InteiroBalcao(QueryPV, "pvcliparcod"),
                               InteiroBalcao(QueryPV, "pvplpgcod"));
        ValidaComissaoTipoCobranca();
        VerificaAtrasoCliente();
    } catch (const EAbort &) {
    } catch (const Exception &e) {
        RecusaCodigo(DBEditTCCod, LookupTipoCobranca, e);
    }
}

void TFormPVBalcao::bbOPNFClick(QObject *sender)
{
    if (ListagemAberta || !Editando())
        return;
    // Without a client the operation cannot be settled, since the list of allowed statuses and the
    // CPF condition both depend on who buys. An operation already in the field is removed as well,
    // and the focus moves to the client.
    if (InteiroBalcao(QueryPV, "pvcliparcod") <= 0) {
        QueryPV->FieldByName(QStringLiteral("pvopnfcod")).Clear();
        EditOpnfDes->Clear();
        MostraMensagem(QStringLiteral("Informe o cliente."), MENS_ADVERTENCIA);
        if (DBEditCliCod->CanFocus())
            DBEditCliCod->SetFocus();
        return;
    }
    try {
        if (!EscolheBalcao(LookupOperacao, sender) || InteiroBalcao(QueryPV, "pvopnfcod") <= 0)
            return;
        // Loads the chosen operation into OperacaoPedido, so the status tested below is the new
        // one. SQLBusca reads the same state when it builds the next operation search.
        CarregaOpnf(InteiroBalcao(QueryPV, "pvopnfcod"), OperacaoPedido);
        const bool gerencial = OperacaoPedido.Status == QLatin1String("G");
        // The index belongs to operations of status G. For the others the edit is hidden and the
        // value set to 0, so that an index typed earlier does not remain on the order unseen.
        DBEditIndice->SetVisible(gerencial);
        if (!gerencial)
            QueryPV->FieldByName(QStringLiteral("pvindice")).SetAsFloat(0);
    } catch (const EAbort &) {
    } catch (const Exception &e) {
        RecusaCodigo(DBEditOpnfCod, LookupOperacao, e);
    }
}

// ---- The choices -----------------------------------------------------------------------------

void TFormPVBalcao::CarregaDadosRCA()
{
    const int vendedor = InteiroBalcao(QueryPV, "pvrcaparcod");
    if (vendedor <= 0)
        return;
    RCAUsaDebitoCredito =
        RetornaValorSQL(QStringLiteral("select rcausadebcred from rca where rcaparcod=:0"),
                        vendedor)
            .AsString() == QLatin1String("S");
    // Reset before the test so that a seller who does not use debit and credit does not keep the
    // balance of the one chosen before.
    SaldoFlexivelRCA = 0;
    if (RCAUsaDebitoCredito) {
        // A missing start date only brings up a notice. The balance is still calculated afterwards
        // and the seller stays chosen.
        if (RetornaValorSQL(QStringLiteral("select cast(case when rca_d_debcred is null then "
                                           "'N' else 'S' end as varchar(1)) from rca where "
                                           "rcaparcod = :0"),
                            vendedor)
                .AsString() == QLatin1String("N"))
            MostraMensagem(QStringLiteral("Este RCA está configurado para usar Débito e Crédito, "
                                          "mas a Data de Débito e Crédito não foi definida."),
                           MENS_INFORMACAO);
        // The seller's balance: company, seller, seller, bound in that order.
        SaldoFlexivelRCA =
            RetornaValorSQL(QStringLiteral("select dc_saldo from f_calc_debcred(:0,:1,null,null,"
                                           "null) where dc_rca_cod = :2"),
                            VarArrayOf({InteiroBalcao(QueryPV, "pvempparcod"), vendedor, vendedor}))
                .AsFloat();
    }
    TabSheet3->SetTabVisible(RCAUsaDebitoCredito);
    MontaRestricaoProdutoRCA();
}

// Prepares the join that limits products to the seller's own list. If seller 12 has rows in
// rcapro, it ends in "rcaprorcaparcod = 12"; a seller with none gets an empty string, meaning no
// restriction rather than no products. The statement that takes it in must have procod in reach.
void TFormPVBalcao::MontaRestricaoProdutoRCA()
{
    const int vendedor = InteiroBalcao(QueryPV, "pvrcaparcod");
    RestricaoProdutoRCA =
        ExisteRegistroSQL(QStringLiteral("select rcaprorcaparcod from rcapro where "
                                         "rcaprorcaparcod =:0"),
                          vendedor)
            ? QStringLiteral("join rcapro on rcaproprocod = procod and rcaprorcaparcod = ") +
                  QString::number(vendedor)
            : QString();
}

// Applies a newly chosen client to the order. The steps are numbered because later ones use
// earlier results, and a refusal is an exception that stops the rest. The caller must have run the
// lookup already, as the summary copies the name from EditCliDes.
void TFormPVBalcao::TrataMudancaCliente()
{
    const int cliente = InteiroBalcao(QueryPV, "pvcliparcod");
    if (cliente <= 0)
        return;
    const int empresa = InteiroBalcao(QueryPV, "pvempparcod");
    TField *campoCliente = &QueryPV->FieldByName(QStringLiteral("pvcliparcod"));
    // The place, the first collection type and the plan come by left join, so a client lacking any
    // of them still returns a row. With inner joins the result would be empty, and the method
    // would return before the block check.
    auto cli = AbreConsultaSQL(
        QStringLiteral(
            "Select clibloq,parcnpjcpf,parfan,tccod,tcdes,clibloqauto, "
            "cli_plano_pagamento,plpgdes,clinegociacao,cliloccod, cliracod,locpraccod,tctdoc,"
            "clicalcdebcred ,plpgpzmedio ,clibloqobs,cliopnfcod from par join cli on cliparcod = "
            ":0 and cliparcod=parcod left join loc on loccod = cliloccod left join clitc on "
            "clitcseq=1 and clitccliparcod=cliparcod left join tc on clitctccod=tccod left join "
            "plpg on cli_plano_pagamento = plpgcod"),
        cliente);
    if (cli->IsEmpty())
        return;
    auto coluna = [&cli](const char *nome) -> TField & {
        return cli->FieldByName(QString::fromLatin1(nome));
    };
    // 1 and 2: the client's place and plan.
    LocalidadeCliente = coluna("cliloccod").AsString();
    PracaCliente = coluna("locpraccod").AsString();
    ClienteCalculaDebitoCredito = coluna("clicalcdebcred").AsString() == QLatin1String("S");
    // Only a client with a plan of its own replaces the order's plan. The term is written to the
    // screen along with it, because the collection type search reads it from there.
    if (coluna("cli_plano_pagamento").AsInteger() > 0) {
        QueryPV->FieldByName(QStringLiteral("pvplpgcod"))
            .SetAsInteger(coluna("cli_plano_pagamento").AsInteger());
        EditPlpgDes->SetText(coluna("plpgdes").AsString());
        EditPlpgPzMedio->SetText(coluna("plpgpzmedio").AsString());
    }
    // 3. Blocked.
    if (coluna("clibloq").AsString() == QLatin1String("S"))
        throw TExcecaoDataSet(QStringLiteral("Cliente Bloqueado.\r\n") +
                                  coluna("clibloqobs").AsString(),
                              false, campoCliente);
    // 4 and 5. Arrears with the automatic block; the client's group.
    VerificaAtrasoCliente();
    if (BloqueiaGrupoCliente)
        AnalisaGrupoCliente();
    // 6. The collection type from the plan unless the client's first one is a boleto.
    if (coluna("tctdoc").AsString() != QLatin1String("BO"))
        DefineCobrancaPadrao();
    // 7. The price book and its state.
    LivroPrecoCliente = RetornaValorSQL(QStringLiteral("select f_livro_do_cliente(:0,:1)"),
                                        VarArrayOf({cliente, empresa}))
                            .AsInteger();
    // A book number below 1 counts as no book, and the client is refused: the name shown next and
    // the state check both need a real one.
    if (LivroPrecoCliente < 1)
        throw TExcecaoDataSet(QStringLiteral("Cliente sem livro de preço vinculado."), false,
                              campoCliente);
    Editlpdes->SetText(
        RetornaValorSQL(QStringLiteral("select lpdes from lp where lpcod =:0"), LivroPrecoCliente)
            .AsString());
    VerificaUFLivroPreco(LivroPrecoCliente, cliente);
    // 8. Document, limits, trade name.
    EditCliCNPJCPF->SetText(FormataCPFCNPJ(coluna("parcnpjcpf").AsString()));
    EditCliLimite->SetText(FormataValor(LimiteCreditoCliente(cliente)));
    EditCliLimiteDisp->SetText(FormataValor(CalculaLimiteCreditoDisponivel(cliente, 0)));
    EditCliFan->SetText(coluna("parfan").AsString());
    // 9. The client's operation.
    if (coluna("cliopnfcod").AsInteger() > 0) {
        QueryPV->FieldByName(QStringLiteral("pvopnfcod"))
            .SetAsInteger(coluna("cliopnfcod").AsInteger());
        EditOpnfDes->SetText(RetornaValorSQL(QStringLiteral("select opnfdes from opnf where "
                                                            "opnfcod = :0"),
                                             coluna("cliopnfcod").AsInteger())
                                 .AsString());
        CarregaOpnf(coluna("cliopnfcod").AsInteger(), OperacaoPedido);
    }
    // 10. A person buys only through the operations sold to persons.
    QString digitos = coluna("parcnpjcpf").AsString();
    digitos.remove(QRegularExpression(QStringLiteral("[^0-9]")));
    CondicaoVendeCPF =
        digitos.size() < 12 ? QStringLiteral(" and eol_vende_cpf = 'S' ") : QString();
    // 11. The summary and the client's pages (not for the walk-in default client).
    EditFixoCliCod->SetText(QString::number(cliente));
    EditFixoCliDes->SetText(EditCliDes->Text());
    EditFixoFantasia->SetText(EditCliFan->Text());
    MostraPaginasCliente();
}

// Shows the client's two pages only when there is a client and it is not the company's default one
// from conf_cli_pvvarejo. It runs after a client change and after an accepted status change.
void TFormPVBalcao::MostraPaginasCliente()
{
    const int cliente = InteiroBalcao(QueryPV, "pvcliparcod");
    const int padrao = RetornaValorSQL(QStringLiteral("select conf_cli_pvvarejo from conf where "
                                                      "confempparcod = :0"),
                                       InteiroBalcao(QueryPV, "pvempparcod"))
                           .AsInteger();
    const bool proprias = cliente > 0 && cliente != padrao;
    TabSheet4->SetTabVisible(proprias);
    TabSheet5->SetTabVisible(proprias);
}

// Checks the client's arrears unless the order is already at status AP or its collection type is
// one of the four free kinds. It has three outcomes: accepted, refused by an exception carrying
// the reason, or refused without a text, in which case only the collection type is cleared and the
// client stays.
void TFormPVBalcao::VerificaAtrasoCliente()
{
    const int cliente = InteiroBalcao(QueryPV, "pvcliparcod");
    if (cliente <= 0 ||
        QueryPV->FieldByName(QStringLiteral("pvsta")).AsString() == QLatin1String("AP"))
        return;
    // Card and cash sales never wait for the client's arrears.
    const QString tipo = RetornaValorSQL(QStringLiteral("select tctipo from tc where tccod = :0"),
                                         InteiroBalcao(QueryPV, "pvtccod"))
                             .AsString();
    for (const char *livre : {"CARTAO_CREDITO", "CARTAO_DEBITO", "DINHEIRO", "OUTRO"})
        if (tipo == QLatin1String(livre))
            return;
    QString recusa;
    if (VerificaClientePedido(cliente, InteiroBalcao(QueryPV, "pvempparcod"), true, recusa))
        return;
    if (!recusa.isEmpty())
        throw TExcecaoDataSet(recusa, false, &QueryPV->FieldByName(QStringLiteral("pvcliparcod")));
    // The note and the client's analysis were shown: the collection type goes.
    QueryPV->FieldByName(QStringLiteral("pvtccod")).Clear();
    EditTcDes->Clear();
}

void TFormPVBalcao::AnalisaGrupoCliente()
{
    // The exception has no text on purpose of the flow: RecusaCodigo still clears the client but
    // shows no message box for it.
    if (!TFormInfoGrupoCliente::VendaPermitida(InteiroBalcao(QueryPV, "pvcliparcod")))
        throw TExcecaoDataSet(QString(), false,
                              &QueryPV->FieldByName(QStringLiteral("pvcliparcod")));
}

// Sets the first collection type, in the client's order, whose term range holds the term of the
// client's own plan. For a 30-day plan, with a first type covering 0 to 0 and a second covering 1
// to 45, the second is taken. The joins are inner, so a client with no plan or no fitting type
// gives no row and is refused.
void TFormPVBalcao::DefineCobrancaPadrao()
{
    auto tc = AbreConsultaSQL(
        QStringLiteral("select tccod,tcdes from cli join plpg on cli_plano_pagamento = plpgcod "
                       "join clitc on clitccliparcod = cliparcod join tc on clitctccod=tccod and "
                       "plpgpzmedio between tcpzmediomin and tcpzmediomax where cliparcod = :0 "
                       "order by clitcseq limit 1"),
        InteiroBalcao(QueryPV, "pvcliparcod"));
    const int tccod = tc->IsEmpty() ? 0 : tc->FieldByName(QStringLiteral("tccod")).AsInteger();
    if (tccod <= 0)
        throw TExcecaoDataSet(QStringLiteral("Esse cliente não possui Cobrança configurada"), false,
                              &QueryPV->FieldByName(QStringLiteral("pvcliparcod")));
    QueryPV->FieldByName(QStringLiteral("pvtccod")).SetAsInteger(tccod);
    EditTcDes->SetText(tc->FieldByName(QStringLiteral("tcdes")).AsString());
}

void TFormPVBalcao::VerificaUFLivroPreco(int livro, int cliente)
{
    if (livro <= 0 || cliente <= 0)
        return;
    // An empty answer means the book is accepted for the client. Otherwise the text becomes the
    // exception's message, which at a client change clears the client's code.
    const QString recusa = RecusaUFLivro(cliente, livro);
    if (!recusa.isEmpty())
        throw Exception(recusa);
}

double TFormPVBalcao::LimiteCreditoCliente(int cliente)
{
    return RetornaValorSQL(QStringLiteral("Select clilim from cli where cliparcod=:0"), cliente)
        .AsFloat();
}

// Lets the collection type through only if a commission is set up for the seller with it.
// Otherwise the type is cleared and EAbort ends bbTCClick without a second message, since the
// reason has already been shown.
void TFormPVBalcao::ValidaComissaoTipoCobranca()
{
    if (RcaTemComissaoTipoCobranca(InteiroBalcao(QueryPV, "pvrcaparcod"),
                                   InteiroBalcao(QueryPV, "pvtccod")))
        return;
    MostraMensagem(QStringLiteral("Este tipo de cobrança não pode ser vendido enquanto não se "
                                  "configurar a comissão para a categoria deste R.C.A. e deste "
                                  "tipo de cobrança!"),
                   MENS_INFORMACAO);
    QueryPV->FieldByName(QStringLiteral("pvtccod")).Clear();
    EditTcDes->Clear();
    throw EAbort();
}

void TFormPVBalcao::DBRadioGroupStaClick(QObject *)
{
    if (DBRadioGroupSta->ReadOnly() || !Editando())
        return;
    // Only the first two choices, 0 and 1, can be made by hand. For a later one the group goes
    // back to the position of SituacaoInicial in its list of values.
    if (DBRadioGroupSta->ItemIndex() > 1) {
        MostraMensagem(
            QStringLiteral("Só é possivel alterar a situação do pedido em Aprovado e/ou Pendente"),
            MENS_ADVERTENCIA);
        DBRadioGroupSta->SetItemIndex(DBRadioGroupSta->Values().IndexOf(SituacaoInicial));
        return;
    }
    const int cliente = InteiroBalcao(QueryPV, "pvcliparcod");
    if (cliente <= 0)
        return;
    QString recusa;
    const bool aprovado = DBRadioGroupSta->ItemIndex() == 1;
    // The client is checked for either choice, and the flag says whether approval is being asked
    // for. A refusal restores the initial status even when it brings no text to show.
    if (!VerificaClientePedido(cliente, InteiroBalcao(QueryPV, "pvempparcod"), aprovado, recusa)) {
        if (!recusa.isEmpty())
            MostraMensagem(recusa, MENS_INFORMACAO);
        DBRadioGroupSta->SetItemIndex(DBRadioGroupSta->Values().IndexOf(SituacaoInicial));
        return;
    }
    MostraPaginasCliente();
}

// The header check, which reports by exception. The required codes come first because the later
// queries use the client and the operation; then the delivery data, then the state rule for NFCe.
void TFormPVBalcao::ValidaCabecalho()
{
    // The refusal names the field at fault as well as the message, so the exception can carry the
    // field the user has to correct.
    if (auto recusa = RecusaCamposCabecalhoPV(
            InteiroBalcao(QueryPV, "pvrcaparcod"), InteiroBalcao(QueryPV, "pvcliparcod"),
            InteiroBalcao(QueryPV, "pvopnfcod"), InteiroBalcao(QueryPV, "pvplpgcod"),
            InteiroBalcao(QueryPV, "pvtccod"), QStringLiteral("Vendedor")))
        throw TExcecaoDataSet(recusa->Mensagem, true, &QueryPV->FieldByName(recusa->Campo));
    const int cliente = InteiroBalcao(QueryPV, "pvcliparcod");
    const int operacao = InteiroBalcao(QueryPV, "pvopnfcod");
    // Street, district and document are examined only for an operation that issues an NFe; other
    // sales can go ahead without them.
    if (OperacaoEmiteNFe(operacao)) {
        auto cli = AbreConsultaSQL(QStringLiteral("select cliparcod,cliruaent,clibaient,"
                                                  "parcnpjcpf from cli join par on parcod = "
                                                  "cliparcod where cliparcod = :0"),
                                   cliente);
        if (auto recusa =
                RecusaEntregaNFePV(cli->FieldByName(QStringLiteral("cliruaent")).AsString(),
                                   cli->FieldByName(QStringLiteral("clibaient")).AsString(),
                                   cli->FieldByName(QStringLiteral("parcnpjcpf")).AsString()))
            throw TExcecaoDataSet(recusa->Mensagem, true, &QueryPV->FieldByName(recusa->Campo));
    }
    const QString modelo =
        RetornaValorSQL(QStringLiteral("select laymodelo from eol join lay on eollaycod = laycod "
                                       "where eolopnfcod = :0 and eolempparcod = :1"),
                        VarArrayOf({operacao, Sessao.CodigoEmpresa}))
            .AsString()
            .trimmed();
    // Layout model 65 is the NFCe, for which company and client must be in the same state. The
    // same statement runs twice, once for each code, as both are rows of par: a company in SP with
    // a client in RJ is refused.
    if (modelo == QLatin1String("65")) {
        const QString sql = QStringLiteral(
            "select munufsigla from par join mun on parmuncod = muncod where parcod = :0");
        if (RetornaValorSQL(sql, Sessao.CodigoEmpresa).AsString() !=
            RetornaValorSQL(sql, cliente).AsString())
            throw Exception(
                QStringLiteral("UF do cliente diferente da UF da empresa para emissão de NFCe."));
    }
}
