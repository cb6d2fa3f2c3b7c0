/*
 * Turns each code chosen in the sales order's header into a consistent order: a lookup puts the
 * code and its descriptions on screen, then the matching Selecionar method applies what depends on
 * it. The client comes first, because choosing one brings the plan, collection type, price book
 * and possibly the operation with it, and the address, collection type, plan and operation
 * handlers refuse to run without one. The order's dataset holds the codes, while form members such
 * as LivroPreco, OperacaoAtual and SaldoFlexivel hold what was derived from them and must be
 * refreshed with them. A change of plan or client also reprices existing items. Leaving the header
 * by Enter goes through ValidarCabecalho before the items page is shown.
 */
#include "sales/FormPV.h"

#include "core/controls/CompCtrl.h"
#include "core/data/ConsultaSQL.h"
#include "core/forms/FormMens.h"
#include "core/forms/PrivilegiosTela.h"
#include "core/listings/CriadorLookup.h"
#include "core/listings/EstadoLookup.h"
#include "core/text/Texto.h"
#include "core/text/Valores.h"
#include "core/validation/Documentos.h"
#include "core/validation/Excecoes.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Variant.h"
#include "platform/ui/Button.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Memo.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/Panel.h"
#include "registrations/FormCli.h"
#include "sales/CreditoPrazo.h"
#include "sales/FormInfoGrupoCliente.h"
#include "sales/OperacaoNFe.h"
#include "sales/ParecerDesconto.h"
#include "sales/Protegido.h"
#include "sales/RegrasCabecalhoPV.h"
#include "sales/RotinasPedido.h"
#include "sales/SQLLookupPV.h"
#include "sales/ValorMinimoBoleto.h"
#include "shell/RegistroTelas.h"

#include <QApplication>

#include <initializer_list>

// The header's lookups and the rules of each choice: client, seller, payment plan, collection
// type, operation and delivery address; the consumer edits and the "+" of the client.

namespace {

// A closed dataset reads as code 0, so callers can test "no code" with one comparison and need not
// check whether the order is open.
int Inteiro(const TDataSet *d, const char *campo)
{
    return d->Active() ? d->FieldByName(QString::fromLatin1(campo)).AsInteger() : 0;
}

// A refusal of a field's choice: the field is cleared, its edit focused and the message shown
// as a warning.
void RecusaCampo(TField &campo, TDBEdit *edit, const QList<QWidget *> &descricoes,
                 const QString &mensagem)
{
    // The edit that gets the focus need not belong to the cleared field: the handlers pass the
    // edit of the code that is missing. A collection type typed without a client is cleared and
    // the cursor lands on the client code.
    campo.Clear();
    for (QWidget *d : descricoes)
        DefineTextoControle(d, QString());
    // The focus is moved only to an edit that can take it, and before the message, so the user
    // returns to the right place once the message is closed.
    if (edit && edit->Visible() && edit->Enabled())
        edit->SetFocus();
    MostraMensagem(mensagem, MENS_ADVERTENCIA);
}

// The statement context of the order on screen.
TContextoLookupPV Contexto(const TFormPV &tela)
{
    // Built afresh for each statement, so a lookup is limited by the order as it stands at that
    // moment and not as it was when the lookups were wired.
    TContextoLookupPV c;
    const TDataSet *pv = tela.QueryPV;
    c.Empresa = Inteiro(pv, "pvempparcod");
    c.Cliente = Inteiro(pv, "pvcliparcod");
    c.Vendedor = Inteiro(pv, "pvrcaparcod");
    // The average term comes from the plan's description edit, not from the dataset. Code that
    // changes the plan must refresh that edit too, or the lookups go on using the previous plan's
    // term.
    c.PrazoMedio = ExtraiValor(tela.EditPlpgPzMedio->Text());
    const bool temItens = tela.QueryPVI->Active() && !tela.QueryPVI->IsEmpty();
    // Needs c.Cliente already read above, and depends on the loaded operation's status, the
    // order's origin and whether it has items.
    MontaListaOpnfStaPV(tela.OperacaoAtual.Status, tela.Origem, temItens, c.StatusOperacao,
                        c.Cliente);
    c.FiltroOperacaoCPF = tela.FiltroOperacaoCPF;
    return c;
}

} // namespace

void TFormPV::LigaLookupsCabecalho()
{
    // One callback serves all the lookups; MontarSQLLookup tells them apart by the sender.
    auto sql = [this](QObject *s, int t, QString &q) { MontarSQLLookup(s, t, q); };
    // The buttons' handlers come first: leaving a code edit with a code then runs them with the
    // edit as sender.
    bbRCA->OnClick = {this, &TFormPV::bbRCAClick};
    bbCli->OnClick = {this, &TFormPV::bbCliClick};
    bbCliEnd->OnClick = {this, &TFormPV::bbCliEndClick};
    bbTC->OnClick = {this, &TFormPV::bbTCClick};
    bbPP->OnClick = {this, &TFormPV::bbPPClick};
    bbOPNF->OnClick = {this, &TFormPV::bbOPNFClick};
    bbCadCli->OnClick = {this, &TFormPV::bbCadCliClick};
    LookupEmpresa = TCriadorLookup::Create(DBEditEmpCod, {EditEmpDes}, bbEmp, sql);
    LookupVendedor = TCriadorLookup::Create(DBEditRcaCod, {EditRcaDes}, bbRCA, sql);
    LookupCliente = TCriadorLookup::Create(DBEditCliCod, {EditCliDes, EditCliFan}, bbCli, sql);
    // A client whose clibloq is 'S' is highlighted in red; the refusal itself is made later, in
    // SelecionarCliente.
    LookupCliente->DefinirDestaque(QStringLiteral("clibloq"), QStringLiteral("S"), clRed);
    LookupEndereco = TCriadorLookup::Create(DBEditCliEndCod,
                                            {EditEndRua, EditEndBairro, EditEndInstituicao,
                                             EditEndLocCod, EditEndLocalidade, EditEndMunCod,
                                             EditEndMunicipio, EditEndUF, EditEndCEP, EditEndFone},
                                            bbCliEnd, sql);
    LookupTipoCobranca = TCriadorLookup::Create(DBEditTCCod, {EditTcDes}, bbTC, sql);
    // The average term is one of the plan's descriptions, so running this lookup refreshes it.
    // SelecionarPlano and Contexto read it from there.
    LookupPlano = TCriadorLookup::Create(DBEditPPCod, {EditPlpgDes, EditPlpgPzMedio}, bbPP, sql);
    LookupOperacao = TCriadorLookup::Create(DBEditOpnfCod, {EditOpnfDes}, bbOPNF, sql);
    LookupNotaReferencia = TCriadorLookup::Create(DBEditNfRefCod, {EditNfRefDes}, bbNfRefCod, sql);

    // The client order number and the final consumer's edits: Enter validates the header and
    // goes to the items; with origin "TL" they take the focus colours.
    for (TDBEdit *e : {DBEditPedCli, DBEditNomeConsumidor, DBEditCNPJCPFConsumidor}) {
        e->OnKeyPress = {this, &TFormPV::ConsumidorKeyPress};
        // The origin is tested when the event fires and not while wiring, so it may be set after
        // this method has run.
        e->OnEnter = {this, [this](QObject *s) {
                          if (Origem == QLatin1String("TL"))
                              DestacaControle(s);
                      }};
        e->OnExit = {this, [this](QObject *s) {
                         if (Origem == QLatin1String("TL"))
                             RestauraCorControle(s);
                     }};
    }
}

void TFormPV::MontarSQLLookup(QObject *sender, int tipo, QString &sql)
{
    // Keyed by the edits' object names, so renaming a control without changing its entry leaves
    // its lookup with no statement. It also covers code edits outside the header: product history,
    // instalment collection type and proposal.
    static const QList<std::pair<QString, TLookupPV>> porNome = {
        {QStringLiteral("DBEditEmpCod"), TLookupPV::Empresa},
        {QStringLiteral("DBEditRcaCod"), TLookupPV::Vendedor},
        {QStringLiteral("DBEditCliCod"), TLookupPV::Cliente},
        {QStringLiteral("DBEditCliEndCod"), TLookupPV::EnderecoEntrega},
        {QStringLiteral("DBEditTCCod"), TLookupPV::TipoCobranca},
        {QStringLiteral("DBEditPPCod"), TLookupPV::Plano},
        {QStringLiteral("DBEditOpnfCod"), TLookupPV::Operacao},
        {QStringLiteral("DBEditNfRefCod"), TLookupPV::NotaReferencia},
        {QStringLiteral("EditHistProCod"), TLookupPV::ProdutoHistorico},
        {QStringLiteral("EditCobCod"), TLookupPV::CobrancaParcela},
        {QStringLiteral("EditPropCod"), TLookupPV::Proposta}};
    if (!sender)
        return;
    // The negotiated instalments' grid looks its collection-type column up.
    if (qobject_cast<TDBGrid *>(sender)) {
        // Tested before the names, so a grid gets this statement whatever it is called.
        sql = SQLLookupPV(TLookupPV::CobrancaParcela, tipo, Contexto(*this));
        return;
    }
    // A sender that matches no entry leaves `sql` as the caller passed it.
    for (const auto &[nome, lookup] : porNome)
        if (sender->objectName() == nome) {
            sql = SQLLookupPV(lookup, tipo, Contexto(*this));
            return;
        }
}

// ---- The code edits' handlers ----------------------------------------------------------------

namespace {

// The lookup of a code edit from its handler: the listing from the button, the code's search
// from the edit. True when a code was chosen or found.
bool Escolhe(TCriadorLookup *lookup, QObject *sender)
{
    // Any sender other than the lookup's own button counts as the code edit. That is why
    // ValidaPadroesNovoPedido can call the click handlers with an edit and get a search by code
    // instead of a listing.
    return lookup->Executar(sender == lookup->Botao() ? sender : lookup->EditCodigo());
}

} // namespace

void TFormPV::bbRCAClick(QObject *sender)
{
    if (ListagemAberta || !Editando())
        return;
    Protegido([&] {
        // The seller's data is reloaded only when a choice was made and left a code in the order;
        // a cancelled listing keeps the data already loaded.
        if (Escolhe(LookupVendedor, sender) && Inteiro(QueryPV, "pvrcaparcod") > 0)
            SelecionarVendedor();
    });
}

void TFormPV::bbCliClick(QObject *sender)
{
    if (ListagemAberta || !Editando())
        return;
    // Selection and repricing are separate steps. A client refused by SelecionarCliente loses his
    // plan in RecusaCliente, so the test below then finds 0 and nothing is repriced. When no new
    // client was chosen, an order that still has its plan is repriced all the same.
    Protegido([&] {
        if (Escolhe(LookupCliente, sender) && Inteiro(QueryPV, "pvcliparcod") > 0)
            SelecionarCliente();
        // Every exit of the client code reprices an order that has a plan.
        if (Inteiro(QueryPV, "pvplpgcod") > 0)
            RecalcularAposTrocaPlano();
    });
}

void TFormPV::bbCliEndClick(QObject *sender)
{
    if (ListagemAberta || !Editando())
        return;
    // Addresses belong to a client, so without one the typed address code is dropped and the
    // cursor goes to the client code.
    if (Inteiro(QueryPV, "pvcliparcod") <= 0) {
        RecusaCampo(QueryPV->FieldByName(QStringLiteral("pvcliendcod")), DBEditCliCod,
                    LookupEndereco->Descricoes(), QStringLiteral("Selecione o Cliente"));
        return;
    }
    Protegido([&] { Escolhe(LookupEndereco, sender); });
}

void TFormPV::bbTCClick(QObject *sender)
{
    if (ListagemAberta || !Editando())
        return;
    TField &tc = QueryPV->FieldByName(QStringLiteral("pvtccod"));
    // The two refusals follow the order in which the header must be filled: client, then plan,
    // then collection type. With client 10 and no plan, the first test passes and the second sends
    // the user to the plan.
    if (Inteiro(QueryPV, "pvcliparcod") <= 0) {
        RecusaCampo(tc, DBEditCliCod, {EditTcDes}, QStringLiteral("Informe o Cliente"));
        return;
    }
    if (Inteiro(QueryPV, "pvplpgcod") <= 0) {
        RecusaCampo(tc, DBEditPPCod, {EditTcDes}, QStringLiteral("Informe o Plano de Pagamento"));
        return;
    }
    Protegido([&] {
        if (Escolhe(LookupTipoCobranca, sender) && tc.AsInteger() > 0)
            SelecionarTipoCobranca();
    });
}

void TFormPV::bbPPClick(QObject *sender)
{
    // AlteraPlano closes the plan to both the button and the typed code. The method returns before
    // any refusal, so the order's plan stays untouched.
    if (ListagemAberta || !Editando() || !AlteraPlano)
        return;
    if (Inteiro(QueryPV, "pvcliparcod") <= 0) {
        RecusaCampo(QueryPV->FieldByName(QStringLiteral("pvplpgcod")), DBEditCliCod,
                    LookupPlano->Descricoes(), QStringLiteral("Informe o Cliente"));
        return;
    }
    Protegido([&] {
        if (Escolhe(LookupPlano, sender) && Inteiro(QueryPV, "pvplpgcod") > 0)
            SelecionarPlano();
    });
}

void TFormPV::bbOPNFClick(QObject *sender)
{
    if (ListagemAberta || !Editando())
        return;
    if (Inteiro(QueryPV, "pvcliparcod") <= 0) {
        RecusaCampo(QueryPV->FieldByName(QStringLiteral("pvopnfcod")), DBEditCliCod, {EditOpnfDes},
                    QStringLiteral("Informe o Cliente"));
        return;
    }
    Protegido([&] {
        // Goes on to load the operation's data into OperacaoAtual, which later lookups depend on
        // through Contexto.
        if (Escolhe(LookupOperacao, sender) && Inteiro(QueryPV, "pvopnfcod") > 0)
            SelecionarOperacao();
    });
}

// ---- The choices -----------------------------------------------------------------------------

void TFormPV::SelecionarCliente()
{
    // The steps run in a fixed order because later ones use what earlier ones put in the order or
    // on screen. From step 3 on, each failed check calls RecusaCliente and returns, so the
    // remaining steps never run for a refused client.
    const int cliente = Inteiro(QueryPV, "pvcliparcod");
    if (cliente <= 0)
        return;
    const int empresa = Inteiro(QueryPV, "pvempparcod");

    // 1. The delivery address starts empty; its box only for a client that has one.
    QueryPV->FieldByName(QStringLiteral("pvcliendcod")).Clear();
    for (QWidget *d : LookupEndereco->Descricoes())
        DefineTextoControle(d, QString());
    // Only addresses of type 'E' count: a client with addresses of other types alone keeps the box
    // hidden.
    PanelEndereco->SetVisible(
        ExisteRegistroSQL(QStringLiteral("select cliendcod from cliend where cliendtipo = 'E' and "
                                         "cliendcliparcod = :0"),
                          cliente));

    // 2. The client's register and default plan.
    auto cli = AbreConsultaSQL(
        QStringLiteral(
            "Select clibloq, parcnpjcpf, parfan, tccod, tcdes, clibloqauto, cli_plano_pagamento, "
            "plpgdes, clinegociacao, cliloccod, cliracod, locpraccod, locdes, clibaient, "
            "clicalcdebcred, plpgpzmedio, clibloqobs, cliobsnf, cliopnfcod, clilim from par "
            "join cli on cliparcod = :0 and cliparcod=parcod left join loc on loccod = "
            "cliloccod left join plpg on cli_plano_pagamento = plpgcod left join clitc on "
            "clitcseq = 1 and clitccliparcod = cliparcod left join tc on clitctccod=tccod and "
            "case when plpgpzmedio > 0 then tctdoc not in ('DH','CH') else tctdoc in ('DH','CH') "
            "end"),
        cliente);
    // Nothing has been taken from the register at this point, so the method stops with only the
    // delivery address reset.
    if (cli->IsEmpty())
        return;
    // Reads the row opened above, which has to stay open until the end of the method: the
    // document, trade name, operation and invoice observation are taken from it only after the
    // checks have passed.
    auto coluna = [&cli](const char *nome) -> TField & {
        return cli->FieldByName(QString::fromLatin1(nome));
    };
    LocalidadeCliente = coluna("cliloccod").AsInteger();
    PracaCliente = coluna("locpraccod").AsInteger();
    EditCliLocalidade->SetText(coluna("locdes").AsString());
    EditCliBairro->SetText(coluna("clibaient").AsString());
    ClienteUsaFlexivel = coluna("clicalcdebcred").AsString() == QLatin1String("S");
    // The client's default plan replaces the plan already in the order; a client without one
    // leaves the code as it was.
    if (coluna("cli_plano_pagamento").AsInteger() > 0)
        QueryPV->FieldByName(QStringLiteral("pvplpgcod"))
            .SetAsInteger(coluna("cli_plano_pagamento").AsInteger());
    EditPlpgDes->SetText(coluna("plpgdes").AsString());
    EditPlpgPzMedio->SetText(coluna("plpgpzmedio").AsString());

    // 3 and 4. Blocked, or in arrears with the automatic block (never for a quotation).
    QString recusa;
    const bool orcamento =
        QueryPV->FieldByName(QStringLiteral("pvsta")).AsString() == QLatin1String("AP");
    // The third argument is false for a quotation (status "AP"), which leaves the automatic block
    // for arrears out of the check.
    if (!VerificaClientePedido(cliente, empresa, !orcamento, recusa, true)) {
        RecusaCliente(recusa);
        return;
    }
    // 5. The client's group with titles in arrears.
    if (BloqueiaGrupoCliente && !TFormInfoGrupoCliente::VendaPermitida(cliente)) {
        RecusaCliente(QString());
        return;
    }
    // 6. The default collection type: the client's first one that suits his plan.
    auto tc = AbreConsultaSQL(
        QStringLiteral("select tccod,tcdes from cli join plpg on cli_plano_pagamento = plpgcod "
                       "join clitc on clitccliparcod = cliparcod join tc on clitctccod=tccod and "
                       "plpgpzmedio between tcpzmediomin and tcpzmediomax where cliparcod = :0 "
                       "order by clitcseq limit 1"),
        cliente);
    // The plan's average term must lie within the type's range, both ends included, and the lowest
    // clitcseq wins. With a 30-day plan and types of 0 to 7 (sequence 1) and 15 to 45 (sequence
    // 2), the second is taken. A client without a default plan gives no row, so he is refused here
    // as well.
    const int tccod = tc->IsEmpty() ? 0 : tc->FieldByName(QStringLiteral("tccod")).AsInteger();
    if (tccod <= 0) {
        RecusaCliente(QStringLiteral("Esse cliente não possui Cobrança configurada"));
        return;
    }
    QueryPV->FieldByName(QStringLiteral("pvtccod")).SetAsInteger(tccod);
    EditTcDes->SetText(tc->FieldByName(QStringLiteral("tcdes")).AsString());
    // 7. The price book.
    LivroPreco = RetornaValorSQL(QStringLiteral("select f_livro_do_cliente(:0,:1)"),
                                 VarArrayOf({cliente, empresa}))
                     .AsInteger();
    // The book depends on client and company together, so a client accepted in one company can be
    // refused in another. The prices rest on it, hence no order goes on without one.
    if (LivroPreco <= 0) {
        RecusaCliente(QStringLiteral(
            "Nenhum livro de preço definido para esse cliente e para essa empresa."));
        return;
    }
    EditFixoLivro->SetText(
        RetornaValorSQL(QStringLiteral("select lpcod||'-'||lpdes from lp where lpcod =:0"),
                        LivroPreco)
            .AsString());
    // 8. The book's state is the state the client is delivered in.
    recusa = RecusaUFLivro(cliente, LivroPreco);
    // An empty text means the book suits the client; anything else is the message to show.
    if (!recusa.isEmpty()) {
        RecusaCliente(recusa);
        return;
    }
    // 9. Document, limits, trade name, the client's operation.
    EditCliCNPJCPF->SetText(FormataCPFCNPJ(coluna("parcnpjcpf").AsString()));
    EditCliLimite->SetText(FormataValor(
        RetornaValorSQL(QStringLiteral("Select clilim from cli where cliparcod=:0"), cliente)
            .AsFloat()));
    EditCliLimiteDisp->SetText(FormataValor(CalculaLimiteCreditoDisponivel(cliente, 0)));
    EditCliFan->SetText(coluna("parfan").AsString());
    const int operacao = coluna("cliopnfcod").AsInteger();
    // The client's own operation replaces the one in the order. Setting the field by code does not
    // go through bbOPNFClick, so the description and OperacaoAtual have to be loaded here.
    if (operacao > 0) {
        QueryPV->FieldByName(QStringLiteral("pvopnfcod")).SetAsInteger(operacao);
        EditOpnfDes->SetText(
            RetornaValorSQL(QStringLiteral("select opnfdes from opnf where opnfcod = :0"), operacao)
                .AsString());
        CarregaOpnf(operacao, OperacaoAtual);
    }
    // 10. Active telesales: the client's main seller.
    if (Origem == QLatin1String("TL")) {
        auto rca = AbreConsultaSQL(
            QStringLiteral("select rcaparcod,pardes from cli join rca on cliparcod = :0 and "
                           "clircaparcod = rcaparcod join par on parsit='A' and rcaparcod = "
                           "parcod"),
            cliente);
        TField &vendedor = QueryPV->FieldByName(QStringLiteral("pvrcaparcod"));
        if (!rca->IsEmpty()) {
            // A seller already in the order is kept; the client's main seller only fills a gap. If
            // the order has seller 7 and the client's is 3, the order stays with 7.
            if (vendedor.AsInteger() <= 0) {
                vendedor.SetAsInteger(rca->FieldByName(QStringLiteral("rcaparcod")).AsInteger());
                EditRcaDes->SetText(rca->FieldByName(QStringLiteral("pardes")).AsString());
            }
            if (vendedor.AsInteger() <= 0) {
                RecusaCliente(QStringLiteral("Não existe RCA associado a este cliente."));
                return;
            }
            // Needed because the seller may have been set by code just above, without passing
            // through bbRCAClick.
            CarregaDadosVendedor();
        } else {
            // No active seller is linked to the client, so the order is left without one, even if
            // it had one before.
            vendedor.Clear();
            EditRcaDes->Clear();
        }
    }
    // 11. The operations a person may buy, the fixed strip, the invoice observation.
    FiltroOperacaoCPF = FiltroOperacaoCPFPara(EditCliCNPJCPF->Text());
    // The fixed strip is filled last, so it shows only clients that passed all the checks.
    EditFixoCliCod->SetText(QString::number(cliente));
    EditFixoCliDes->SetText(EditCliDes->Text());
    EditFixoFantasia->SetText(EditCliFan->Text());
    MemoObsNF->SetText(coluna("cliobsnf").AsString());
}

// Undoes what SelecionarCliente may have filled in before the failed check. An empty message means
// the reason needs no further message here.
void TFormPV::RecusaCliente(const QString &mensagem)
{
    TField &cliente = QueryPV->FieldByName(QStringLiteral("pvcliparcod"));
    FocaCampoCodigo(&cliente);
    if (!mensagem.isEmpty())
        MostraMensagem(mensagem, MENS_INFORMACAO);
    // Collection type and plan go with the client because they came from his register; leaving the
    // plan would also make bbCliClick reprice the items.
    for (const char *campo : {"pvcliparcod", "pvtccod", "pvplpgcod"})
        QueryPV->FieldByName(QString::fromLatin1(campo)).Clear();
    for (TEdit *e : {EditCliDes, EditCliCNPJCPF, EditCliLimite, EditCliLimiteDisp, EditCliFan,
                     EditTcDes, EditPlpgDes, EditPlpgPzMedio, EditFixoCliCod, EditFixoCliDes,
                     EditFixoFantasia, EditFixoLivro})
        e->Clear();
    // Set back to 0 so that the refused client's book does not remain as the order's book.
    LivroPreco = 0;
    // Runs after the edits are cleared, so the descriptions memorised are the empty ones and not
    // those of the refused client.
    MemorizaDescricoes(LookupCliente->Descricoes(), u'l');
}

void TFormPV::SelecionarVendedor()
{
    CarregaDadosVendedor();
}

// Reached from the seller's own choice and from the client's in telesales. Without a seller no
// query is run and everything falls back to neutral: no flexible discount, balance 0 and no
// product list.
void TFormPV::CarregaDadosVendedor()
{
    const int vendedor = Inteiro(QueryPV, "pvrcaparcod");
    VendedorUsaFlexivel =
        vendedor > 0 &&
        RetornaValorSQL(QStringLiteral("select rcausadebcred from rca where rcaparcod=:0"),
                        vendedor)
                .AsString() == QLatin1String("S");
    SaldoFlexivel = vendedor > 0 ? RetornaValorSQL(QStringLiteral("select dc_saldo from "
                                                                  "f_calc_debcred(null,:0,null,"
                                                                  "null,null) where dc_rca_cod "
                                                                  "= :1"),
                                                   VarArrayOf({vendedor, vendedor}))
                                       .AsFloat()
                                 : 0;
    const bool temLista =
        vendedor > 0 &&
        ExisteRegistroSQL(
            QStringLiteral("select rcaprorcaparcod from rcapro where rcaprorcaparcod =:0"),
            vendedor);
    // 0 stands for "no list", which means every product may be sold. One row in rcapro is enough
    // to limit the seller to his list.
    VendedorListaProdutos = temLista ? vendedor : 0;
    // A join to be placed inside a product statement. The seller's number is written into the
    // text, so the statement that receives it needs no extra parameter.
    FiltroProdutosVendedor =
        temLista ? QStringLiteral("join rcapro on rcaproprocod = procod                and "
                                  "rcaprorcaparcod = ") +
                       QString::number(vendedor)
                 : QString();
    MostraSaldoFlexivel();
}

void TFormPV::MostraSaldoFlexivel()
{
    // The order's own discount is taken from the balance for display only; SaldoFlexivel itself is
    // not changed. A balance of 100.00 with a discount of 30.00 shows 70.00 available.
    const double desconto =
        QueryPV->Active() ? QueryPV->FieldByName(QStringLiteral("pvvldesc")).AsFloat() : 0;
    EditFlexSaldo->SetText(FormataValor(SaldoFlexivel));
    EditFlexDisponivel->SetText(FormataValor(SaldoFlexivel - desconto));
}

void TFormPV::SelecionarPlano()
{
    // 1. The collection type must still suit the plan.
    TField &tc = QueryPV->FieldByName(QStringLiteral("pvtccod"));
    // Looks for the type among the client's own, with tccom = 'S' and a range that includes the
    // new plan's term. Going from a 7-day to a 30-day plan with a type limited to 0 to 15 days
    // finds no row, so the type is cleared and must be chosen again.
    if (tc.AsInteger() > 0 &&
        RetornaValorSQL(
            QStringLiteral("select tccod from clitc join tc on clitctccod=:0 and "
                           "clitccliparcod = :1 and cast(:2 as numeric) between tcpzmediomin and "
                           "tcpzmediomax and clitctccod=tccod and (tccom = 'S')"),
            VarArrayOf({tc.AsInteger(), Inteiro(QueryPV, "pvcliparcod"),
                        ExtraiValor(EditPlpgPzMedio->Text())}))
                .AsInteger() <= 0) {
        tc.Clear();
        EditTcDes->Clear();
    }
    // 2. The items' prices for the new plan; 3. the special-discount promotions.
    RecalcularAposTrocaPlano();
    AtualizaPromocoesDescontoEspecial();
}

void TFormPV::RecalcularAposTrocaPlano()
{
    if (!QueryPVI->Active() || QueryPVI->IsEmpty())
        return;
    // The question is asked only when NaoRecalcularPrecoTrocaPlano is set, and any answer but yes
    // keeps the prices. When it is not set, the items are repriced without asking.
    if (NaoRecalcularPrecoTrocaPlano &&
        MostraMensagem(QStringLiteral("Deseja recalcular os preços dos itens de acordo com o "
                                      "plano de pagamento selecionado?"),
                       MENS_CONFIRMACAO) != mrYes)
        return;
    RecalcularPrecosItens();
}

void TFormPV::AtualizaPromocoesDescontoEspecial()
{
    // A special-discount promotion is tied to a plan and a collection type, so a change of either
    // must be carried to the promotions the items use.
    if (!QueryPVI->Active() || QueryPVI->IsEmpty())
        return;
    // The items read where they stand: the grid's position and filter stay as they are.
    std::vector<int> promocoes;
    for (int linha = 0; linha < QueryPVI->DisplayRowCount(); ++linha) {
        // The scope points field reads at this row for one turn of the loop; a row that cannot be
        // read is skipped.
        TDataSetRowScope item(*QueryPVI, linha);
        if (!item.Valid())
            continue;
        if (const int p = QueryPVI->FieldByName(QStringLiteral("pvipromcod")).AsInteger(); p > 0)
            promocoes.push_back(p);
    }
    // With no promotion among the items there is nothing to update, so no statement is sent.
    if (promocoes.empty())
        return;
    // The description and the one-day validity narrow the update to special discounts, so ordinary
    // promotions used by the same items keep their plan and type. A code repeated across items
    // does no harm, as the list only tests membership.
    ExecutaSQL(QStringLiteral("update promocao set promplpgcod = :0, promtccod = :1 where "
                              "trim(promdes)='(DESCONTO ESPECIAL)' and "
                              "DATE(promdtini)=DATE(promdtfim) and promcod = any (cast(:2 as "
                              "integer[]))"),
               VarArrayOf({Inteiro(QueryPV, "pvplpgcod"), Inteiro(QueryPV, "pvtccod"),
                           ListaInteirosSQL(promocoes)}));
}

void TFormPV::SelecionarTipoCobranca()
{
    // The boleto notice does not stop the choice; only the commission check refuses it. That
    // refusal returns before the promotions are updated, so they are not rewritten for a refused
    // type.
    const int tc = Inteiro(QueryPV, "pvtccod");
    const int cliente = Inteiro(QueryPV, "pvcliparcod");
    // 1. A boleto costs the client its charge per instalment.
    AvisaValorMinimoBoleto(tc, cliente, Inteiro(QueryPV, "pvplpgcod"));
    // 2. The seller's commission for the type.
    if (!RcaTemComissaoTipoCobranca(Inteiro(QueryPV, "pvrcaparcod"), tc)) {
        MostraMensagem(QStringLiteral("Este tipo de cobrança não pode ser vendido enquanto não "
                                      "se configurar a comissão para a categoria deste R.C.A. e "
                                      "deste tipo de cobrança!"),
                       MENS_INFORMACAO);
        QueryPV->FieldByName(QStringLiteral("pvtccod")).Clear();
        EditTcDes->Clear();
        if (DBEditTCCod->Visible() && DBEditTCCod->Enabled())
            DBEditTCCod->SetFocus();
        return;
    }
    // 3. The special-discount promotions.
    AtualizaPromocoesDescontoEspecial();
}

void TFormPV::SelecionarOperacao()
{
    CarregaOpnf(Inteiro(QueryPV, "pvopnfcod"), OperacaoAtual);
}

// ---- The header's other controls -------------------------------------------------------------

void TFormPV::bbCadCliClick(QObject *)
{
    // Read before the call, because afterwards the register form exists in either case and the two
    // situations could not be told apart.
    const bool aberta = !FormCli.isNull();
    // The client register opens with the rights of the active telesales order.
    if (!AbreCadastroClientes(QStringLiteral("formpvtl")))
        return;
    // Only an order being inserted loses its client, and only when the register was already open;
    // an order being edited keeps it.
    if (aberta && QueryPV->State() == dsInsert) {
        QueryPV->FieldByName(QStringLiteral("pvcliparcod")).Clear();
        EditCliDes->Clear();
    }
}

void TFormPV::ConsumidorKeyPress(QObject *sender, QChar &key)
{
    // Any other key goes on to the edit untouched, and so does Enter when the order is not being
    // edited.
    if (key != QChar(13) || !Editando())
        return;
    // The key is consumed before validating, so the edit does not process Enter whether the header
    // passes or not.
    key = QChar();
    try {
        // Refusals arrive as exceptions. One that carries a field is shown together with the page
        // control, others as a plain warning; either way the user stays in the header.
        ValidarCabecalho();
    } catch (const TExcecaoDataSet &e) {
        MostraExcecaoDataSet(e, PageControl1);
        return;
    } catch (const Exception &e) {
        MostraMensagem(TextoExcecao(e), MENS_ADVERTENCIA);
        return;
    }
    bool permite = true;
    // The page's own checks are called by hand and can still veto the move; PageControl1Change is
    // likewise called once the items page is active.
    if (PageControl1->OnChanging)
        PageControl1->OnChanging(PageControl1, permite);
    if (!permite)
        return;
    PageControl1->SetActivePage(tsItens);
    PageControl1Change(PageControl1);
    SelectNext(qobject_cast<QWidget *>(sender));
}

// Reports the first refusal only. It changes nothing in the order, so it can be called repeatedly.
void TFormPV::ValidarCabecalho()
{
    auto codigo = [this](const char *nome) {
        return QueryPV->FieldByName(QString::fromLatin1(nome)).AsInteger();
    };
    auto recusa =
        RecusaCamposCabecalhoPV(codigo("pvrcaparcod"), codigo("pvcliparcod"), codigo("pvopnfcod"),
                                codigo("pvplpgcod"), codigo("pvtccod"), QStringLiteral("Vendedor"));
    // Address, district and document are checked only for operations that issue an NF-e, and only
    // when the required codes are all there, so the query always has a client.
    if (!recusa && OperacaoEmiteNFe(codigo("pvopnfcod"))) {
        auto cli = AbreConsultaSQL(QStringLiteral("select cliparcod,cliruaent,clibaient,"
                                                  "parcnpjcpf from cli join par on parcod = "
                                                  "cliparcod where cliparcod = :0"),
                                   codigo("pvcliparcod"));
        recusa = RecusaEntregaNFePV(cli->FieldByName(QStringLiteral("cliruaent")).AsString(),
                                    cli->FieldByName(QStringLiteral("clibaient")).AsString(),
                                    cli->FieldByName(QStringLiteral("parcnpjcpf")).AsString());
    }
    // The exception carries the field at fault, which lets the handler that shows it point to the
    // right control.
    if (recusa)
        throw TExcecaoDataSet(recusa->Mensagem, false, &QueryPV->FieldByName(recusa->Campo));
}

void TFormPV::ValidaPadroesNovoPedido()
{
    // Puts a new order's default codes through the same rules as typed ones: seller, client, then
    // the company's default collection type and plan.
    FocaCampoCodigo(&QueryPV->FieldByName(QStringLiteral("pvrcaparcod")));
    // Each default as if typed: its code counts as changed and its edit is left.
    auto comoDigitado = [](TCriadorLookup *lookup) {
        // Without this the lookup would take the code as unchanged, since it was set in the
        // dataset and not typed.
        lookup->EditChange(lookup->EditCodigo());
        return lookup->EditCodigo();
    };
    if (Inteiro(QueryPV, "pvrcaparcod") > 0)
        bbRCAClick(comoDigitado(LookupVendedor));
    if (Inteiro(QueryPV, "pvcliparcod") <= 0)
        return;
    bbCliClick(comoDigitado(LookupCliente));
    // Tested again because SelecionarCliente may have refused the default client and cleared the
    // code; the company's defaults would then have no client to apply to.
    if (Inteiro(QueryPV, "pvcliparcod") <= 0)
        return;
    auto padroes = AbreConsultaSQL(QStringLiteral("select conf_tc_pvvarejo, conf_pp_pvvarejo "
                                                  "from conf where confempparcod = :0"),
                                   Inteiro(QueryPV, "pvempparcod"));
    // These are written after the client's choice, so they prevail over his own defaults. If the
    // client brought plan 5 and the company's default is 2, the order ends with 2; a default of 0
    // leaves the client's.
    const int tc = padroes->IsEmpty() ? 0 : padroes->Fields(0).AsInteger();
    const int plano = padroes->IsEmpty() ? 0 : padroes->Fields(1).AsInteger();
    if (tc > 0)
        QueryPV->FieldByName(QStringLiteral("pvtccod")).SetAsInteger(tc);
    // Both codes are stored before either handler runs, because bbTCClick refuses a collection
    // type while the order has no plan.
    if (plano > 0)
        QueryPV->FieldByName(QStringLiteral("pvplpgcod")).SetAsInteger(plano);
    if (tc > 0)
        bbTCClick(comoDigitado(LookupTipoCobranca));
    if (plano > 0)
        Protegido([&] {
            // Calls the lookup directly because bbPPClick returns at once when AlteraPlano is off:
            // the plan is still looked up here, and only the steps of SelecionarPlano are left
            // out. Coming last, those steps check the collection type against the plan just
            // loaded.
            if (LookupPlano->Executar(comoDigitado(LookupPlano)) && AlteraPlano)
                SelecionarPlano();
        });
}
