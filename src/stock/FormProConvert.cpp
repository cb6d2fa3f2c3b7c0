/*
 * Turns stock of source products into stock of one final product. A listing picks the final
 * product, two queries sharing the same pair of parameters load it and its sources, and the user
 * types a quantity per source into an in-memory grid. Saving gathers the rows with a quantity
 * above zero, hands them with the final product to GravaConversaoEstoque and shows a coloured
 * report on a second page without a visible tab. The flag digitando_ ties the steps together: it
 * decides which buttons work, whether the grid takes typing, and whether Esc or closing the form
 * asks first.
 */
#include "stock/FormProConvert.h"

#include "core/controls/UtilTela.h"
#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "core/forms/BarraBotoes.h"
#include "core/forms/FormAguarde.h"
#include "core/forms/FormMens.h"
#include "core/forms/RotinasCadastro.h"
#include "core/listings/Listagens.h"
#include "core/system/Ajuda.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Colors.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBGridColumns.h"
#include "platform/ui/Edit.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/Keys.h"
#include "platform/ui/Label.h"
#include "platform/ui/Memo.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/Panel.h"
#include "platform/ui/ToolBar.h"
#include "stock/ControlesEstoque.h"
#include "stock/ConversaoEstoque.h"

#include <QGridLayout>
#include <QVBoxLayout>

QPointer<TFormProConvert> FormProConvert;

TFormProConvert::TFormProConvert(QWidget *parent) : TFormBase(parent)
{
    setObjectName(QStringLiteral("FormProConvert"));
    SetCaption(QStringLiteral("Conversão de Estoque"));
    SetKeyPreview(true);
    resize(860, 560);

    ToolBar1 = CriaBarraBotoes(this);
    tbNovo = AdicionaBotao(ToolBar1, QStringLiteral("tbNovo"), QStringLiteral("&Novo"),
                           QStringLiteral("Escolhe o produto final"), 0);
    tbGravar = AdicionaBotao(ToolBar1, QStringLiteral("tbGravar"), QStringLiteral("&Gravar"),
                             QStringLiteral("Executa a conversão"), 2);
    AdicionaBotoesSaida(ToolBar1, tbAjuda, tbSair);
    AdicionaBarraTopo(ToolBar1);
    PanelTitulo = CriaPainelTitulo(this, OrigemConversao);
    AdicionaBarraTopo(PanelTitulo);

    QueryPro = new TQuery(&dbvux(), this);
    QueryPro->setObjectName(QStringLiteral("QueryPro"));
    // Reads the final product with its type 'P' packaging and its stock row in one company (:0 is
    // the company, :1 the product). The joins are inner, so a product lacking that packaging or
    // that stock row returns no record, and CarregaProduto then leaves entry mode off.
    QueryPro->SQL().SetText(QStringLiteral(
        "select p.procod, p.prodes, u.uvedes, u.uvecod, u.uveun, u.uvemult, p.proref, "
        "e.estqtde, e.estcustocompra, e.estcustoreal from pro p join uve u on u.uveprocod = "
        "p.procod and u.uvetipo = 'P' join est e on e.estprocod = p.procod and e.estempparcod = "
        ":0 where p.procod = :1"));
    for (const char *c : {"procod", "uvecod"})
        QueryPro->AddField(QString::fromLatin1(c), ftInteger);
    for (const char *c : {"prodes", "uvedes", "uveun", "proref"})
        QueryPro->AddField(QString::fromLatin1(c), ftString, 254);
    for (const char *c : {"uvemult", "estqtde", "estcustocompra", "estcustoreal"})
        QueryPro->AddField(QString::fromLatin1(c), ftFloat);
    DsPro = new TDataSource(this);
    DsPro->setObjectName(QStringLiteral("DsPro"));
    DsPro->SetDataSet(QueryPro);

    QProConvert = new TQuery(&dbvux(), this);
    QProConvert->setObjectName(QStringLiteral("QProConvert"));
    // Sources of final product :1 with their stock in company :0. The constant 0.0000 named qtde
    // gives the grid a column to type into that no table backs, so opening the query again puts
    // the quantities back at zero; Desiste relies on that.
    QProConvert->SQL().SetText(QStringLiteral(
        "select p.procod, p.proref, p.prodes, u.uvedes, u.uvecod, u.uveun, u.uvemult, e.estqtde, "
        "c.proconvertmult, 0.0000 as qtde, e.estcustocompra, e.estcustoreal, e.estvlnfultentr "
        "from proconvert c join pro p on p.procod = c.proconvertmpprocod join uve u on "
        "u.uveprocod = p.procod and u.uvetipo = 'P' join est e on e.estprocod = p.procod and "
        "e.estempparcod = :0 where c.proconvertprocod = :1 order by p.procod"));
    QProConvert->AddField(QStringLiteral("procod"), ftInteger)
        .SetDisplayLabel(QStringLiteral("Código"));
    QProConvert->AddField(QStringLiteral("proref"), ftString, 60)
        .SetDisplayLabel(QStringLiteral("Referência"));
    QProConvert->AddField(QStringLiteral("prodes"), ftString, 254)
        .SetDisplayLabel(QStringLiteral("Descrição"));
    QProConvert->AddField(QStringLiteral("uvedes"), ftString, 60)
        .SetDisplayLabel(QStringLiteral("Embalagem"));
    QProConvert->AddField(QStringLiteral("uvecod"), ftInteger);
    QProConvert->AddField(QStringLiteral("uveun"), ftString, 6);
    QProConvert->AddField(QStringLiteral("uvemult"), ftFloat);
    QProConvert->AddField(QStringLiteral("estqtde"), ftFloat)
        .SetDisplayLabel(QStringLiteral("Estoque"));
    QProConvert->AddField(QStringLiteral("proconvertmult"), ftFloat)
        .SetDisplayLabel(QStringLiteral("Mult. Conversão"));
    QProConvert->AddField(QStringLiteral("qtde"), ftFloat).SetDisplayLabel(QStringLiteral("Qtde"));
    for (const char *c : {"estcustocompra", "estcustoreal", "estvlnfultentr"})
        QProConvert->AddField(QString::fromLatin1(c), ftFloat);
    // Calculated from qtde and proconvertmult, so it follows the typed quantity without being
    // stored. tbGravarClick sums it to get what the final product receives.
    QProConvert->AddCalcField(QStringLiteral("estCalculado"), ftFloat)
        .SetDisplayLabel(QStringLiteral("Qtde Calculada"));
    // The columns read from the tables are locked, which leaves qtde as the one field the user can
    // type in. A column added to the select needs to be added here as well if it must not be
    // edited.
    for (const char *c :
         {"procod", "proref", "prodes", "uvedes", "uvecod", "uveun", "uvemult", "estqtde",
          "proconvertmult", "estcustocompra", "estcustoreal", "estvlnfultentr"})
        QProConvert->FieldByName(QString::fromLatin1(c)).SetReadOnly(true);
    // Typed quantities stay in the dataset's cache. They reach the database through
    // GravaConversaoEstoque, not through this query.
    QProConvert->SetCachedUpdates(true);
    QProConvert->OnCalcFields = {this, &TFormProConvert::QProConvertCalcFields};
    // The list of sources is fixed by proconvert. Abort raises a silent exception, so the grid's
    // insert and delete keys do nothing and show no message.
    QProConvert->BeforeInsert = [](TDataSet &) { Abort(); };
    QProConvert->BeforeDelete = [](TDataSet &) { Abort(); };
    DsProConvert = new TDataSource(this);
    DsProConvert->setObjectName(QStringLiteral("DsProConvert"));
    DsProConvert->SetDataSet(QProConvert);

    PageControl1 = new TPageControl(Cliente());
    PageControl1->SetName(QStringLiteral("PageControl1"));
    TabSheet1 = new TTabSheet(PageControl1);
    TabSheet1->SetName(QStringLiteral("TabSheet1"));
    // Both tabs are hidden because the code chooses the page: CarregaProduto goes to the entry
    // page and EscreveRelatorio to the report.
    TabSheet1->SetTabVisible(false);
    TabSheet2 = new TTabSheet(PageControl1);
    TabSheet2->SetName(QStringLiteral("TabSheet2"));
    TabSheet2->SetTabVisible(false);
    auto *v = new QVBoxLayout(Cliente());
    v->addWidget(PageControl1);

    auto *v1 = new QVBoxLayout(TabSheet1);
    GroupBoxProduto = new TGroupBox(QStringLiteral("Produto Final"), TabSheet1);
    GroupBoxProduto->setObjectName(QStringLiteral("GroupBoxProduto"));
    auto *g = new QGridLayout(GroupBoxProduto);
    // The order matters twice: the index is the grid column, and the edits are handed to their
    // members by position further down. Insert a new box at the end, or renumber the edits[...]
    // assignments.
    const QList<QPair<QString, QString>> caixas = {
        {QStringLiteral("EditProCod"), QStringLiteral("Código")},
        {QStringLiteral("EditProDes"), QStringLiteral("Descrição")},
        {QStringLiteral("EditProEmb"), QStringLiteral("Embalagem")},
        {QStringLiteral("EditProRef"), QStringLiteral("Referência")},
        {QStringLiteral("EditEstoque"), QStringLiteral("Estoque Atual")},
        {QStringLiteral("EditCusto"), QStringLiteral("Custo Atual")}};
    QList<TEdit *> edits;
    for (int i = 0; i < caixas.size(); ++i) {
        g->addWidget(new TLabel(caixas[i].second, GroupBoxProduto), 0, i);
        // The leading :: picks the free function that creates the edit; inside this class the
        // plain name EditEstoque is the member field. The description passes width 0 and its
        // column gets the stretch, so it takes the spare width while the others ask for 110.
        TEdit *e = ::EditEstoque(GroupBoxProduto, caixas[i].first, i == 1 ? 0 : 110, true);
        g->addWidget(e, 1, i);
        edits << e;
    }
    g->setColumnStretch(1, 1);
    EditProCod = edits[0];
    EditProDes = edits[1];
    EditProEmb = edits[2];
    EditProRef = edits[3];
    this->EditEstoque = edits[4];
    EditCusto = edits[5];
    v1->addWidget(GroupBoxProduto);
    auto *origens = new TGroupBox(QStringLiteral("Origens"), TabSheet1);
    auto *vo = new QVBoxLayout(origens);
    DBGridOrigens = new TDBGrid(origens);
    DBGridOrigens->SetName(QStringLiteral("DBGridOrigens"));
    DBGridOrigens->SetDataSource(DsProConvert);
    AdicionaColuna(DBGridOrigens, "procod")->SetWidth(60);
    AdicionaColuna(DBGridOrigens, "proref")->SetWidth(90);
    AdicionaColuna(DBGridOrigens, "prodes")->SetWidth(260);
    AdicionaColuna(DBGridOrigens, "uvedes")->SetWidth(110);
    AdicionaColuna(DBGridOrigens, "estqtde")->SetWidth(80);
    AdicionaColuna(DBGridOrigens, "proconvertmult")->SetWidth(90);
    AdicionaColuna(DBGridOrigens, "qtde")->SetWidth(80);
    AdicionaColuna(DBGridOrigens, "estCalculado")->SetWidth(100);
    vo->addWidget(DBGridOrigens);
    v1->addWidget(origens, 1);

    auto *v2 = new QVBoxLayout(TabSheet2);
    RichEdit1 = new TMemo(TabSheet2);
    RichEdit1->SetName(QStringLiteral("RichEdit1"));
    RichEdit1->SetReadOnly(true);
    RichEdit1->SetColor(clWhite);
    v2->addWidget(RichEdit1);
    PageControl1->SetActivePage(TabSheet1);

    tbNovo->OnClick = {this, &TFormProConvert::tbNovoClick};
    tbGravar->OnClick = {this, &TFormProConvert::tbGravarClick};
    tbAjuda->OnClick = [](QObject *) { AbreAjuda(54); };
    tbSair->OnClick = {this, &TFormProConvert::tbSairClick};
    // Closing during entry asks the same question as Esc. If the user answers No, Desiste returns
    // false and the form stays open with the quantities intact.
    OnCloseQuery = [this](QObject *, bool &canClose) {
        if (digitando_)
            canClose = Desiste();
    };
    DefineDigitacao(false);
}

TFormProConvert::~TFormProConvert() = default;

void TFormProConvert::FormShow(QObject *sender)
{
    TFormBase::FormShow(sender);
    IniciaFormulario(this);
    // Applies the current mode again after IniciaFormulario, so that showing the form keeps an
    // entry in progress instead of falling back to browsing.
    DefineDigitacao(digitando_);
}

// Gives what one source contributes to the final product: a quantity of 3 with a conversion
// multiplier of 2.5 shows 7.5. A source left at quantity 0 contributes 0.
void TFormProConvert::QProConvertCalcFields(TDataSet &d)
{
    d.FieldByName(QStringLiteral("estCalculado"))
        .SetAsFloat(d.FieldByName(QStringLiteral("qtde")).AsFloat() *
                    d.FieldByName(QStringLiteral("proconvertmult")).AsFloat());
}

// Single switch between browsing and entry. Change digitando_ through here, since the buttons, the
// grid options and the colour of the quantity column have to move together with it.
void TFormProConvert::DefineDigitacao(bool digitando)
{
    digitando_ = digitando;
    tbNovo->SetEnabled(!digitando);
    tbSair->SetEnabled(true);
    tbGravar->SetEnabled(digitando);
    DBGridOrigens->SetReadOnly(!digitando);
    TDBGridOptions opcoes = DBGridOrigens->Options();
    // Cell editing and whole-row selection exclude each other in the grid, so the two flags are
    // set as opposites in the same step.
    opcoes.setFlag(dgEditing, digitando);
    opcoes.setFlag(dgRowSelect, !digitando);
    DBGridOrigens->SetOptions(opcoes);
    for (int i = 0; i < DBGridOrigens->Columns().Count(); ++i) {
        TColumn *c = DBGridOrigens->Columns()[i];
        if (c->FieldName() == QLatin1String("qtde"))
            c->SetColor(digitando ? clWindow : clInfoBk);
    }
}

void TFormProConvert::FormKeyDown(QObject *sender, int &key, TShiftState shift)
{
    if (key == VK_ESCAPE && digitando_) {
        // Clearing the key keeps the base form from handling the same Esc after the question was
        // answered, whatever the answer.
        key = 0;
        Desiste();
        return;
    }
    TFormBase::FormKeyDown(sender, key, shift);
}

bool TFormProConvert::Desiste()
{
    if (MostraMensagem(QStringLiteral("Deseja realmente desistir da operação?"),
                       MENS_CONFIRMACAO) != mrYes)
        return false;
    // The order goes from the inside out: leave the row being edited, drop the cached changes,
    // then read the query again. The parameters are still those of the loaded product, so the same
    // sources come back with quantities at 0.
    QProConvert->Cancel();
    QProConvert->CancelUpdates();
    QProConvert->Close();
    QProConvert->Open();
    DefineDigitacao(false);
    return true;
}

void TFormProConvert::tbNovoClick(QObject *)
{
    TEdit codigo(this);
    // The listing binds just the typed text, as :0, so the company code is written into the
    // statement as a number. The exists clause limits the choice to products that have at least
    // one source in proconvert.
    const QString sql =
        QStringLiteral("select p.procod as \"Código\", substr(p.proref, 1, 20) as "
                       "\"Referencia\", p.prodes as \"Descrição\", u.uvedes as \"Embalagem\", "
                       "e.estqtde, e.estcustocompra, e.estcustoreal from pro p join uve u on "
                       "u.uveprocod = p.procod and u.uvetipo = 'P' join est e on e.estprocod = "
                       "p.procod and e.estempparcod = ") +
        QString::number(Sessao.CodigoEmpresa) +
        QStringLiteral(" where p.prodes like :0 and exists (select 1 from proconvert where "
                       "proconvertprocod = p.procod) order by p.prodes");
    // The listing writes the chosen code into a temporary edit that lives as long as this call. If
    // nothing is chosen, the product on screen stays as it is.
    if (MostraListagemSemDataSource({&codigo}, true, true, false, sql, {}))
        CarregaProduto(codigo.Text().toInt());
}

void TFormProConvert::CarregaProduto(int produto)
{
    // Both statements declare the company as :0 and the product as :1, which is what lets one loop
    // fill them. Each query is closed first so that the new parameters take effect on opening.
    for (TQuery *q : {QueryPro, QProConvert}) {
        q->Close();
        q->Params()[0].SetAsInteger(Sessao.CodigoEmpresa);
        q->Params()[1].SetAsInteger(produto);
        q->Open();
    }
    EditProCod->SetText(QueryPro->FieldByName(QStringLiteral("procod")).AsString());
    EditProDes->SetText(QueryPro->FieldByName(QStringLiteral("prodes")).AsString());
    EditProEmb->SetText(QueryPro->FieldByName(QStringLiteral("uvedes")).AsString());
    EditProRef->SetText(QueryPro->FieldByName(QStringLiteral("proref")).AsString());
    EditEstoque->SetText(FloatToStr(QueryPro->FieldByName(QStringLiteral("estqtde")).AsFloat()));
    EditCusto->SetText(
        FormatFloat(QStringLiteral("#,##0.00"),
                    QueryPro->FieldByName(QStringLiteral("estcustoreal")).AsFloat()));
    PageControl1->SetActivePage(TabSheet1);
    // Entry starts when the final product was found. Without a record the boxes have nothing to
    // show and tbGravar stays disabled.
    DefineDigitacao(QueryPro->RecordCount() > 0);
}

void TFormProConvert::tbGravarClick(QObject *)
{
    if (!digitando_ || QueryPro->RecordCount() == 0)
        return;
    if (MostraMensagem(
            QStringLiteral("Tem certeza que deseja realizar a conversão de estoque dos "
                           "produtos listados para o produto :") +
                QueryPro->FieldByName(QStringLiteral("procod")).AsString() + QStringLiteral(" ") +
                QueryPro->FieldByName(QStringLiteral("prodes")).AsString() + QStringLiteral(" ") +
                QueryPro->FieldByName(QStringLiteral("uvedes")).AsString() + QStringLiteral("?"),
            MENS_CONFIRMACAO) != mrYes)
        return;
    double total = 0;
    try {
        // Posts the row still being edited. Without it, a quantity typed just before clicking the
        // button could be missed by the filter and the loop below.
        QProConvert->CheckBrowseMode();
        // Leaves just the sources that give stock. With typed quantities 0, 3 and 5, the loop sees
        // two rows. The filter stays on until the report has been written, because
        // EscreveRelatorio walks the same dataset.
        QProConvert->SetFilter(QStringLiteral("qtde > 0"));
        QProConvert->SetFiltered(true);
        MostraAguarde(2);
        std::vector<TOrigemConversao> origens;
        for (QProConvert->First(); !QProConvert->Eof(); QProConvert->Next()) {
            TOrigemConversao o;
            o.Produto = QProConvert->FieldByName(QStringLiteral("procod")).AsInteger();
            o.Embalagem = QProConvert->FieldByName(QStringLiteral("uvecod")).AsInteger();
            o.EmbalagemDes = QProConvert->FieldByName(QStringLiteral("uvedes")).AsString();
            o.Unidade = QProConvert->FieldByName(QStringLiteral("uveun")).AsString();
            o.Multiplicador = QProConvert->FieldByName(QStringLiteral("proconvertmult")).AsFloat();
            o.Quantidade = QProConvert->FieldByName(QStringLiteral("qtde")).AsFloat();
            // Sums converted quantities, not typed ones: 10 at multiplier 2 and 4 at multiplier
            // 0.5 make 22 for the final product.
            total += QProConvert->FieldByName(QStringLiteral("estCalculado")).AsFloat();
            origens.push_back(o);
        }
        TProdutoFinalConversao final;
        final.Produto = QueryPro->FieldByName(QStringLiteral("procod")).AsInteger();
        final.Embalagem = QueryPro->FieldByName(QStringLiteral("uvecod")).AsInteger();
        final.EmbalagemDes = QueryPro->FieldByName(QStringLiteral("uvedes")).AsString();
        final.Unidade = QueryPro->FieldByName(QStringLiteral("uveun")).AsString();
        GravaConversaoEstoque(final, origens);
    } catch (const EAbort &) {
        // A silent abort: the waiting window is closed and the filter removed, with no message.
        // digitando_ is still true, so the typed quantities stay available for another attempt.
        FechaAguarde();
        QProConvert->SetFiltered(false);
        return;
    } catch (const Exception &e) {
        // The waiting window has to close before the message is shown. As with an abort, entry
        // mode remains on and the unfiltered sources return to the grid.
        FechaAguarde();
        QProConvert->SetFiltered(false);
        MostraMensagem(e.Message(), MENS_ADVERTENCIA);
        return;
    }
    FechaAguarde();
    // Leaves entry mode once the save has returned, so closing the form from here on no longer
    // asks whether to give up.
    DefineDigitacao(false);
    EscreveRelatorio(total);
    // Comes after the report on purpose: with the filter already off, sources with quantity 0
    // would be printed as having lost 0.
    QProConvert->SetFiltered(false);
    MostraMensagem(QStringLiteral("Conversão executada com sucesso."), MENS_INFORMACAO);
}

// Writes the final product and its received total in green, then the sources in red with the
// quantity each one lost. It reads QProConvert as it stands, so the caller must keep the "qtde >
// 0" filter on and must not reopen the query before calling.
void TFormProConvert::EscreveRelatorio(double total)
{
    RichEdit1->Clear();
    const auto linha = [this](const QString &cor, const QString &texto) {
        // Descriptions come from the database, so they are escaped: a "<" or "&" in a product name
        // shows as text instead of being read as markup. Passing both values to one arg call also
        // keeps a "%1" inside a description from being replaced.
        RichEdit1->appendHtml(
            QStringLiteral("<span style=\"color:%1\">%2</span>").arg(cor, texto.toHtmlEscaped()));
    };
    const auto descricao = [](TQuery *q) {
        return q->FieldByName(QStringLiteral("procod")).AsString() + QStringLiteral(" ") +
               q->FieldByName(QStringLiteral("prodes")).AsString() + QStringLiteral(" ") +
               q->FieldByName(QStringLiteral("uvedes")).AsString();
    };
    linha(QStringLiteral("green"), descricao(QueryPro));
    linha(QStringLiteral("green"),
          QStringLiteral("Recebeu:") + FormatFloat(QStringLiteral("#0"), total));
    RichEdit1->appendPlainText(QString());
    for (QProConvert->First(); !QProConvert->Eof(); QProConvert->Next()) {
        linha(QStringLiteral("red"), descricao(QProConvert));
        // The loss is the quantity as typed, in the source's own packaging, while the total above
        // is after the multiplier. A source that lost 3 at multiplier 2.5 accounts for 7.5 of the
        // total.
        linha(QStringLiteral("red"),
              QStringLiteral("Perdeu:") +
                  FloatToStr(QProConvert->FieldByName(QStringLiteral("qtde")).AsFloat()));
    }
    PageControl1->SetActivePage(TabSheet2);
}

void TFormProConvert::tbSairClick(QObject *)
{
    // Goes through OnCloseQuery, so leaving during entry still asks for confirmation.
    Close();
}
