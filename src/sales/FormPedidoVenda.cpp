/*
 * Holds what the sales order screens share: the header and item queries, toolbar, product line
 * boxes, lookups, saving and the client checks. A screen first has the queries and controls
 * created, then wires the events, because the wiring dereferences them. Edits stay in the cached
 * updates of QueryPV and QueryPVI until GravaPedidoEItens posts the header and sends the pending
 * writes in one batch inside a transaction; Desiste throws them away instead. The free functions
 * at the end decide whether a client may receive an order, from the client's own block flag and
 * from overdue or returned documents.
 */
#include "sales/FormPedidoVenda.h"

#include "core/controls/FiltrosTecla.h"
#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/ControleTransacao.h"
#include "core/data/Sessao.h"
#include "core/forms/BarraBotoes.h"
#include "core/forms/FormMens.h"
#include "core/forms/PrivilegiosTela.h"
#include "core/forms/RegistroForms.h"
#include "core/listings/CriadorLookup.h"
#include "core/listings/EstadoLookup.h"
#include "core/system/UtilSistema.h"
#include "core/validation/Excecoes.h"
#include "platform/db/TCommandBatch.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/db/TUpdateSQL.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Variant.h"
#include "platform/ui/Button.h"
#include "platform/ui/Colors.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Memo.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/ToolBar.h"
#include "registrations/RegistroEmEdicao.h"
#include "sales/DescontoCabecalhoPV.h"
#include "sales/FormExc.h"
#include "sales/FormExt.h"
#include "sales/FormPVLinhas.h"
#include "sales/ImpressaoPedido.h"
#include "sales/ReservaEstoque.h"
#include "sales/RotinasItensPV.h"
#include "sales/TravasPedido.h"
#include "sales/ValidadorItemPV.h"
#include "shell/ModeloPrivAcaoUsuario.h"
#include "shell/RegistroTelas.h"

#include <QDateTime>

#include <algorithm>
#include <cmath>

TFormPedidoVenda::TFormPedidoVenda(QWidget *parent, const QString &nome, const QString &titulo)
    : TFormBase(parent)
{
    setObjectName(nome);
    SetCaption(titulo);
    SetKeyPreview(true);
}

TFormPedidoVenda::~TFormPedidoVenda() = default;

// Inserting counts as editing too, so a new order is protected by the same guards as a changed one
// in Desiste, the lookup buttons and PedidoParaAlterar.
bool TFormPedidoVenda::Editando() const
{
    return QueryPV->State() == dsEdit || QueryPV->State() == dsInsert;
}

// Returns 0 while the query is closed, so callers can test for "no order" without checking the
// query. A new order also carries 0 until CarimbaPedido numbers it.
int TFormPedidoVenda::CodigoPedidoTela() const
{
    return QueryPV->Active() ? QueryPV->FieldByName(QStringLiteral("pvcod")).AsInteger() : 0;
}

int TFormPedidoVenda::EmpresaPedidoTela() const
{
    return QueryPV->Active() ? QueryPV->FieldByName(QStringLiteral("pvempparcod")).AsInteger() : 0;
}

// Packs what the print routine needs. AbreDados runs later and reads the order code and company at
// that moment, so it follows whichever order is then on screen. It keeps bare pointers to both
// queries, which must therefore outlive the returned object. The header query must take the order
// code as its first parameter and the company as its second.
TImpressaoPedido TFormPedidoVenda::ImpressaoPedidoTela(TToolButton *botao, TQuery *cabecalho,
                                                       TQuery *itens) const
{
    TImpressaoPedido impressao;
    // The method is const but Tela takes a non-const form, hence the cast.
    impressao.Tela = const_cast<TFormPedidoVenda *>(this);
    impressao.Botao = botao;
    impressao.AbreDados = [this, cabecalho, itens] {
        // The items are closed along with the header so they don't keep rows of the order printed
        // before; this function reopens just the header.
        itens->Close();
        cabecalho->Close();
        cabecalho->Params()[0].SetAsInteger(CodigoPedidoTela());
        cabecalho->Params()[1].SetAsInteger(EmpresaPedidoTela());
        cabecalho->Open();
    };
    impressao.Pedido = cabecalho;
    impressao.Itens = itens;
    impressao.PedidoTela = QueryPV;
    return impressao;
}

// Creates both queries with cached updates, so a post stays in memory until the updates are added
// to a batch. It must run before anything that touches QueryPV. The header text needs the order
// code as parameter 0 and the company as parameter 1, because AbrePedido fills them by position.
// An empty exclusao leaves the delete statement unset, and an empty sqlItens leaves the item query
// without text, to be given before it is opened.
void TFormPedidoVenda::CriaDadosPedido(const QString &sqlCabecalho, const QString &exclusao,
                                       const QString &sqlItens)
{
    QueryPV = new TQuery(&dbvux(), this);
    QueryPV->setObjectName(QStringLiteral("QueryPV"));
    QueryPV->SQL().SetText(sqlCabecalho);
    QueryPV->SetCachedUpdates(true);
    UsPV = new TUpdateSQL(this);
    UsPV->setObjectName(QStringLiteral("UsPV"));
    if (!exclusao.isEmpty())
        UsPV->DeleteSQL().SetText(exclusao);
    QueryPV->SetUpdateObject(UsPV);
    QueryPVI = new TQuery(&dbvux(), this);
    QueryPVI->setObjectName(QStringLiteral("QueryPVI"));
    if (!sqlItens.isEmpty())
        QueryPVI->SQL().SetText(sqlItens);
    QueryPVI->SetCachedUpdates(true);
    UsPVI = new TUpdateSQL(this);
    UsPVI->setObjectName(QStringLiteral("UsPVI"));
    QueryPVI->SetUpdateObject(UsPVI);
}

void TFormPedidoVenda::CriaBarraPedido()
{
    ToolBar1 = CriaBarraBotoes(this);
    AdicionaBarraTopo(ToolBar1);
}

// A negative imagem continues from the button added before: after one created with image 5, the
// next two negative ones get 6 and 7. Without a hint the caption serves, minus its accelerator
// mark, so "&Novo" gives "Novo".
TToolButton *TFormPedidoVenda::BotaoBarra(const char *nome, const char *caption, const char *dica,
                                          int imagem)
{
    if (imagem < 0)
        imagem = imagemBarra_;
    imagemBarra_ = imagem + 1;
    const QString texto = QString::fromUtf8(caption);
    return AdicionaBotao(ToolBar1, QString::fromLatin1(nome), texto,
                         dica ? QString::fromUtf8(dica) : QString(texto).remove(QLatin1Char('&')),
                         imagem);
}

// Hints are handed out in button order: new, change, save, delete. A shorter list is fine: with
// two hints the last two buttons receive null and BotaoBarra uses their captions.
void TFormPedidoVenda::BotoesRegistroPedido(std::initializer_list<const char *> dicas)
{
    const char *const *dica = dicas.begin();
    auto proxima = [&]() -> const char * { return dica != dicas.end() ? *dica++ : nullptr; };
    tbNovo = BotaoBarra("tbNovo", "&Novo", proxima());
    tbAlterar = BotaoBarra("tbAlterar", "&Alterar", proxima());
    tbGravar = BotaoBarra("tbGravar", "&Gravar", proxima());
    tbExcluir = BotaoBarra("tbExcluir", "&Excluir", proxima());
}

// Must run before PaginaPedido, which makes its sheets children of this page control.
void TFormPedidoVenda::CriaPaginasPedido(QWidget *pai)
{
    PageControl1 = new TPageControl(pai);
    PageControl1->SetName(QStringLiteral("PageControl1"));
}

TTabSheet *TFormPedidoVenda::PaginaPedido(const char *nome, const char *titulo)
{
    auto *p = new TTabSheet(PageControl1);
    p->SetName(QString::fromLatin1(nome));
    p->SetCaption(QString::fromUtf8(titulo));
    return p;
}

// Every button named here, as well as QueryPV and DsPV, must already exist, because each is
// dereferenced at once. Until this runs, cancelling an order does not remove its in-edit mark,
// since AfterCancel is connected here.
void TFormPedidoVenda::LigaEventosPedido()
{
    tbNovo->OnClick = {this, &TFormPedidoVenda::tbNovoClick};
    tbAlterar->OnClick = {this, &TFormPedidoVenda::tbAlterarClick};
    tbGravar->OnClick = {this, &TFormPedidoVenda::tbGravarClick};
    tbExcluir->OnClick = {this, &TFormPedidoVenda::tbExcluirClick};
    tbBuscar->OnClick = {this, &TFormPedidoVenda::tbBuscarClick};
    tbSair->OnClick = {this, &TFormPedidoVenda::tbSairClick};
    QueryPV->OnNewRecord = {this, [this](TDataSet &d) { QueryPVNewRecord(d); }};
    QueryPV->BeforePost = {this, [this](TDataSet &d) { QueryPVBeforePost(d); }};
    QueryPV->AfterCancel = {this, [this](TDataSet &d) { QueryPVAfterCancel(d); }};
    QueryPV->AfterScroll = {this, [this](TDataSet &d) { QueryPVAfterScroll(d); }};
    DsPV->OnStateChange = {this, &TFormPedidoVenda::DsPVStateChange};
}

// Reads the key that FormDestroy writes, so the product search mode chosen in one session of the
// screen is there in the next.
QString TFormPedidoVenda::ModoBuscaGravado()
{
    return LeRegistro(QStringLiteral("pv_bbpro_Caption"));
}

// The search mode is asked for before the base class tears down, while the form's controls can
// still be read. A screen that sets no modoBuscaProduto_ stores nothing.
void TFormPedidoVenda::FormDestroy(QObject *sender)
{
    if (modoBuscaProduto_)
        GravaRegistro(QStringLiteral("pv_bbpro_Caption"), modoBuscaProduto_());
    TFormBase::FormDestroy(sender);
}

void TFormPedidoVenda::tbSairClick(QObject *)
{
    Close();
}

void TFormPedidoVenda::QueryPVNewRecord(TDataSet &) {}

void TFormPedidoVenda::QueryPVBeforePost(TDataSet &) {}

// Releases the in-edit mark of the order the query stands on once the cancel is done. After a
// cancelled insert into an empty query there is no row, the code becomes 0 and no mark is touched.
void TFormPedidoVenda::QueryPVAfterCancel(TDataSet &d)
{
    const int pvcod =
        d.Active() && !d.IsEmpty() ? d.FieldByName(QStringLiteral("pvcod")).AsInteger() : 0;
    if (pvcod > 0)
        MarcaRegistroEmEdicao(false, QStringLiteral("pedido"), pvcod, Sessao.CodigoUsuario);
}

void TFormPedidoVenda::QueryPVAfterScroll(TDataSet &) {}

void TFormPedidoVenda::DsPVStateChange(QObject *) {}

// Cycles "Pro.", "Ref.", "C.B." and back to "Pro.". An unknown or empty mode also lands on "Pro.",
// so a missing stored value still gives a usable mode.
QString TFormPedidoVenda::ProximoModoBuscaProduto(const QString &modo)
{
    return modo == QLatin1String("Pro.")   ? QStringLiteral("Ref.")
           : modo == QLatin1String("Ref.") ? QStringLiteral("C.B.")
                                           : QStringLiteral("Pro.");
}

// Names the dataset lacks are skipped, so one list can serve queries with different columns. The
// edit format is set just when edicao is true; otherwise the field keeps the one it had.
void TFormPedidoVenda::FormataDinheiro(TDataSet &dataSet,
                                       std::initializer_list<const char *> campos, bool edicao)
{
    for (const char *nome : campos) {
        TField *campo = dataSet.FindField(QString::fromLatin1(nome));
        if (!campo)
            continue;
        campo->SetDisplayFormat(QStringLiteral("#,##0.00"));
        if (edicao)
            campo->SetEditFormat(QStringLiteral("#,##0.00"));
    }
}

// Skips a null, hidden or disabled control, so callers can pass whatever control they have without
// testing it.
void TFormPedidoVenda::FocaControle(QWidget *controle)
{
    if (controle && controle->isVisible() && controle->isEnabled())
        controle->setFocus();
}

// The focus moves after the message is dismissed, so the user returns straight to the box to
// correct.
void TFormPedidoVenda::MostraRecusaLinha(const QString &texto, bool informacao, QWidget *foco)
{
    MostraMensagem(texto, informacao ? MENS_INFORMACAO : MENS_ADVERTENCIA);
    FocaControle(foco);
}

// The column name is pasted into the statement because a bound parameter cannot stand for a
// column; pass fixed names here, not typed text. The company is bound normally. Each call is one
// query.
QString TFormPedidoVenda::ConfPedido(const QString &coluna)
{
    return RetornaValorSQL(
               QStringLiteral("select %1 from conf where confempparcod = :0").arg(coluna),
               Sessao.CodigoEmpresa)
        .AsString();
}

// Just an exact "S" switches a setting on; a blank, a lowercase "s" or any other text counts as
// off.
bool TFormPedidoVenda::ConfSPedido(const QString &coluna)
{
    return ConfPedido(coluna) == QLatin1String("S");
}

// Copies the settings into members, so a later change in conf is not noticed until this runs
// again. The last one is a permission of the user, not a setting of the company.
void TFormPedidoVenda::LeConfiguracaoPedido()
{
    AlteraPlano = ConfSPedido(QStringLiteral("conf_altera_pp"));
    UsaSolicitacaoDesconto = ConfSPedido(QStringLiteral("confusasolicitautorizdesc"));
    TravaSemEstoque = ConfSPedido(QStringLiteral("conftravaprodutosemestoque"));
    TravaSemEstoqueCont = ConfSPedido(QStringLiteral("conftravaprodutosemestoquecont"));
    UsaCortes = ConfSPedido(QStringLiteral("conf_usa_cortes"));
    BloqueiaGrupoCliente = ConfSPedido(QStringLiteral("confbloqgrupocliente"));
    AlterarPedidoMapeado =
        ModeloPrivAcaoUsuario::PossuiAcao(ModeloPrivAcaoUsuario::AcaoAlterarPedidoMapeado);
}

// Runs the header check, which refuses by throwing, and turns the exception into a message and a
// false result. The dataset exception is caught first because it has its own display, which
// receives the code box. limpaCodigo matters just for the general exception, where it empties the
// code so that the refused product does not remain typed.
bool TFormPedidoVenda::CabecalhoAceitaProduto(const std::function<void()> &valida, bool limpaCodigo)
{
    TEdit *codigo = EditsLinha().Produto.Codigo;
    try {
        valida();
        return true;
    } catch (const TExcecaoDataSet &e) {
        MostraRecusaCabecalhoItemPV(PageControl1, codigo, e);
    } catch (const Exception &e) {
        PageControl1->SetActivePageIndex(0);
        if (limpaCodigo && codigo)
            codigo->Clear();
        MostraMensagem(e.Message(), MENS_ADVERTENCIA);
    }
    return false;
}

// Checks the seller before the client and reports one gap at a time. With both missing, the user
// is asked for the R.C.A. and focus goes to vendedor; the client is asked for on the next attempt.
// An empty field reads as 0 and so counts as missing.
bool TFormPedidoVenda::VendedorEClienteInformados(const char *campoVendedor, TEdit *codigo,
                                                  TTabSheet *cabecalho, QWidget *vendedor,
                                                  QWidget *cliente)
{
    const std::pair<const char *, QWidget *> falta =
        QueryPV->FieldByName(QString::fromLatin1(campoVendedor)).AsInteger() <= 0
            ? std::pair<const char *, QWidget *>{"Informe o R.C.A. deste pedido", vendedor}
        : QueryPV->FieldByName(QStringLiteral("pvcliparcod")).AsInteger() <= 0
            ? std::pair<const char *, QWidget *>{"Informe o cliente deste pedido", cliente}
            : std::pair<const char *, QWidget *>{nullptr, nullptr};
    if (!falta.first)
        return true;
    MostraMensagem(QString::fromUtf8(falta.first), MENS_ADVERTENCIA);
    if (codigo)
        codigo->Clear();
    // The header page is shown before the focus moves, because FocaControle ignores a control on a
    // page that is not visible.
    if (cabecalho)
        PageControl1->SetActivePage(cabecalho);
    FocaControle(falta.second);
    return false;
}

// Gives a set with no edits assigned. CabecalhoAceitaProduto and Mostra test for null before using
// a box, but CarregaLinhaGravada and AplicaFaixaQuantidade need real ones.
TFormPedidoVenda::TEditsLinha TFormPedidoVenda::EditsLinha() const
{
    return {};
}

void TFormPedidoVenda::EditProCodEnter(QObject *sender)
{
    const TEditsProduto e = EditsLinha().Produto;
    RegistraCodigoEntrada(sender, {e.Descricao, e.Embalagem, e.DescricaoEmbalagem, e.Master});
}

// A changed code makes the descriptions beside it stale, the unit included, so those boxes are
// passed for clearing. Code that fills the line must for this reason write the product code before
// the descriptions.
void TFormPedidoVenda::EditProCodChange(QObject *sender)
{
    const TEditsProduto e = EditsLinha().Produto;
    LimpaDescricoesCodigo(sender,
                          {e.Descricao, e.Embalagem, e.DescricaoEmbalagem, e.Master, e.Unidade});
}

void TFormPedidoVenda::EditProCodKeyPress(QObject *sender, QChar &key)
{
    const TEditsLinha e = EditsLinha();
    EspacoAbreListagem(sender, key, QueryPV, e.BotaoBusca);
    // The listing shortcut may have consumed the key by setting it to null; the numeric filter
    // must then leave it alone.
    if (!key.isNull())
        TeclaCodigoProduto(key, e.Modo);
}

// Just the "Pro." mode is limited to digits; the other search modes take the key as typed, so they
// can hold letters.
void TFormPedidoVenda::TeclaCodigoProduto(QChar &key, const QString &modo)
{
    if (modo == QLatin1String("Pro."))
        FiltraTeclaNumerica(key);
}

// A refused minus sign is already dealt with, so the decimal filter runs just for the other keys.
void TFormPedidoVenda::TeclaPrecoVenda(QChar &key, const QString &texto, bool variasVirgulas)
{
    if (!RecusaSinalNegativo(key))
        FiltraTeclaDecimal(key, texto, false, variasVirgulas);
}

QString TFormPedidoVenda::RecusaPercentualLinha(const QString &texto, const QString &nome,
                                                bool aceitaAumento)
{
    const double percentual = ExtraiValor(texto);
    if (!aceitaAumento)
        return PercentualDescontoValido(percentual) ? QString() : MensagemPercentualDesconto(nome);
    if (percentual > 100)
        return QStringLiteral("O valor de: ") + nome +
               QStringLiteral(" não pode ser maior que 100,00.");
    return QString();
}

namespace {

// Ignores a null edit, which lets screens without some of the boxes share the filling methods
// below.
void Mostra(TEdit *edit, const QString &texto)
{
    if (edit)
        edit->SetText(texto);
}

} // namespace

// Looks the product up by the typed code and packaging; text that is not a number becomes 0.
// Codigo and Embalagem are read directly and must exist, while the boxes being filled may be null.
// When nothing is found, they keep what they show.
void TFormPedidoVenda::MostraEmbalagemEscolhida(const TEditsProduto &e)
{
    const TProdutoEmbalagemPV p = LeProdutoEmbalagemPV(e.Codigo->Text().trimmed().toInt(),
                                                       e.Embalagem->Text().trimmed().toInt());
    if (!p.Encontrado)
        return;
    Mostra(e.Descricao, p.Descricao);
    Mostra(e.DescricaoEmbalagem, p.DescricaoEmbalagem);
    Mostra(e.Unidade, p.Unidade);
    Mostra(e.Master, p.Master);
}

void TFormPedidoVenda::MostraProdutoDigitado(const TEditsProduto &e,
                                             const TProdutoDigitadoPV &linha)
{
    // The code first: its change clears the descriptions.
    Mostra(e.Codigo, QString::number(linha.Produto));
    Mostra(e.Embalagem, linha.Embalagem);
    Mostra(e.DescricaoEmbalagem, linha.DescricaoEmbalagem);
    Mostra(e.Master, linha.Master);
    Mostra(e.Unidade, linha.Unidade);
    Mostra(e.Descricao, linha.Descricao);
}

// Fills the line boxes from the current row of QueryPVI, which must be open and placed on the
// wanted line. The product code is not written here, so its change event does not wipe the
// descriptions. VlVenda must exist, since it is used without a null test; the other boxes may be
// absent.
void TFormPedidoVenda::CarregaLinhaGravada(const TEditsLinha &e, const char *formatoUnit,
                                           const char *formatoPreco)
{
    auto texto = [this](const char *nome) {
        return QueryPVI->FieldByName(QString::fromLatin1(nome)).AsString();
    };
    auto valor = [this](const char *nome) {
        return QueryPVI->FieldByName(QString::fromLatin1(nome)).AsFloat();
    };
    Mostra(e.Produto.Descricao, texto("prodes"));
    Mostra(e.Produto.DescricaoEmbalagem, texto("pviuvedes"));
    Mostra(e.Produto.Unidade, texto("pviuveun"));
    Mostra(e.Produto.Embalagem, texto("pviuvecod"));
    using LinhasPV::F;
    Mostra(e.VlUnit, F(formatoUnit, valor("vlunit")));
    Mostra(e.VlProduto, F(formatoPreco, valor("pvivltab")));
    Mostra(e.VlVenda, F(formatoPreco, valor("pvivlven")));
    Mostra(e.PercDescAplicado, F(formatoPreco, valor("percdesc")));
    // The quantity keeps its own decimals rather than the price format, so 2.125 is not shown
    // rounded to two places.
    Mostra(e.Qtde, FloatToStr(valor("pviqtde")));
    Mostra(e.DescQtdeCod, texto("pvidescqtdecod"));
    Mostra(e.Promocao, texto("pvipromcod"));
    // The sale price gets the focus with its text selected, so the first key typed replaces it.
    // The test avoids focusing a box that is hidden or disabled at that moment.
    if (e.VlVenda->CanFocus())
        e.VlVenda->SetFocus();
    e.VlVenda->SelectAll();
}

// A screen without the tier query gets an empty list, which the callers treat as a product with no
// quantity discount.
std::vector<TFaixaDescontoQtde> TFormPedidoVenda::FaixasDescontoQtde()
{
    return QDescQtde ? FaixasDescontoQtdePV(*QDescQtde) : std::vector<TFaixaDescontoQtde>();
}

// Builds one text line per tier; from 10 to 20 with a rate of 5 it lists 10 to 20 and a discount
// of 5 percent. The text staying empty is what shows that there are no tiers.
void TFormPedidoVenda::bbDescQtdeClick(QObject *)
{
    QString texto;
    for (const TFaixaDescontoQtde &f : FaixasDescontoQtde())
        texto += QStringLiteral("\r\n de ") + FloatToStr(f.De) + QStringLiteral(" à ") +
                 FloatToStr(f.Ate) + QStringLiteral(" quantidades => ") +
                 LinhasPV::F("#,##0.00", f.Taxa) + QStringLiteral("% de desconto ");
    if (texto.isEmpty())
        texto = QStringLiteral("Nenhum desconto por quantidade encontrado para esse produto.");
    MostraMensagem(texto, MENS_INFORMACAO);
}

// Puts the tier matching the typed quantity into the price, discount and tier code boxes, and
// returns whether one applies. Pass aplicada as true when the boxes currently hold a tier's price:
// without a matching tier, that is what sends the sale price back to VlProduto and the discount to
// zero. With false, a price the user typed is left untouched.
bool TFormPedidoVenda::AplicaFaixaQuantidade(const TEditsLinha &e,
                                             const std::vector<TFaixaDescontoQtde> &faixas,
                                             bool aplicada, const char *zero,
                                             const char *formatoTaxa, const char *formatoVenda)
{
    using LinhasPV::F;
    using LinhasPV::Valor;
    // Fractions are cut off before the search, so a quantity of 9.9 is looked up as 9 and does not
    // reach a tier starting at 10.
    const TFaixaDescontoQtde *faixa =
        TValidadorItemPV::FaixaDaQuantidade(faixas, std::trunc(Valor(e.Qtde)));
    if (!faixa) {
        // The price returns to the price book's.
        if (aplicada) {
            e.PercDescAplicado->SetText(QString::fromLatin1(zero));
            e.VlVenda->SetText(e.VlProduto->Text());
        }
        e.DescQtdeCod->Clear();
        return false;
    }
    const double vlProduto = Valor(e.VlProduto);
    // A tier with a fixed price takes precedence over its rate. With a list price of 50 and a
    // fixed price of 45, the discount is (50 - 45) * 100 / 50 = 10.00. It is worked out from the
    // text just written, so it agrees with the rounded price on screen. A list price of 0 skips
    // the division and leaves the percentage as it was.
    if (faixa->Valor > 0) {
        e.VlVenda->SetText(F("#,##0.00", faixa->Valor));
        if (vlProduto > 0)
            e.PercDescAplicado->SetText(
                F("#0.00", (vlProduto - Valor(e.VlVenda)) * 100 / vlProduto));
    } else {
        // With just a rate, the price follows from it: a rate of 5 on a list price of 80 gives 80
        // - 5 * 80 / 100 = 76.
        e.PercDescAplicado->SetText(F(formatoTaxa, faixa->Taxa));
        e.VlVenda->SetText(F(formatoVenda, vlProduto - faixa->Taxa * vlProduto / 100));
    }
    e.DescQtdeCod->SetText(QString::number(faixa->Codigo));
    return true;
}

// Agrees to every discard. A false result here makes Desiste stop before cancelling, with the
// order still in edit.
bool TFormPedidoVenda::DescartaEdicao(int, int)
{
    return true;
}

// Returns true when nothing is being edited or the edit was discarded, and false when the user or
// DescartaEdicao keeps it. The order's key is read first, because after the cancel the query may
// no longer stand on that row.
bool TFormPedidoVenda::Desiste()
{
    if (!Editando())
        return true;
    if (MostraMensagem(QStringLiteral("Deseja realmente desistir da operação?"),
                       MENS_CONFIRMACAO) != mrYes)
        return false;
    const int pvcod = CodigoPedidoTela();
    const int empresa = EmpresaPedidoTela();
    if (!DescartaEdicao(pvcod, empresa))
        return false;
    // Must be read before Cancel, which ends the edit state. An existing order is then reopened to
    // show what the database holds; a cancelled new order has no stored row to reopen.
    const bool eraEdicao = QueryPV->State() == dsEdit;
    QueryPV->Cancel();
    QueryPV->CancelUpdates();
    if (eraEdicao)
        AbrePedido(pvcod, empresa);
    DsPVStateChange(DsPV);
    return true;
}

// While editing, this just offers to abandon the changes and leaves the screen open, so closing
// takes a second call.
void TFormPedidoVenda::FechaOuDesiste()
{
    if (!Editando())
        Close();
    else
        Desiste();
}

// Does nothing without item rows. After the authorisation display, a result of 2 leaves the screen
// as it is. Otherwise an order being viewed is reopened to pick up its stored state, while one
// being edited is not, as reopening would lose the unsaved changes.
void TFormPedidoVenda::MostraDetalhesBloqueio()
{
    if (!QueryPVI || !QueryPVI->Active() || QueryPVI->IsEmpty())
        return;
    const int pvcod = CodigoPedidoTela();
    const int empresa = EmpresaPedidoTela();
    const int situacao = MostraSituacaoAutorizacaoPV(pvcod);
    if (situacao == 2)
        return;
    if (!Editando()) {
        AbrePedido(pvcod, empresa);
        DsPVStateChange(DsPV);
    } else if (situacao == 0) {
        // Changes the edited row alone; the flag reaches the database with the next save of the
        // order.
        QueryPV->FieldByName(QStringLiteral("pvbloq")).SetAsString(QStringLiteral("N"));
    }
}

// Returns true once the user confirmed and the dialog was closed, whatever happened inside it, so
// true does not prove that the order is gone. The key and data source are set before ShowModal, as
// the dialog works from them.
bool TFormPedidoVenda::ExcluiPedido(const QString &chave)
{
    if (MostraMensagem(QStringLiteral("Tem certeza que deseja excluir esse pedido?"),
                       MENS_CONFIRMACAO) != mrYes)
        return false;
    TFormExc *dialogo = CreateForm<TFormExc>();
    dialogo->Chave = chave;
    dialogo->FonteOrigem = DsPV;
    dialogo->ShowModal();
    dialogo->Release();
    return true;
}

// Appends to the batch without executing it, so the caller must run it within a transaction for
// the locks to last until the commit. Just posted changes are in the caches, so the header must be
// posted before this. With nothing pending the batch stays as it came, which lets the caller skip
// the round trip. Pending lines alone are enough to add the locks and the reservation steps.
void TFormPedidoVenda::AdicionaEscritasPedido(TCommandBatch &lote, bool itens)
{
    const bool linhas = itens && QueryPVI && QueryPVI->Active() && QueryPVI->UpdatesPending();
    if (!QueryPV->UpdatesPending() && !linhas)
        return;
    // The order and its lines locked first (the program's lock order); what the lines hold of
    // the kept reservation is kept before the writes and the stock rows whose share they change
    // are moved after them, in the same round trip. A line deleted, or an order's status
    // changed, releases what it held at once, not at the save.
    const int pedido = CodigoPedidoTela();
    const int empresa = EmpresaPedidoTela();
    TTravasPedido travas;
    travas.Empresa = empresa;
    travas.Pedidos = {pedido};
    travas.Linhas = true;
    travas.Adiciona(lote);
    AdicionaGuardaReservaPedido(lote, empresa, pedido);
    // The header first, then the items.
    QueryPV->AddUpdatesTo(lote);
    if (linhas)
        QueryPVI->AddUpdatesTo(lote);
    AdicionaAjusteReservaPedido(lote, empresa, pedido);
}

// Saves the header and items together and leaves the order in edit again, so the user can go on
// working. On failure the caller receives the exception, with the changes still pending for
// another attempt.
void TFormPedidoVenda::GravaPedidoEItens()
{
    // What the controls hold goes into the header first; the post and the return to edit then
    // pass without telling the controls (the screen's state is set once, at the end, instead of
    // for a moment of browsing in between).
    const bool editando = Editando();
    if (editando)
        QueryPV->UpdateRecord();
    QueryPV->DisableControls();
    try {
        QueryPV->Post();
        // Lives inside the try block, so on an exception it has already been destroyed when the
        // handler starts.
        TEscopoTransacao transacao(this);
        // The header and the items: one round trip for both.
        TCommandBatch lote(dbvux());
        AdicionaEscritasPedido(lote, true);
        if (lote.Count() > 0)
            lote.Execute();
        // The caches forget their changes once the rows are durable: at this commit, or at the
        // commit of the caller's transaction (a general discount writes inside its own).
        TControleTransacao::AposConfirmar([this] {
            // Clearing the caches any earlier would lose the pending changes if the commit then
            // failed, and a second save would find nothing to write.
            QueryPV->CommitUpdates();
            if (QueryPVI && QueryPVI->Active())
                QueryPVI->CommitUpdates();
        });
        transacao.Confirmar();
        QueryPV->Edit();
    } catch (...) {
        // A failed write keeps the changes pending and the order in edit; nothing is read while
        // the caller's transaction may still be the failed one.
        if (editando && QueryPV->State() == dsBrowse)
            QueryPV->Edit();
        // Pairs with DisableControls on the failure path; without it the bound controls would stay
        // frozen after an error.
        QueryPV->EnableControls();
        throw;
    }
    QueryPV->EnableControls();
}

// Returns the code of the order that may enter edit, or 0 when the query is closed or empty or an
// edit is already running. Callers should test the result and not empresa, which can be filled
// while the code is 0.
int TFormPedidoVenda::PedidoParaAlterar(int &empresa) const
{
    empresa = 0;
    if (!QueryPV->Active() || QueryPV->IsEmpty() || Editando())
        return 0;
    empresa = EmpresaPedidoTela();
    return std::max(CodigoPedidoTela(), 0);
}

// Ties a new line to the order on screen by company and code, so the header must already have its
// real number: a line created while the code is still 0 would point to order 0. The served
// quantities start at 0 rather than NULL.
void TFormPedidoVenda::PreencheNovaLinha(TDataSet &d) const
{
    d.FieldByName(QStringLiteral("pvipvempparcod")).SetAsInteger(EmpresaPedidoTela());
    d.FieldByName(QStringLiteral("pvipvcod")).SetAsInteger(CodigoPedidoTela());
    for (const char *zero : {"pviqtdeate", "pviqtdeatecar"})
        d.FieldByName(QString::fromLatin1(zero)).SetAsInteger(0);
}

// One reading of the server clock fills both dates, so they are identical and do not depend on the
// workstation's time. The status set here and the one in PreencheNovoPedido share a field, so
// whichever runs last decides it.
void TFormPedidoVenda::DatasNovoPedido(TDataSet &d)
{
    d.FieldByName(QStringLiteral("pvsta")).SetAsString(QStringLiteral("AA"));
    const QDateTime agora = DataHoraServidor();
    d.FieldByName(QStringLiteral("pvdprog")).SetAsDateTime(agora);
    d.FieldByName(QStringLiteral("pvdlanc")).SetAsDateTime(agora);
    d.FieldByName(QStringLiteral("pvacompanhamento")).SetAsString(QStringLiteral("N"));
}

// Gives a new order its starting values for the current company. The status is "AP" when
// conf_usa_pv_orc is "S" and "AA" otherwise. The code stays 0 until CarimbaPedido takes a real
// number, so CodigoPedidoTela reports no order in the meantime. Totals, freight and insurance
// start at 0 instead of NULL.
void TFormPedidoVenda::PreencheNovoPedido(TDataSet &d, const QString &canal)
{
    const bool orcamento = RetornaValorSQL(QStringLiteral("select conf_usa_pv_orc from conf "
                                                          "where confempparcod = :0"),
                                           Sessao.CodigoEmpresa)
                               .AsString() == QLatin1String("S");
    d.FieldByName(QStringLiteral("pvsta"))
        .SetAsString(orcamento ? QStringLiteral("AP") : QStringLiteral("AA"));
    d.FieldByName(QStringLiteral("pvsit")).SetAsString(QStringLiteral("DIGITANDO"));
    d.FieldByName(QStringLiteral("pvcanal")).SetAsString(canal);
    d.FieldByName(QStringLiteral("pvcod")).SetAsInteger(0);
    d.FieldByName(QStringLiteral("pvempparcod")).SetAsInteger(Sessao.CodigoEmpresa);
    for (const char *zero :
         {"pvvltotal", "pvvltotalate", "pvvltotalatecar", "pvcol", "pvvlfrete", "pvvlseguro"})
        d.FieldByName(QString::fromLatin1(zero)).SetAsInteger(0);
    d.FieldByName(QStringLiteral("pvdtprog")).SetAsDateTime(DataHoraServidor());
    d.FieldByName(QStringLiteral("pvbloq")).SetAsString(QStringLiteral("N"));
    d.FieldByName(QStringLiteral("pvtipofrete")).SetAsString(QStringLiteral("0"));
}

// Must run while the row is still in insert or edit, before it is posted. An insert takes the next
// sequence number for both pvcod and pvnumped; a save that fails afterwards leaves a gap, since a
// sequence does not go back. For an edit, primeiraAlteracao keeps the first person who changed the
// order: if pvaltusuparcod already holds 12, it stays 12. With false, each edit is stamped anew.
void TFormPedidoVenda::CarimbaPedido(TDataSet &d, bool primeiraAlteracao)
{
    if (d.State() == dsInsert) {
        const int pvcod =
            RetornaValorSQL(QStringLiteral("Select nextval('pv_pvcod_seq')")).AsInteger();
        d.FieldByName(QStringLiteral("pvcod")).SetAsInteger(pvcod);
        d.FieldByName(QStringLiteral("pvnumped")).SetAsInteger(pvcod);
        d.FieldByName(QStringLiteral("pvcadusuparcod")).SetAsInteger(Sessao.CodigoUsuario);
        d.FieldByName(QStringLiteral("pvcadhorario"))
            .SetAsDateTime(RetornaValorSQL(QStringLiteral("select now()")).AsDateTime());
    } else if (d.State() == dsEdit &&
               (!primeiraAlteracao ||
                d.FieldByName(QStringLiteral("pvaltusuparcod")).AsInteger() <= 0)) {
        d.FieldByName(QStringLiteral("pvaltusuparcod")).SetAsInteger(Sessao.CodigoUsuario);
        d.FieldByName(QStringLiteral("pvalthorario"))
            .SetAsDateTime(RetornaValorSQL(QStringLiteral("select now()")).AsDateTime());
    }
    // The delivery address and the consumed pre-authorised discount are NULL for none (their
    // keys refuse 0), whatever was left in their boxes.
    for (const char *nenhum : {"pvcliendcod", "pvdescpvcod"}) {
        TField &campo = d.FieldByName(QString::fromLatin1(nenhum));
        // A field that is already NULL is left alone, so it is not written without need.
        if (!campo.IsNull() && campo.AsInteger() == 0)
            campo.Clear();
    }
}

// The query is closed first so that it runs again with the new parameters, which are filled by
// position. Reopening replaces the rows in memory, so call it outside an edit, as Desiste does
// after cancelling.
void TFormPedidoVenda::AbrePedido(int pvcod, int empresa)
{
    QueryPV->Close();
    QueryPV->Params()[0].SetAsInteger(pvcod);
    QueryPV->Params()[1].SetAsInteger(empresa);
    QueryPV->Open();
}

// Needs QueryPVI to exist already, so CriaDadosPedido comes first.
void TFormPedidoVenda::CriaFonteItensPedido()
{
    DsPVI = new TDataSource(this);
    DsPVI->setObjectName(QStringLiteral("DsPVI"));
    DsPVI->SetDataSet(QueryPVI);
}

// Creates one lookup per header code and returns them in the order given. The client, billing and
// plan boxes are remembered because BuscaCodigoCabecalho treats them specially. The sql function
// is copied into each lookup, as it is called long after this method returns. The buttons react
// just while the order is being edited, and blocked clients stand out in red in the client list.
QList<TCriadorLookup *>
TFormPedidoVenda::LigaLookupsCabecalho(std::initializer_list<TCodigoCabecalho> codigos,
                                       TDBEdit *cliente, TDBEdit *cobranca, TDBEdit *plano,
                                       const std::function<QString(QObject *, int)> &sql,
                                       const std::function<void(TDBEdit *, bool)> &escolhido)
{
    cabecalhoCliente_ = cliente;
    cabecalhoCobranca_ = cobranca;
    cabecalhoPlano_ = plano;
    codigoEscolhido_ = escolhido;
    QList<TCriadorLookup *> lookups;
    for (const TCodigoCabecalho &c : codigos) {
        TDBEdit *e = c.Codigo;
        TBitBtn *b = c.Botao;
        TCriadorLookup *l = TCriadorLookup::Create(
            e, {c.Descricao}, b,
            [sql](QObject *s, int tipo, QString &texto) { texto = sql(s, tipo); });
        if (e == cliente)
            l->DefinirDestaque(QStringLiteral("clibloq"), QStringLiteral("S"), clRed);
        b->OnClick = [this, e, l, b](QObject *) {
            if (Editando())
                BuscaCodigoCabecalho(e, l, b);
        };
        lookups << l;
    }
    return lookups;
}

// Serves both ways of choosing a code: with the box itself as sender the typed code is checked,
// with anything else the list is opened. Billing and plan depend on the client, so without one
// their field and descriptions are emptied and the focus goes to the client box. Returns true just
// when a code was found and written to the field.
bool TFormPedidoVenda::BuscaCodigoCabecalho(TDBEdit *e, TCriadorLookup *l, QObject *sender)
{
    const bool lista = sender != e;
    if ((e == cabecalhoCobranca_ || e == cabecalhoPlano_) &&
        QueryPV->FieldByName(QStringLiteral("pvcliparcod")).AsInteger() <= 0) {
        MostraMensagem(e == cabecalhoCobranca_ && lista ? QStringLiteral("Informe o cliente")
                                                        : QStringLiteral("Informe o cliente."),
                       MENS_ADVERTENCIA);
        if (TField *f = e->Field())
            f->Clear();
        for (QWidget *d : l->Descricoes())
            DefineTextoControle(d, QString());
        FocaControle(cabecalhoCliente_);
        return false;
    }
    bool achou = false;
    try {
        achou = l->Executar(sender);
    } catch (...) {
        // A typed code whose search failed is wiped so it cannot be taken for a checked one; when
        // the list was opened, the earlier code remains.
        if (!lista)
            DefineTextoControle(e, QString());
        throw;
    }
    if (!achou)
        return false;
    // The field is written before the callback, so that code reading the order there finds the new
    // code.
    EscreveCodigoNoCampo(e);
    if (codigoEscolhido_)
        codigoEscolhido_(e, lista);
    return true;
}

// Writes just when the value differs, so leaving a box unchanged does not modify the row. "007"
// over a field holding 7 writes nothing, an empty box becomes NULL, and text that is not a number
// is stored as 0.
void TFormPedidoVenda::EscreveCodigoNoCampo(TDBEdit *e)
{
    TField *f = e->Field();
    if (!f)
        return;
    const QString texto = e->Text().trimmed();
    if (texto.isEmpty()) {
        if (!f->IsNull())
            f->Clear();
    } else if (f->IsNull() || f->AsInteger() != StrToIntDef(texto, 0)) {
        f->SetAsInteger(StrToIntDef(texto, 0));
    }
}

// Loads the notes straight from the table, outside the header query. The copy in carregada is
// taken back from the memo, not from the database value, so any change the control makes to the
// text on loading is not mistaken for an edit by EscreveObservacaoPedido.
void TFormPedidoVenda::LeObservacaoPedido(TMemo *memo, QString &carregada)
{
    const int pvcod = CodigoPedidoTela();
    if (pvcod <= 0)
        memo->Clear();
    else
        memo->SetText(RetornaValorSQL(QStringLiteral("select pvobs from pv where pvcod = :0 and "
                                                     "pvempparcod = :1"),
                                      VarArrayOf({pvcod, EmpresaPedidoTela()}))
                          .AsString());
    carregada = memo->Text();
}

// Runs its own update at once, apart from the cached updates, so the order's row must already be
// in the database: for a code with no row the update changes nothing. Unchanged notes cost no
// statement, and carregada is renewed so a second call writes nothing.
void TFormPedidoVenda::EscreveObservacaoPedido(TMemo *memo, QString &carregada)
{
    if (memo->Text() == carregada)
        return;
    ExecutaSQL(QStringLiteral("update pv set pvobs = :0 where pvcod = :1 and pvempparcod = :2"),
               VarArrayOf({memo->Text(), CodigoPedidoTela(), EmpresaPedidoTela()}));
    carregada = memo->Text();
}

// The scope object holds the key while abrir runs and must therefore be declared before the call
// and outlive it. Returns false, after a message, when no opener is registered for the client
// screen.
bool TFormPedidoVenda::AbreCadastroClientes(const QString &chave)
{
    TAberturaTela abrir = AberturaTela(QStringLiteral("formcli"));
    if (!abrir) {
        MostraMensagem(QStringLiteral("Tela ainda não disponível nesta versão."), MENS_INFORMACAO);
        return false;
    }
    TEscopoAberturaTela escopo(chave);
    abrir();
    return true;
}

// Built on the first call and kept for the rest of the program, so callers may hold the reference.
// The texts are filled by position and must follow the order of the structure's fields.
const TTextosVerificacaoCliente &TextosVerificacaoClientePedido()
{
    static const TTextosVerificacaoCliente textos{
        QStringLiteral("Cliente Bloqueado.\r\n"),
        QStringLiteral("Recepção de Pedido bloqueada automaticamente devido devolução de cheque. "
                       "Verifique a movimentação do cliente."),
        QStringLiteral("Recepção de Pedido bloqueada automaticamente devido parcela em atraso. "
                       "Verifique a movimentação do cliente."),
        QStringLiteral("Esse cliente possui pendencias financeiras mas está configurado para "
                       "aceitar pedidos nessa situação. Deseja continuar?")};
    return textos;
}

// The empty first text has a meaning: it makes VerificaClientePedido skip the check of the
// client's own block flag. The last value widens the document search to both CRC and CRO, while
// the question about pending debts is shared with orders.
const TTextosVerificacaoCliente &TextosVerificacaoClienteServico()
{
    static const TTextosVerificacaoCliente textos{
        QString(),
        QStringLiteral("Lançamento de Serviços bloqueado automaticamente devido devolução de "
                       "cheque. Verifique a movimentação do cliente."),
        QStringLiteral("Lançamento de Serviços bloqueado automaticamente devido parcela em "
                       "atraso. Verifique a movimentação do cliente."),
        TextosVerificacaoClientePedido().AceitaPendencias, TTitulosBloqueio::ReceberCRCeCRO};
    return textos;
}

// Returns the reason to block the client automatically, or an empty text for none. Returned
// documents are looked for first, so a client with both problems gets the returned cheque text and
// the overdue query is not run.
QString NotaBloqueioAutomatico(int devedor, int empresa, TTitulosBloqueio titulos, bool semAvalista,
                               const TTextosVerificacaoCliente &textos)
{
    // Just ReceberCRCeCRO includes CRO here; the other two choices look at CRC alone, even though
    // ReceberSemCartao covers both types in the overdue search below.
    if (RetornaValorSQL(titulos == TTitulosBloqueio::ReceberCRCeCRO
                            ? QStringLiteral("select 'DEVOLVEU' from doc where docsta='DD' and "
                                             "docdevparcod=:0 and doctipo in ('CRC','CRO') "
                                             "limit 1")
                            : QStringLiteral("select 'DEVOLVEU' from doc where docsta='DD' and "
                                             "docdevparcod=:0 and doctipo='CRC' limit 1"),
                        devedor)
            .AsString() == QLatin1String("DEVOLVEU"))
        return textos.ChequeDevolvido;
    // The number of days late at which blocking starts. With 5, a document due on the 10th blocks
    // from the 15th; with 0, one due today already blocks.
    const int dias =
        RetornaValorSQL(QStringLiteral("select confdiasatraso from conf where confempparcod=:0"),
                        empresa)
            .AsInteger();
    // The card and cash types are excluded through the joined tc row. The coalesce keeps documents
    // whose type is NULL, which the comparison would otherwise drop. The trailing space in each
    // text matters, since more of the statement is appended to it.
    const QString doc =
        titulos == TTitulosBloqueio::ReceberSemCartao
            ? QStringLiteral("select 'ATRASOU' from doc join tc on tccod=doctccod where docsta "
                             "not in ('BA','EX','RN') and docdevparcod=:0 and doctipo in "
                             "('CRC','CRO') and (not coalesce(tctipo,'') in "
                             "('CARTAO_CREDITO','CARTAO_DEBITO','DINHEIRO','OUTRO')) ")
        : titulos == TTitulosBloqueio::ReceberCRC
            ? QStringLiteral("select 'ATRASOU' from doc where docsta not in ('BA','EX','RN') and "
                             "docdevparcod=:0 and doctipo='CRC' ")
            : QStringLiteral("select 'ATRASOU' from doc where docsta not in ('BA','EX','RN') and "
                             "docdevparcod=:0 and doctipo in ('CRC','CRO') ");
    // Grouping by due date lets the having clause test each date, and a single date late enough is
    // sufficient. With semAvalista, just documents whose docavalistaparcod is NULL or 0 count.
    if (RetornaValorSQL(doc +
                            (semAvalista ? QStringLiteral("and coalesce(docavalistaparcod,0) = 0 ")
                                         : QString()) +
                            QStringLiteral("group by docdvenc having (cast(now() as date) - "
                                           "cast(docdvenc as date))>=:1 limit 1"),
                        VarArrayOf({devedor, dias}))
            .AsString() == QLatin1String("ATRASOU"))
        return textos.ParcelaAtraso;
    return QString();
}

// An empty note accepts without asking. A client with aceitaNegociacao leaves the choice to the
// user; answering no goes on to the refusal, which shows the note and then the client's analysis
// screen.
bool AceitaClienteComPendencias(int cliparcod, const QString &nota, bool aceitaNegociacao,
                                const TTextosVerificacaoCliente &textos)
{
    if (nota.isEmpty())
        return true;
    if (aceitaNegociacao && MostraMensagem(textos.AceitaPendencias, MENS_CONFIRMACAO) == mrYes)
        return true;
    MostraMensagem(nota, MENS_ADVERTENCIA);
    TFormExt::MostraAnalise(cliparcod);
    return false;
}

// Has three outcomes: true to go on, false with a text in recusa for the caller to show, and false
// with recusa empty when the user has already seen the reason. The client's own block is tested
// first and cannot be overridden by the user. A code that finds no client is accepted here, so its
// existence must be checked elsewhere.
bool VerificaClientePedido(int cliparcod, int empresa, bool verificaAtraso, QString &recusa,
                           bool semAvalista, const TTextosVerificacaoCliente &textos)
{
    recusa.clear();
    auto cli = AbreConsultaSQL(
        QStringLiteral("Select clibloq,clibloqauto,clinegociacao,clibloqobs from par join cli on "
                       "cliparcod = :0 and cliparcod=parcod"),
        cliparcod);
    if (cli->IsEmpty())
        return true;
    if (!textos.Bloqueado.isEmpty() &&
        cli->FieldByName(QStringLiteral("clibloq")).AsString() == QLatin1String("S")) {
        recusa = textos.Bloqueado + cli->FieldByName(QStringLiteral("clibloqobs")).AsString();
        return false;
    }
    // The document searches run just when the caller asks for them and the client is marked for
    // automatic blocking.
    if (!verificaAtraso ||
        cli->FieldByName(QStringLiteral("clibloqauto")).AsString() != QLatin1String("S"))
        return true;
    // Refused here, the note and the statement were shown: a silent refusal.
    return AceitaClienteComPendencias(
        cliparcod, NotaBloqueioAutomatico(cliparcod, empresa, textos.Titulos, semAvalista, textos),
        cli->FieldByName(QStringLiteral("clinegociacao")).AsString() == QLatin1String("S"), textos);
}
