/*
 * Header lookups write a code into QueryPV and then load what depends on it: the client brings the
 * price book and its own discount, the plan brings the price column. Leaving the product edit
 * starts an item: the product is looked up, compared with the lines in QueryPVI, loaded into
 * ProdutoCarregado and shown with its price. Enter in the quantity validates the edits and posts
 * the line, and the header's weight, count and totals are brought up to date. Client and plan must
 * be handled before a product is priced, because ContextoVarejo passes their state on. The basket
 * methods work on the same two datasets.
 */
#include "sales/FormPVLinhas.h"
#include "sales/FormPVvarejo.h"

#include "core/controls/CompCtrl.h"
#include "core/controls/FiltrosTecla.h"
#include "core/controls/UtilTela.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "core/forms/FormMens.h"
#include "core/listings/CriadorLookup.h"
#include "core/listings/EstadoLookup.h"
#include "core/listings/Listagens.h"
#include "core/rules/PlanoPagamento.h"
#include "core/text/Texto.h"
#include "core/text/Valores.h"
#include "core/validation/Documentos.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Variant.h"
#include "platform/ui/Button.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Edit.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/RadioGroup.h"
#include "platform/ui/SpeedButton.h"
#include "platform/ui/StatusBar.h"
#include "products/PrecoTabelaCanal.h"
#include "sales/CreditoPrazo.h"
#include "sales/EntradaItemPV.h"
#include "sales/EscolhaCabecalhoPV.h"
#include "sales/RecalculoPrecosPV.h"
#include "sales/RotinasPedido.h"
#include "sales/ValorMinimoBoleto.h"

#include <QApplication>

#include <initializer_list>
#include <tuple>
#include <vector>

// The counter/wholesale order's header lookups and item entry: the line is typed in plain edits
// above the read-only grid and written into the cached lines on Enter in the quantity; nothing
// reaches the database before the order is saved.

using namespace LinhasPV;

namespace {
namespace varejoitens {

int InteiroCampo(const TDataSet &d, const char *campo)
{
    return d.FieldByName(QString::fromLatin1(campo)).AsInteger();
}

double ValorCampo(const TDataSet &d, const char *campo)
{
    return d.FieldByName(QString::fromLatin1(campo)).AsFloat();
}

} // namespace varejoitens
} // namespace

// ---- Header lookups ----

TContextoVarejo TFormPVvarejo::ContextoVarejo() const
{
    // Built afresh on each call from the header row and the form's fields. A copy kept across a
    // change of client, plan or operation would still hold the old book and column.
    TContextoVarejo c = ContextoPedidoVarejo(*QueryPV, Canal);
    c.Livro = LivroPreco;
    c.LivroCliente = LivroCliente;
    c.ColunaPreco = ColunaPrecoPlano;
    c.TiposDoCliente = TiposCobrancaCliente != 0;
    c.Layout = LayoutListaProdutos;
    // A closed item query counts as an order without lines.
    const bool temItens = QueryPVI->Active() && !QueryPVI->IsEmpty();
    MontaListaOpnfStaPV(OperacaoPedido.Status, Canal, temItens, c.StatusOperacao, c.Cliente);
    c.FiltroOperacaoCPF = FiltroOperacaoCPF;
    c.Produto = Inteiro(EditCodPro);
    return c;
}

void TFormPVvarejo::LigaLookups()
{
    // Runs after a lookup has filled in a code; lista is true when the code was picked from the
    // list and false when it was typed. The header row already holds the new code, since the
    // methods called here read it from QueryPV.
    auto depois = [this](TDBEdit *e, bool lista) {
        if (e == DBEdit1) {
            if (lista && Canal != QLatin1String("TL"))
                CarregaDescontoCategoriaRCA();
        } else if (e == DBEdit4) {
            TrataMudancaCliente();
        } else if (e == DBEdit7) {
            TrataMudancaPlano();
        } else if (e == DBEdit6) {
            TrataTipoCobranca(lista);
        } else if (e == DBEdit8) {
            CarregaOpnf(varejoitens::InteiroCampo(*QueryPV, "pvopnfcod"), OperacaoPedido);
            // Called whether or not the code came from the list, because it also refreshes
            // OperacaoManifesto. The jump to the items page needs a picked operation that is not
            // "MF" and a header that passes ValidaCabecalho.
            const bool manifesto = VerificaOperacaoMF();
            if (lista && !manifesto && ValidaCabecalho()) {
                PageControl1->SetActivePage(tsItens);
                FocaControle(EditCodPro);
            }
        }
    };
    const QList<TCriadorLookup *> lookups = LigaLookupsCabecalho(
        {{DBEdit1, EditRCADes, bbRCA},
         {DBEdit4, EditCliDes, bbCli},
         {DBEdit7, EditCPDes, bbPP},
         {DBEdit6, EditTCDes, bbTC},
         {DBEdit8, EditOPNFDes, bbOPNF}},
        DBEdit4, DBEdit6, DBEdit7, [this](QObject *s, int tipo) { return MontaSQLBusca(s, tipo); },
        depois);
    for (TCriadorLookup *l : lookups) {
        auto *e = static_cast<TDBEdit *>(l->EditCodigo());
        e->OnExit = [this, e, l](QObject *) {
            RestauraCorControle(e);
            if (!Editando())
                return;
            // A blank client is handled apart because the lookup below skips blank text. Once the
            // field is cleared, TrataMudancaCliente takes its no-client path and empties what hung
            // on the old client.
            if (e == DBEdit4 && e->Text().trimmed().isEmpty()) {
                if (varejoitens::InteiroCampo(*QueryPV, "pvcliparcod") > 0)
                    e->Field()->Clear();
                TrataMudancaCliente();
                return;
            }
            // Tabbing through an unchanged code runs no lookup, which spares the user repeated
            // queries and questions.
            if (l->CodigoAlterado() && !e->Text().trimmed().isEmpty())
                BuscaCodigoCabecalho(e, l, e);
        };
        if (e == DBEdit8) {
            // Enter: the code looked up, then on to the next control (once more without a UF).
            e->OnKeyPress = [this, e, l](QObject *s, QChar &k) {
                if (k != QChar(13)) {
                    l->EditKeyPress(s, k);
                    return;
                }
                // The Enter is swallowed so that the control does not process it as well; the
                // moves below replace its usual effect.
                k = QChar();
                if (!Editando())
                    return;
                const bool vazio = e->Text().trimmed().isEmpty();
                if (!vazio && l->CodigoAlterado()) {
                    if (!l->Executar(e))
                        return;
                    // The typed code must be in the field before the next calls, since both
                    // CarregaOpnf and VerificaOperacaoMF work from pvopnfcod in QueryPV and would
                    // otherwise see the previous operation.
                    EscreveCodigoNoCampo(e);
                    CarregaOpnf(varejoitens::InteiroCampo(*QueryPV, "pvopnfcod"), OperacaoPedido);
                }
                const bool manifesto = !vazio && VerificaOperacaoMF();
                SelectNext(e);
                // The focused widget is read after the first move, so the second step starts from
                // where the first one landed. With "MF" the focus stays on the first control.
                if (!manifesto)
                    SelectNext(QApplication::focusWidget());
            };
        }
    }
    TCriadorLookup::Create(
        EditCxCod, {EditCxDes}, bbCx,
        [this](QObject *s, int tipo, QString &sql) { sql = MontaSQLBusca(s, tipo); });
}

// Loads everything that hangs on the client: document, price book, price column, own discount and
// the operation filter. If the book changes while the order has lines, the user may have them
// repriced. A client code that finds no row leaves the loaded state as it was.
void TFormPVvarejo::TrataMudancaCliente()
{
    const int cliente = varejoitens::InteiroCampo(*QueryPV, "pvcliparcod");
    // Without a client the billing type and the plan go too, both codes and descriptions.
    // LivroPreco is kept, so the next client's book is still compared with the last one loaded.
    if (cliente <= 0) {
        for (const char *campo : {"pvcliparcod", "pvtccod", "pvppcod"})
            QueryPV->FieldByName(QString::fromLatin1(campo)).Clear();
        for (TEdit *e : {EditCliDes, EditTCDes, EditCPDes, EditCNPJCPFDes})
            e->Clear();
        FiltroOperacaoCPF.clear();
        return;
    }
    const int rca = varejoitens::InteiroCampo(*QueryPV, "pvparcod");
    const int plano = varejoitens::InteiroCampo(*QueryPV, "pvppcod");
    // The last column picks the price column: the client's own nonzero column for this plan wins,
    // then the plan's column, then 0. With 3 for the client and 1 for the plan the result is 3;
    // with 0 for the client it is 1. A missing seller goes in as null, not as 0.
    auto d = AbreConsultaSQL(
        QStringLiteral("select parcnpjcpf, f_retorna_livro(:0,:1), f_livro_do_cliente(:1,:2), "
                       "coalesce(cli_usa_juros_desc,'N'), coalesce(cli_pv_desc,0), "
                       "coalesce((select clippclpcod from clipp where clippcliparcod=:1 and "
                       "clippppcod=:3 and clippclpcod <> 0),(select ppclpcod from pp where "
                       "ppcod=:3),0) from par join cli on cliparcod = parcod and parcod =:1"),
        VarArrayOf(
            {rca > 0 ? Variant(rca) : Variant::Null(), cliente, Sessao.CodigoEmpresa, plano}));
    if (d->IsEmpty())
        return;
    const QString documento = d->Fields(0).AsString();
    EditCNPJCPFDes->SetText(FormataCPFCNPJ(documento));
    // The old book has to be saved before the next line overwrites it, as the comparison below
    // decides whether the lines may need new prices.
    LivroPrecoAnterior = LivroPreco;
    LivroPreco = d->Fields(1).AsInteger();
    LivroCliente = d->Fields(2).AsInteger();
    ColunaPrecoPlano = d->Fields(5).AsInteger();
    // A previous book of 0 means none was loaded yet, so the first client raises no question. The
    // question is asked last, after the cheaper tests, and any answer but yes leaves the lines'
    // prices untouched.
    if (LivroPrecoAnterior > 0 && LivroPrecoAnterior != LivroPreco && QueryPVI->Active() &&
        !QueryPVI->IsEmpty() &&
        MostraMensagem(QStringLiteral("Esse cliente utiliza um outro livro de preço, os preços "
                                      "podem ser diferenciados.\r\nDeseja recalcular os preços dos "
                                      "itens?"),
                       MENS_CONFIRMACAO) == mrYes) {
        // The new list prices keep each line's discount; a line whose old list price was 0 takes
        // the new price with no discount.
        std::vector<std::pair<double, double>> antes;
        // Both prices are collected before the recalculation replaces the list price. They are
        // matched back by position, so the two passes must visit the lines in the same order.
        ParaCadaLinha(*QueryPVI, [&] {
            antes.push_back({varejoitens::ValorCampo(*QueryPVI, "pvivv"),
                             varejoitens::ValorCampo(*QueryPVI, "pvivvate")});
        });
        RecalculaPrecosItensPV(DsPVI, cliente, plano, QStringLiteral("BL"));
        std::size_t i = 0;
        ParaCadaLinha(*QueryPVI, [&] {
            if (i >= antes.size())
                return;
            const auto [tabela, venda] = antes[i++];
            const double novo = varejoitens::ValorCampo(*QueryPVI, "pvivv");
            QueryPVI->Edit();
            // With an old list price of 10, a sale price of 9 and a new list price of 12, the line
            // gets 12 * 9 / 10 = 10.80, still 10% off.
            DefinePreco(QueryPVI->FieldByName(QStringLiteral("pvivvate")),
                        tabela > 0 ? novo * venda / tabela : novo);
            QueryPVI->Post();
        });
        // The line totals have changed, so the header totals and the total edits are worked out
        // again once all lines are posted.
        RecalculaTotaisPedido();
    }
    // A CNPJ has 14 digits and a CPF 11, so a document of more than 11 characters lifts the
    // filter. Anything shorter, a blank one included, limits the operations to those marked for
    // sale to a CPF.
    FiltroOperacaoCPF =
        documento.size() > 11 ? QString() : QStringLiteral(" and eol_vende_cpf= 'S' ");
    // A client without its own discount has none (never the previous client's).
    ClienteUsaDesconto = d->Fields(3).AsString() == QLatin1String("S");
    DescontoCliente = ClienteUsaDesconto ? d->Fields(4).AsFloat() : 0;
}

// Checks the plan against the client and loads its columns and discounts. A refused plan is
// removed from the order, the focus returns to its edit and the result is false; the column and
// discount fields then keep their earlier values.
bool TFormPVvarejo::TrataMudancaPlano()
{
    const int plano = varejoitens::InteiroCampo(*QueryPV, "pvppcod");
    const int cliente = varejoitens::InteiroCampo(*QueryPV, "pvcliparcod");
    const QString recusa = RecusaPlanoCliente(plano, cliente);
    if (!recusa.isEmpty()) {
        MostraMensagem(recusa, MENS_ADVERTENCIA);
        QueryPV->FieldByName(QStringLiteral("pvppcod")).Clear();
        EditCPDes->Clear();
        FocaControle(DBEdit7);
        return false;
    }
    // Uses LivroPreco, so the client's book has to be loaded first. Each value falls back to 0
    // when its row is missing, which leaves plans without a column or a client discount neutral.
    auto d = AbreConsultaSQL(
        QStringLiteral("select coalesce((select ppclpcod from pp where ppcod=:0),0), "
                       "coalesce((select lpclpdesc from lpclp join pp on ppcod=:0 and "
                       "lpclpclpcod=ppclpcod where lpclplpcod=:1),0), coalesce((select "
                       "clippdesc from clipp where clippcliparcod=:2 and clippppcod=:0),0), "
                       "coalesce((select clippclpcod from clipp where clippcliparcod=:2 and "
                       "clippppcod=:0 and clippclpcod <> 0),(select ppclpcod from pp where "
                       "ppcod=:0),0)"),
        VarArrayOf({plano, LivroPreco, cliente}));
    // ColunaPlano is the plan's own column, while ColunaPrecoPlano lets the client's column
    // override it. The latter is the one handed to ContextoVarejo and to the basket prices.
    ColunaPlano = d->Fields(0).AsInteger();
    DescontoColuna = d->Fields(1).AsFloat();
    DescontoPlanoCliente = d->Fields(2).AsFloat();
    ColunaPrecoPlano = d->Fields(3).AsInteger();
    return true;
}

void TFormPVvarejo::TrataTipoCobranca(bool lista)
{
    if (lista) {
        ValidaComissaoTipoCobranca();
        return;
    }
    // A typed boleto type shows its minimum and checks the commission; other typed types pass.
    const int tipo = varejoitens::InteiroCampo(*QueryPV, "pvtccod");
    // The type is read from the header row, so the typed code must already be written there.
    if (RetornaValorSQL(QStringLiteral("select tctdoc from tc where tccod=:0"), tipo).AsString() !=
        QLatin1String("BO"))
        return;
    AvisaValorMinimoBoletoParcelas(
        tipo, varejoitens::InteiroCampo(*QueryPV, "pvcliparcod"),
        QuantidadeParcelasPlano(varejoitens::InteiroCampo(*QueryPV, "pvppcod")));
    ValidaComissaoTipoCobranca();
}

// On a refusal the billing type is cleared from the order and its edit focused again, so a refused
// type cannot stay behind in the header. Returns true when there is nothing to object to.
bool TFormPVvarejo::ValidaComissaoTipoCobranca()
{
    const QString recusa =
        RecusaComissaoTipoCobranca(varejoitens::InteiroCampo(*QueryPV, "pvparcod"),
                                   varejoitens::InteiroCampo(*QueryPV, "pvtccod"));
    if (recusa.isEmpty())
        return true;
    MostraMensagem(recusa, MENS_INFORMACAO);
    QueryPV->FieldByName(QStringLiteral("pvtccod")).Clear();
    EditTCDes->Clear();
    FocaControle(DBEdit6);
    return false;
}

// More than a test: it stores the answer in OperacaoManifesto and changes the header row, so it
// should run after each change of operation.
bool TFormPVvarejo::VerificaOperacaoMF()
{
    OperacaoManifesto =
        RetornaValorSQL(QStringLiteral("select opnftopnfcod from opnf where opnfcod=:0"),
                        varejoitens::InteiroCampo(*QueryPV, "pvopnfcod"))
            .AsString() == QLatin1String("MF");
    // A UF left from an earlier "MF" operation must not stay on the order. FindField gives null
    // for a field the query lacks, hence the test before Clear.
    if (!OperacaoManifesto)
        if (TField *uf = QueryPV->FindField(QStringLiteral("pvufmf")))
            uf->Clear();
    return OperacaoManifesto;
}

// ---- Item entry ----

void TFormPVvarejo::LigaItens()
{
    EditCodPro->OnEnter = {this, &TFormPVvarejo::EditCodProEnter};
    EditCodPro->OnExit = {this, &TFormPVvarejo::EditCodProExit};
    // A different code makes the description and the packaging stale, so both are emptied at once.
    // Code that fills the edits must therefore set EditCodPro before EditEmb.
    EditCodPro->OnChange = [this](QObject *) {
        EditProDes->Clear();
        EditEmb->Clear();
    };
    EditCodPro->OnKeyPress = [](QObject *, QChar &k) { FiltraTeclaNumerica(k); };
    for (TEdit *e : {EditQtde, EditVunvend, EditDesconto})
        e->OnEnter = [](QObject *s) { DestacaControle(s); };
    EditQtde->OnExit = [](QObject *s) { RestauraCorControle(s); };
    EditVunvend->OnExit = {this, &TFormPVvarejo::EditVunvendExit};
    EditDesconto->OnExit = {this, &TFormPVvarejo::EditDescontoExit};
    EditVunvend->OnKeyPress = [this](QObject *, QChar &k) {
        TeclaPrecoVenda(k, EditVunvend->Text(), true);
    };
    EditDesconto->OnKeyPress = [this](QObject *, QChar &k) {
        FiltraTeclaDecimal(k, EditDesconto->Text(), true, true);
    };
    // Key-up is used because the edit's text already holds the typed character by then; at
    // key-press the discount would be worked out from the old text.
    EditVunvend->OnKeyUp = [this](QObject *, int &, TShiftState) {
        if (Inteiro(EditCodPro) > 0)
            AcoplaPrecoDesconto(false);
    };
    EditDesconto->OnKeyUp = [this](QObject *, int &, TShiftState) {
        if (Inteiro(EditCodPro) > 0)
            AcoplaPrecoDesconto(true);
    };
    EditQtde->OnKeyPress = [this](QObject *, QChar &k) {
        if (k == QChar(13)) {
            // Enter is swallowed and commits the line.
            k = QChar();
            IncluiItem();
            return;
        }
        // A refused minus sign needs no further filtering; other keys go through the digit filter.
        if (!RecusaSinalNegativo(k))
            FiltraTeclaNumerica(k);
    };
    EditCesta->OnKeyPress = [](QObject *, QChar &k) {
        if (k == QLatin1Char(',') || k == QLatin1Char('.'))
            k = QChar();
        else
            FiltraTeclaNumerica(k);
    };
    sbCesta->OnClick = {this, &TFormPVvarejo::sbCestaClick};
    // A double click brings the line back into the edits (the repeated-item question follows).
    DBGrid2->OnDblClick = [this](QObject *) {
        if (!Editando() || !QueryPVI->Active() || QueryPVI->IsEmpty())
            return;
        // Forgetting the remembered code keeps EditCodProExit from treating the line's product as
        // unchanged and returning early, which would skip the load when the same code was already
        // there.
        codigoProdutoEntrada_.clear();
        EditCodPro->SetText(QueryPVI->FieldByName(QStringLiteral("pviprocod")).AsString());
        EditEmb->SetText(QueryPVI->FieldByName(QStringLiteral("pviuvessegcod")).AsString());
        EditCodProExit(EditCodPro);
    };
}

void TFormPVvarejo::EditCodProEnter(QObject *sender)
{
    DestacaControle(sender);
    // Remembers the code on entry so that the exit can tell whether it changed.
    codigoProdutoEntrada_ = RemoveZerosEsquerda(EditCodPro->Text().trimmed());
}

// Runs the whole chain for a product: search, repeated-line question, data and price. It stops at
// the first step that fails, leaving the later state alone.
void TFormPVvarejo::EditCodProExit(QObject *sender)
{
    RestauraCorControle(sender);
    if (!Editando())
        return;
    const QString codigo = RemoveZerosEsquerda(EditCodPro->Text().trimmed());
    // Leading zeros are dropped on both sides, so 00123 and 123 count as the same product. A blank
    // code is not stopped here and goes on to the search even when it was blank on entry.
    if (codigo == codigoProdutoEntrada_ && !codigo.isEmpty())
        return;
    if (!VendedorEClienteInformados("pvparcod", EditCodPro, tsCabecalho, DBEdit1, DBEdit4))
        return;
    if (!BuscaProduto())
        return;
    // Taken again after the search, which can change the edit's text. Leaving the edit a second
    // time then does not reload the product or ask about the repeated line.
    codigoProdutoEntrada_ = RemoveZerosEsquerda(EditCodPro->Text().trimmed());
    // Has to come before CarregaDadosProduto, because it sets CarregaPrecos, which decides whether
    // fresh prices replace those in the edits.
    VerificaItemRepetido();
    CarregaDadosProduto();
    // The flag lasts for one pass: a line being altered does not send the focus to the quantity.
    // After a deletion or a refusal the code is blank and the focus is not moved either.
    if (AlterandoItem)
        AlterandoItem = false;
    else if (!EditCodPro->Text().isEmpty())
        FocaControle(EditQtde);
}

bool TFormPVvarejo::BuscaProduto()
{
    return BuscaProdutoItemPV(EditsItem(), bbPro->Caption(), ContextoVarejo(),
                              MontaSQLBusca(bbPro, 2), true);
}

TEditsItemVarejo TFormPVvarejo::EditsItem() const
{
    TEditsItemVarejo e = EditsItemDe(*this);
    e.Extras = {Edit_Vl_Unidade_div};
    return e;
}

// A line is known by product and packaging together, so the same product in another packaging
// counts as new. For a line already there the user chooses: alter brings it back into the edits,
// exclude removes it, and any other answer just clears the entry.
void TFormPVvarejo::VerificaItemRepetido()
{
    const int produto = Inteiro(EditCodPro);
    const int embalagem = Inteiro(EditEmb);
    // Locate also leaves the dataset on the matching line, and the reads and the Delete below
    // depend on that position.
    if (!QueryPVI->Active() || !QueryPVI->Locate(QStringLiteral("pviprocod;pviuvessegcod"),
                                                 VarArrayOf({produto, embalagem}))) {
        CarregaPrecos = true;
        return;
    }
    const QString resposta = PerguntaRegistroExistente();
    if (resposta == QLatin1String("mrAlterar")) {
        // The line's stored prices stay.
        const double divisor =
            RetornaValorSQL(QStringLiteral("select uvediv from uve where uveestempparcod=:0 and "
                                           "uveestprocod =:1 and uvessegcod =:2"),
                            VarArrayOf({Sessao.CodigoEmpresa, produto, embalagem}))
                .AsFloat();
        const double tabela = varejoitens::ValorCampo(*QueryPVI, "pvivv");
        const double venda = varejoitens::ValorCampo(*QueryPVI, "pvivvate");
        EditVUn->SetText(F("#0.0000", varejoitens::ValorCampo(*QueryPVI, "pvivunit")));
        EditPromocao->SetText(QueryPVI->FieldByName(QStringLiteral("pvipopcod")).AsString());
        // A sale price of 24 with a divisor of 12 shows 2.0000; without a positive divisor the
        // whole price is shown.
        Edit_Vl_Unidade_div->SetText(F("#0.0000", divisor > 0 ? venda / divisor : venda));
        EditValor->SetText(F("#0.0000", tabela));
        EditVunvend->SetText(F("#,##0.0000", venda));
        // pvivdesc is an amount per unit, so it is turned into a percentage of the list price:
        // 1.50 on 10 shows 15.00. A list price of 0 shows 0 instead of dividing.
        EditDesconto->SetText(
            F("#0.00",
              tabela > 0 ? varejoitens::ValorCampo(*QueryPVI, "pvivdesc") / tabela * 100 : 0));
        ExibeQtdeEdit(*EditQtde, varejoitens::ValorCampo(*QueryPVI, "pviqtde"));
        const int cesta = varejoitens::InteiroCampo(*QueryPVI, "pvi_cesta_id");
        EditCesta->SetText(cesta > 0 ? QString::number(cesta) : QString());
        // With this flag off, CarregaDadosProduto keeps the prices just put in the edits instead
        // of loading the current ones.
        CarregaPrecos = false;
        AlterandoItem = true;
        return;
    }
    if (resposta == QLatin1String("mrExcluir")) {
        // The header is reduced while the dataset still stands on the line; after Delete its
        // weight, quantity and price can no longer be read. Rounding both weights to four places
        // keeps tiny float remainders from building up.
        TField &peso = QueryPV->FieldByName(QStringLiteral("pvpesob"));
        peso.SetAsFloat(SimpleRoundTo(peso.AsFloat(), -4) -
                        SimpleRoundTo(varejoitens::ValorCampo(*QueryPVI, "pvipesob"), -4));
        DefineMoeda(QueryPV->FieldByName(QStringLiteral("pvvt")),
                    varejoitens::ValorCampo(*QueryPV, "pvvt") -
                        varejoitens::ValorCampo(*QueryPVI, "pviqtde") *
                            varejoitens::ValorCampo(*QueryPVI, "pvivvate"));
        ZeraAtendimentoItem(AtendimentoPV, produto, embalagem);
        QueryPVI->Delete();
        QueryPV->FieldByName(QStringLiteral("pvqtdetitens"))
            .SetAsInteger(varejoitens::InteiroCampo(*QueryPV, "pvqtdetitens") - 1);
        // The totals are worked out from the lines that remain, so this follows the Delete.
        RecalculaTotaisPedido();
        RecalculaPedido(QStringLiteral("Item"));
        MostraPesoEItens();
    }
    // Empties the product code, so the CarregaDadosProduto call that follows in EditCodProExit
    // finds 0 and does nothing.
    LimpaItem();
}

// Loads the product into ProdutoCarregado, which the unit prices, the validation and the saved
// line all read later. It then shows the stock and, when CarregaPrecos is set, the prices.
void TFormPVvarejo::CarregaDadosProduto()
{
    const int produto = Inteiro(EditCodPro);
    const int embalagem = Inteiro(EditEmb);
    if (produto <= 0 || embalagem <= 0)
        return;
    ProdutoCarregado =
        CarregaDadosProdutoPV(ContextoVarejo(), OperacaoPedido.Status, OperacaoPedido.TipoOperacao,
                              produto, embalagem, CarregaPrecos);
    const TDadosProdutoPV &d = ProdutoCarregado;
    // Negative stock is treated as 0. The adjustment for what this order already reserves and
    // takes is made only when the packaging has a multiplier.
    double disponivel = d.Disponivel < 0 ? 0 : d.Disponivel;
    if (d.Multiplicador != 0)
        disponivel = CalculaDisponivelItemPV(
            OperacaoPedido.Status, QueryPV->FieldByName(QStringLiteral("pvsta")).AsString(),
            ReservaPV, AtendimentoPV, produto, embalagem, d.Multiplicador, disponivel);
    // A refusal over stock empties the entry before any price is shown, so the item cannot be
    // carried on to the quantity.
    if (!MostraEstoqueItemPV(EditsItem(), disponivel, OperacaoPedido.Status,
                             RGSituacao->ItemIndex() == 0, QtdeFracionada, TravaSemEstoque)) {
        LimpaItem();
        return;
    }
    if (CarregaPrecos) {
        EditValor->SetText(F("#0.0000", d.Preco));
        double venda = d.Preco;
        // The client's own discount is offered as a starting price: 50 with 10% off becomes
        // 45.0000. Otherwise the sale starts at the list price.
        if (SugereDesconto) {
            venda = venda * (100 - DescontoCliente) / 100;
            EditDesconto->SetText(F("#0.00", DescontoCliente));
        } else {
            EditDesconto->SetText(QStringLiteral("0"));
        }
        EditVunvend->SetText(venda != 0 ? F("#,##0.0000", venda) : QStringLiteral("0"));
        EditVunvend->SelectAll();
        // Only over a price (no division by zero).
        if (d.Preco > 0)
            EditDesconto->SetText(F("#0.00", (d.Preco - Valor(EditVunvend)) * 100 / d.Preco));
        // A quantity that is already typed is kept; 1 is only a default.
        if (EditQtde->Text().trimmed().isEmpty())
            EditQtde->SetText(QStringLiteral("1"));
        EditPromocao->SetText(QString::number(d.Promocao));
        EditDesc->SetText(F("#0.0000", d.DescontoProduto));
        Editaum->SetText(F("#0.0000", d.AcrescimoProduto));
        CarregaPrecos = true;
    }
    // A promotion's price and discount cannot be changed.
    const bool promocao = Inteiro(EditPromocao) >= 1;
    for (TEdit *e : {EditDesconto, EditVunvend}) {
        e->SetReadOnly(promocao);
        e->SetColor(promocao ? clInfoBk : clWindow);
    }
    // Runs for an altered line as well, since the divisor was only just loaded.
    AtualizaValorUnidade();
    AtualizaValorUnidadeDiv();
}

void TFormPVvarejo::EditVunvendExit(QObject *sender)
{
    RestauraCorControle(sender);
    // Without a product and a positive list price there is no base for a percentage, and the
    // division below would fail.
    if (Inteiro(EditCodPro) <= 0 || !(Valor(EditValor) > 0))
        return;
    if (EditVunvend->Text().trimmed().isEmpty())
        EditVunvend->SetText(QStringLiteral("0"));
    // A list price of 20 sold at 17 gives 15.0000; sold at 22 it gives -10.0000, a surcharge shown
    // as a negative discount.
    EditDesconto->SetText(
        F("#0.0000", (Valor(EditValor) - Valor(EditVunvend)) * 100 / Valor(EditValor)));
    AtualizaValorUnidade();
}

void TFormPVvarejo::EditDescontoExit(QObject *sender)
{
    RestauraCorControle(sender);
    if (Inteiro(EditCodPro) <= 0 || !(Valor(EditValor) > 0))
        return;
    if (EditDesconto->Text().trimmed().isEmpty())
        EditDesconto->SetText(QStringLiteral("0"));
    // The reverse of EditVunvendExit: 15 on a list price of 20 gives 17.0000.
    EditVunvend->SetText(F("#0.0000", Valor(EditValor) * (1 - Valor(EditDesconto) / 100)));
}

// Called while the user types. porDesconto tells which edit is being typed in, and only the other
// one is rewritten, so the text under the cursor is not disturbed.
void TFormPVvarejo::AcoplaPrecoDesconto(bool porDesconto)
{
    if (porDesconto) {
        EditVunvend->SetText(
            F("#,##0.0000", Valor(EditValor) - Valor(EditDesconto) * Valor(EditValor) / 100));
    } else {
        // A list price of 0 is replaced by 1 to avoid dividing by zero. In the usual case, 30 on a
        // list price of 40 gives (0.75 - 1) * -100 = 25.
        const double tabela = Valor(EditValor) != 0 ? Valor(EditValor) : 1;
        EditDesconto->SetText(F("#,##0.0000", (Valor(EditVunvend) / tabela - 1) * -100));
    }
    AtualizaValorUnidade();
    AtualizaValorUnidadeDiv();
}

void TFormPVvarejo::AtualizaValorUnidade()
{
    // With no positive divisor the edit keeps its text. That is also the guard against a division
    // by zero.
    if (ProdutoCarregado.Divisor > 0)
        EditVUn->SetText(F("#0.0000", Valor(EditVunvend) / ProdutoCarregado.Divisor));
}

void TFormPVvarejo::AtualizaValorUnidadeDiv()
{
    if (ProdutoCarregado.Divisor > 0)
        Edit_Vl_Unidade_div->SetText(F("#0.0000", Valor(EditVunvend) / ProdutoCarregado.Divisor));
}

bool TFormPVvarejo::ValidaItem()
{
    // The rules are built from the product last loaded and from the header's current client and
    // plan, so an earlier check does not hold after either changes. The client's discount flag is
    // added on top.
    TRegrasItemPV r =
        RegrasItemDe(*this, ProdutoCarregado, varejoitens::InteiroCampo(*QueryPV, "pvcliparcod"),
                     varejoitens::InteiroCampo(*QueryPV, "pvppcod"), CodigoCestaLancada);
    r.ClienteUsaDesconto = ClienteUsaDesconto;
    return ConfereItemPV(EditsItem(), r);
}

void TFormPVvarejo::IncluiItem()
{
    // The check comes first because GravaItem empties the edits it reads. When it fails, the edits
    // stay filled for the user to correct.
    if (!ValidaItem() || !Editando())
        return;
    GravaItem();
    RecalculaTotaisPedido();
    FocaControle(EditCodPro);
}

// Writes the edits into the cached lines: an existing line for the same product and packaging is
// overwritten, not added to, and otherwise a new one is appended. The header's weight and item
// count are kept in step here.
void TFormPVvarejo::GravaItem()
{
    const int produto = Inteiro(EditCodPro);
    const int embalagem = Inteiro(EditEmb);
    TField &peso = QueryPV->FieldByName(QStringLiteral("pvpesob"));
    if (QueryPVI->Active() && QueryPVI->Locate(QStringLiteral("pviprocod;pviuvessegcod"),
                                               VarArrayOf({produto, embalagem}))) {
        // The old weight must come off before PreencheItem replaces it. With 30 in the header and
        // a line going from 5 to 8, the result is 30 - 5 + 8 = 33, and the item count stays as it
        // is.
        peso.SetAsFloat(peso.AsFloat() - varejoitens::ValorCampo(*QueryPVI, "pvipesob"));
        QueryPVI->Edit();
        PreencheItem();
        peso.SetAsFloat(peso.AsFloat() + varejoitens::ValorCampo(*QueryPVI, "pvipesob"));
    } else {
        QueryPVI->Append();
        PreencheItem();
        peso.SetAsFloat(peso.AsFloat() + varejoitens::ValorCampo(*QueryPVI, "pvipesob"));
        // Only an appended line raises the count; exclusion in VerificaItemRepetido lowers it by
        // one.
        QueryPV->FieldByName(QStringLiteral("pvqtdetitens"))
            .SetAsInteger(varejoitens::InteiroCampo(*QueryPV, "pvqtdetitens") + 1);
    }
    // Needs the filled line and the stock edit, so it stands after PreencheItem and before
    // LimpaItem.
    AcumulaAtendimentoItem(AtendimentoPV, produto, embalagem,
                           varejoitens::ValorCampo(*QueryPVI, "pviuvemult"),
                           varejoitens::ValorCampo(*QueryPVI, "pviqtde"), Valor(EditEstoque));
    // Read before Post, while the line just filled is still the current one.
    const double bruto =
        varejoitens::ValorCampo(*QueryPVI, "pviqtde") * varejoitens::ValorCampo(*QueryPVI, "pvivv");
    QueryPVI->Post();
    // A passing figure: IncluiItem calls RecalculaTotaisPedido next, which sets Edit11 again from
    // the whole order.
    Edit11->SetText(F("#,#0.00", Valor(Edit11) + bruto));
    MostraPesoEItens();
    // Must stay last, since the steps above still read the edits and ProdutoCarregado.
    LimpaItem();
}

// Fills the current line, which the caller must have put in edit or append mode. The shared part
// runs first because the totals and discounts below are worked out from the pvivv and pvivvate it
// leaves in the line.
void TFormPVvarejo::PreencheItem()
{
    TDataSet &i = *QueryPVI;
    auto campo = [&i](const char *nome) -> TField & {
        return i.FieldByName(QString::fromLatin1(nome));
    };
    const TDadosProdutoPV &d = ProdutoCarregado;
    const double qtde = QtdeDigitadaPV(EditQtde->Text(), QtdeFracionada);
    PreencheLinhaItemPV(i, EditsItem(), d, qtde);
    DefinePreco(campo("pvivunit"), Valor(Edit_Vl_Unidade_div));
    campo("pviprodes").SetAsString(EditProDes->Text());
    campo("pviproref").SetAsString(d.Referencia);
    // For a list price of 10, a sale price of 9 and a quantity of 3, pvivt is 30 and pvivtate 27,
    // while pvivdesc is 1, per unit and not per line, and pvipercdesc is 10.
    DefineMoeda(campo("pvivt"), campo("pvivv").AsFloat() * qtde);
    DefineMoeda(campo("pvivtate"), campo("pvivvate").AsFloat() * qtde);
    DefinePreco(campo("pvivdesc"), campo("pvivv").AsFloat() - campo("pvivvate").AsFloat());
    // The product's weight is per unit sold, so it is multiplied by the quantity; the header
    // weight in GravaItem relies on this line total.
    campo("pvipesob").SetAsFloat(d.PesoBruto * qtde);
    campo("pvifunparcod").SetAsInteger(Sessao.CodigoUsuario);
    campo("pvi_ca").SetAsString(Canal);
    const double bruto = campo("pvivv").AsFloat();
    // A list price of 0 gives 0% instead of a division by zero.
    campo("pvipercdesc")
        .SetAsFloat(bruto > 0 ? (bruto - campo("pvivvate").AsFloat()) / bruto * 100 : 0);
}

void TFormPVvarejo::LimpaItem()
{
    LimpaItemPV(EditsItem());
    // With the remembered code gone, typing the same product again starts a full search. The reset
    // below keeps the last product's divisor and weight out of the next entry.
    codigoProdutoEntrada_.clear();
    ProdutoCarregado = TDadosProdutoPV();
}

void TFormPVvarejo::MostraPesoEItens()
{
    // Shows what the header row holds, so weight and count have to be updated before this is
    // called.
    StatusBar1->Panels()[2].SetText(QStringLiteral("PESO TOTAL: ") +
                                    QueryPV->FieldByName(QStringLiteral("pvpesob")).AsString());
    StatusBar1->Panels()[3].SetText(
        QStringLiteral("Qtde de Ítens: ") +
        QueryPV->FieldByName(QStringLiteral("pvqtdetitens")).AsString());
}

// ---- Totals ----

void TFormPVvarejo::RecalculaTotaisPedido()
{
    const TTotaisPV t = RecalculaTotaisPedidoPV(*QueryPV, *QueryPVI);
    // Edit11 is more than a display: RecalculaPedido and RateiaDescontoGeral read the gross total
    // back from it, so it must be current before they run.
    Edit11->SetText(F("#,#0.00", t.Bruto));
    // An order whose total is 0 shows a blank percentage.
    if (varejoitens::ValorCampo(*QueryPV, "pvvt") != 0)
        Edit10->SetText(F("#,##0.00", t.Percentual));
    else
        Edit10->Clear();
}

// "Item" recomputes the order from its lines, refreshes both edits and stops. "DescV" first turns
// the discount amount into a percentage and then applies it; any other mode applies the percentage
// already in Edit10.
void TFormPVvarejo::RecalculaPedido(const QString &modo)
{
    if (modo == QLatin1String("Item")) {
        const TTotaisPV t = RecalculaPedidoItemPV(*QueryPV, *QueryPVI);
        Edit10->SetText(t.Bruto > 0 ? F("#,##0.00", t.Percentual) : QStringLiteral("0,00"));
        Edit11->SetText(t.Bruto > 0 ? F("#,##0.00", t.Bruto) : QStringLiteral("0,00"));
        return;
    }
    if (modo == QLatin1String("DescV")) {
        // A discount of 25 on a gross total of 200 becomes 12.5. With no gross total the
        // percentage is 0.
        const double subtotal = Valor(Edit11);
        Edit10->SetText(FloatToStr(
            subtotal > 0 ? varejoitens::ValorCampo(*QueryPV, "pvdesc") * 100 / subtotal : 0));
    }
    // The percentage is read back from the edit, so the amount converted above and a percentage
    // typed by the user take the same path.
    AplicaPercentualPV(*QueryPV, *QueryPVI, Valor(Edit10));
}

void TFormPVvarejo::RateiaDescontoGeral(double valor, double percentual)
{
    // The gross total comes from the screen, so the totals must have been recalculated since the
    // last change of lines.
    RateiaDescontoGeralPV(*QueryPV, *QueryPVI, Valor(Edit11), valor, percentual);
}

double TFormPVvarejo::SomaDiferencaPrecos()
{
    return SomaDiferencaPrecosPV(*QueryPVI);
}

// ---- Basket ----

void TFormPVvarejo::sbCestaClick(QObject *)
{
    // The basket changes the order's lines, so it opens only while the order is being edited.
    if (!Editando())
        return;
    TFrmAddCesta::Mostra(*this);
}

TDataSet &TFormPVvarejo::ItensCesta()
{
    return *QueryPVI;
}

TDataSet &TFormPVvarejo::CabecalhoCesta()
{
    return *QueryPV;
}

double TFormPVvarejo::PesoCesta() const
{
    return varejoitens::ValorCampo(*QueryPV, "pvpesob");
}

void TFormPVvarejo::DefinePesoCesta(double peso)
{
    // Rounded to four places, so 12.34567 is stored as 12.3457; the status bar is refreshed at
    // once to match.
    QueryPV->FieldByName(QStringLiteral("pvpesob")).SetAsFloat(SimpleRoundTo(peso, -4));
    MostraPesoEItens();
}

// Prices the whole basket with one call, using the client, plan and seller now in the header. The
// answers are matched to the items by position, so the list must not be reordered between building
// it and reading the prices.
void TFormPVvarejo::PrecificaItensCesta(QList<TItemCestaPreco> &itens)
{
    std::vector<TItemPrecoTabela> linhas;
    for (const TItemCestaPreco &i : itens)
        linhas.push_back({i.Produto, i.Embalagem});
    const TContextoVarejo c = ContextoVarejo();
    const std::vector<double> precos = RetornaPrecosItensTabela(
        Canal, c.Cliente, LivroPreco, ColunaPrecoPlano, c.Plano, c.RCA, true, linhas);
    // Stops at the shorter of the two lists: an item without an answer keeps the price and flag it
    // came with. A price of 0 is stored but marked as having no price.
    for (int i = 0; i < itens.size() && std::size_t(i) < precos.size(); ++i) {
        itens[i].Preco = precos[std::size_t(i)];
        itens[i].TemPreco = precos[std::size_t(i)] > 0;
    }
}

// Gives a basket line the fields that PreencheItem gives a typed one. Product, packaging, quantity
// and both prices must already be in the line, as the weight and the totals are derived from them.
void TFormPVvarejo::CompletaItemCesta(TDataSet &itens)
{
    auto campo = [&itens](const char *nome) -> TField & {
        return itens.FieldByName(QString::fromLatin1(nome));
    };
    const int produto = campo("pviprocod").AsInteger();
    const int embalagem = campo("pviuvessegcod").AsInteger();
    // All the joins are inner, so a product lacking any of the joined rows yields nothing; the
    // line then gets blank texts and a weight of 0 instead of failing.
    auto d = AbreConsultaSQL(
        QStringLiteral("select cast(segdes||' '||marcasdes||' '||ssegdes as varchar(254)), proref, "
                       "uvepesob from pro join seg on segcod=prosegcod join marcas on "
                       "marcascod=promarcascod join uve on uveestprocod=procod and uvessegcod=:0 "
                       "join sseg on ssegcod=uvessegcod where procod=:1"),
        VarArrayOf({embalagem, produto}));
    const double qtde = campo("pviqtde").AsFloat();
    campo("pviqtdeate").SetAsFloat(qtde);
    campo("pviprodes").SetAsString(d->IsEmpty() ? QString() : d->Fields(0).AsString());
    campo("pviproref").SetAsString(d->IsEmpty() ? QString() : d->Fields(1).AsString());
    // A unit weight of 2.5 and a quantity of 4 give 10.
    campo("pvipesob").SetAsFloat(d->IsEmpty() ? 0 : d->Fields(2).AsFloat() * qtde);
    DefinePreco(campo("pvi_val_vendido"), campo("pvivvate").AsFloat());
    DefineMoeda(campo("pvivt"), campo("pvivv").AsFloat() * qtde);
    DefineMoeda(campo("pvivtate"), campo("pvivvate").AsFloat() * qtde);
    // Basket lines are recorded with no discount and no promotion; PreencheItem, by contrast,
    // derives the discount from the two prices.
    campo("pvivdesc").SetAsFloat(0);
    campo("pvipercdesc").SetAsFloat(0);
    campo("pvipopcod").SetAsInteger(0);
    campo("pvifunparcod").SetAsInteger(Sessao.CodigoUsuario);
    campo("pvi_ca").SetAsString(Canal);
}

void TFormPVvarejo::GravaItensCesta()
{
    // Run once the basket's lines are in the dataset: it brings the totals and the status bar up
    // to date, and the lines themselves stay cached until the order is saved.
    RecalculaTotaisPedido();
    MostraPesoEItens();
}
