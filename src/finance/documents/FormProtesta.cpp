/*
 * Drives the screen that records protests on open receivable titles or reverses them. The
 * situation radio group chooses the mode, and a search joins one base select with that mode's
 * condition and the filters before opening the list. Marks set in the grid, or set by editing a
 * protest date, decide which rows the save, the reversal and the letter work on. Saving copies the
 * marked rows into plain lists, asks for confirmation, hands them to the service functions, then
 * drops the grid's pending edits and searches again.
 */
#include "finance/documents/FormProtesta.h"

#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "core/forms/BarraBotoes.h"
#include "core/forms/FormMens.h"
#include "core/forms/RotinasCadastro.h"
#include "core/grids/GridCustomizado.h"
#include "core/listings/CriadorLookupGrid.h"
#include "finance/documents/ServicoProtesto.h"
#include "finance/receivables/FiltroSelecao.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBGridColumns.h"
#include "platform/ui/DateTimePicker.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/RadioGroup.h"
#include "platform/ui/ToolBar.h"

#include <QGridLayout>

QPointer<TFormProtesta> FormProtesta;

namespace {

// The four entries flagged true are the fields that Protesta reads back from the marked rows. The
// position of an entry matters too, because the wallet's lookup finds its column by index.
const QList<TColunaGradeBaixa> &ColunasProtesto()
{
    static const QList<TColunaGradeBaixa> colunas{
        {"check", " ", false},
        {"docdevparcod", "Cód.Cliente", false},
        {"devpardes", "Cliente", false},
        {"doc_notafiscal", "NF", false},
        {"docsta", "Status", false},
        {"docdemi", "Dt.Emissão", false},
        {"docdvenc", "Dt.Venc", false},
        {"docv", "Valor", false},
        {"doc_valor_protesto", "Vl.Protesto", true},
        {"doc_orgao_protesto", "Órgão.Protesto", true},
        {"docprotestodt", "Dt.Protesto", true},
        {"doc_cart_codigo", "Cód.Carteira", true},
        {"cart_descricao", "Carteira", false},
        {"doctipo", "Tipo", false},
        {"docbancod", "Cód.Banco", false},
        {"docag", "Agência", false},
        {"doccc", "Ct.Corrente", false},
        {"docnum", "Documento", false},
        {"docdlan", "Dt.Lançamento", false},
        {"vendparcod", "Cód.Vend", false},
        {"vendpardes", "Vendedor", false},
    };
    return colunas;
}

// Zero-based position of "doc_cart_codigo" in ColunasProtesto: "check" is 0, "docv" is 7 and
// "docprotestodt" is 10, so the wallet code is 11. Adding, removing or moving a column before it
// requires the same change here, or the lookup attaches to another column.
constexpr int ColunaCarteira = 11;

// The text stops inside the where clause, so callers can append further " and ..." conditions and
// then an order by. The left joins keep titles that have no customer, seller or wallet. The
// "check" column is an empty text selected only to hold the mark. The invoice column joins number
// and instalment: invoice 1234 with docparc 2 shows "1234-2", while a blank or null docparc leaves
// just "1234".
QString SQLProtesto()
{
    return QStringLiteral(
        "select doc.docdevparcod, par.pardes as devpardes, doc.doccod, cast('' as varchar(1)) as "
        "\"check\", doc.doctipo, doc.docsta, doc.docdvenc, doc.docv, doc.docdpag, doc.docnum, "
        "doc.doctccod, doc.docbancod, doc.docempparcod, doc.docag, doc.doccc, "
        "doc.doc_valor_protesto, doc.doc_orgao_protesto, doc.docprotestodt, "
        "doc.docprotestousuparcod, doc.docdemi, cast(doc.docdlan as date) as docdlan, "
        "doc.docdsta, doc.docfunparcod, r.parcod as vendparcod, r.pardes as vendpardes, "
        "doc.doc_cart_codigo, carteiras.cart_descricao, case when doc.doctipo in ('CRC','CRO') "
        "and trim(doc.docparc) <> '' then cast(doc.doc_notafiscal || '-' || doc.docparc as "
        "varchar) when doc.doctipo in ('CPF','CPO') and trim(doc.docparc) <> '' then "
        "cast(doc.doc_notafiscal || '  ' || doc.docparc as varchar) else "
        "cast(doc.doc_notafiscal as varchar) end as doc_notafiscal from doc left join par on "
        "doc.docdevparcod = par.parcod left join par r on doc.docrcaparcod = r.parcod left join "
        "carteiras on doc.doc_cart_codigo = carteiras.cart_codigo where doc.doctipo in "
        "('CRC','CRO') and doc.docdbai is null and doc.docsta not in ('EX','RN','BA')");
}

} // namespace

TFormProtesta::TFormProtesta(QWidget *parent) : TTelaProtesto(parent, ColunasProtesto())
{
    setObjectName(QStringLiteral("FormProtesta"));
    SetCaption(QStringLiteral("Protesto de Títulos"));
    // The callback adds this screen's own filters to the filter group. CBSituacao,
    // GroupBoxPeriodoProtesto and the protest date controls are null until it has run, and
    // FormCreate uses them without checking.
    MontaTelaProtesto(
        QStringLiteral("&Protestar"), false, "Cliente", QStringLiteral("Títulos"),
        QStringLiteral("Total títulos a protestar"), [this](TLayoutFiltros &, QGridLayout *g) {
            CBSituacao = new TRadioGroup(GroupBoxFiltro);
            CBSituacao->SetName(QStringLiteral("CBSituacao"));
            CBSituacao->SetCaption(QStringLiteral("Situação"));
            // The order of the two items is a rule: index 1 is what ModoEstorno tests for, so
            // "Protestado" must stay second.
            CBSituacao->Items().Add(QStringLiteral("Não Protestado"));
            CBSituacao->Items().Add(QStringLiteral("Protestado"));
            CBSituacao->SetItemIndex(0);
            // Connected after the initial index is set, because the handler touches the period
            // group and the letter button, and neither exists yet at this point. FormCreate calls
            // the handler once to apply the starting state.
            CBSituacao->OnClick = {this, [this](QObject *s) { CBSituacaoChange(s); }};
            g->addWidget(CBSituacao, 0, 7, 3, 1);
            GroupBoxPeriodoProtesto =
                new TGroupBox(QStringLiteral("Período de protesto"), GroupBoxFiltro);
            GroupBoxPeriodoProtesto->SetName(QStringLiteral("GroupBoxPeriodoProtesto"));
            auto *gp = new QGridLayout(GroupBoxPeriodoProtesto);
            TLayoutFiltros lp(GroupBoxPeriodoProtesto, gp);
            DTPProt1 = lp.Data(0, 0, "DTPProt1", "De");
            DTPProt2 = lp.Data(0, 2, "DTPProt2", "Até");
            CheckQDataProt = lp.Check(1, 0, "CheckQDataProt", "Qualquer Data");
            g->addWidget(GroupBoxPeriodoProtesto, 0, 8, 3, 1);
        });
    ImprCartaProtesto = AdicionaBotao(ToolBar1, QStringLiteral("ImprCartaProtesto"),
                                      QStringLiteral("Impr.Carta.Protesto"),
                                      QStringLiteral("Impr.Carta.Protesto"), 4);
    tbSair = AdicionaBotoesSaida(ToolBar1).Sair;
    tbSair->SetCaption(QStringLiteral("&Sair"));
    AdicionaBarraTopo(ToolBar1);
    tbSelecionar->OnClick = {this, [this](QObject *s) { tbSelecionarClick(s); }};
    tbGravar->OnClick = {this, [this](QObject *s) { tbGravarClick(s); }};
    ImprCartaProtesto->OnClick = {this, [this](QObject *s) { ImprCartaProtestoClick(s); }};
    tbSair->OnClick = {this, [this](QObject *) { Close(); }};
    // The added condition is false for every row, so opening this initial text gives the full set
    // of columns and no titles. Seleciona replaces it with the real search.
    QueryDoc->SQL().SetText(SQLProtesto() + QStringLiteral(" and 1 = 0"));
    LookupCarteira = TCriadorLookupGrid::Create(DBGrid1);
}

TFormProtesta::~TFormProtesta() = default;

// The base class goes first, then the mode's visibility is applied. One timestamp is taken for the
// four pickers, so both periods start as today to today and cannot straddle midnight.
void TFormProtesta::FormCreate(QObject *sender)
{
    TTelaProtesto::FormCreate(sender);
    CBSituacaoChange(CBSituacao);
    const QDateTime agora = QDateTime::currentDateTime();
    for (TDateTimePicker *p : {DTPVenc1, DTPVenc2, DTPProt1, DTPProt2})
        p->SetDateTime(agora);
}

// PreparaCampos does nothing while the list is closed. The lookup column is registered only when
// the lookup has none, so showing the form again does not add it twice.
void TFormProtesta::FormShow(QObject *sender)
{
    TTelaProtesto::FormShow(sender);
    IniciaFormulario(this, DsDoc);
    MostraTotal();
    PreparaCampos();
    // The wallet's lookup fills its description, a field that exists once the list is open.
    if (LookupCarteira->Quantidade() == 0)
        LookupCarteira->AdicionarColuna(
            DBGrid1->Columns()[ColunaCarteira],
            {&QueryDoc->FieldByName(QStringLiteral("cart_descricao"))},
            [](QObject *, int coluna, int tipo, QString &sql) {
                // Leaving sql untouched is how the callback declines a column it does not serve.
                if (coluna != ColunaCarteira)
                    return;
                // Type 1 resolves one typed code to its description by exact match. The other
                // types list wallets for choosing, with the code cast to text because Like
                // compares text.
                sql = tipo == 1 ? QStringLiteral("select cart_descricao from carteiras where "
                                                 "cart_codigo=:0")
                                : QStringLiteral("Select cart_codigo as codigo,cart_descricao "
                                                 "as descricao from carteiras where "
                                                 "cast(cart_codigo as varchar(254)) Like :0 "
                                                 "order by cart_codigo");
            });
    ConfiguraGrade();
}

// Labels and the change handler belong to the fields of the open query, so this runs again after
// each search. The handler is assigned rather than added, so repeated calls leave a single one.
void TFormProtesta::PreparaCampos()
{
    if (!QueryDoc->Active())
        return;
    RotulaCamposBaixa(*QueryDoc, ColunasProtesto());
    QueryDoc->FieldByName(QStringLiteral("docprotestodt")).OnChange = [this](TField &campo) {
        QueryDocdocprotestodtChange(campo);
    };
}

bool TFormProtesta::ModoEstorno() const
{
    return CBSituacao->ItemIndex() == 1;
}

// The protest period and the letter apply only to titles already protested, so both are hidden in
// the other mode.
void TFormProtesta::CBSituacaoChange(QObject *)
{
    GroupBoxPeriodoProtesto->setVisible(ModoEstorno());
    ImprCartaProtesto->setVisible(ModoEstorno());
}

void TFormProtesta::tbSelecionarClick(QObject *)
{
    Seleciona();
}

// Builds the statement in a fixed order: base select, mode condition, filter conditions, order by.
// The order by must come last because everything before it extends the where clause.
void TFormProtesta::Seleciona()
{
    TFiltroSelecao filtro;
    AplicaFiltroProtesto(filtro);
    QString sql = SQLProtesto();
    if (ModoEstorno()) {
        sql += QStringLiteral(" and doc.docprotestodt is not null");
        // The protest period narrows the search only in reversal mode and only while "Qualquer
        // Data" is unchecked. In the other mode docprotestodt is null, so a period could match
        // nothing.
        if (!CheckQDataProt->Checked())
            filtro.Periodo(QStringLiteral("doc.docprotestodt"), DTPProt1->Date(), DTPProt2->Date());
    } else {
        sql += QStringLiteral(" and doc.docprotestodt is null");
    }
    // The document code closes the sort so that titles with equal due date and number keep a
    // stable order between searches.
    AbreLista(sql + filtro.SQL() + QStringLiteral(" order by doc.docdvenc, doc.docnum, doc.doccod"),
              filtro);
    PreparaCampos();
    tbGravar->SetCaption(ModoEstorno() ? QStringLiteral("&Estornar")
                                       : QStringLiteral("&Protestar"));
}

// Typing a protest date marks the row and clearing the date unmarks it, so the user need not mark
// it separately.
void TFormProtesta::QueryDocdocprotestodtChange(TField &campo)
{
    DefineMarca(!campo.IsNull());
}

void TFormProtesta::tbGravarClick(QObject *)
{
    if (!QueryDoc->Active())
        return;
    if (ModoEstorno())
        Estorna();
    else
        Protesta();
}

// One pass gathers both the titles and the missing fields, so the user sees the gaps of all marked
// rows in one message. Nothing is written until three checks pass: at least one title marked, no
// field missing, and the confirmation answered with yes.
void TFormProtesta::Protesta()
{
    QList<TTituloProtesto> titulos;
    QString relatorio;
    PercorreMarcados(*GradeDoc, [&](TDataSet &d) {
        QString faltas;
        // The protest date is not among the required fields. A row lacking amount and wallet adds
        // one line with the customer's name followed by two "informe o campo" lines.
        for (const char *nome : {"doc_valor_protesto", "doc_orgao_protesto", "doc_cart_codigo"}) {
            const TField &campo = d.FieldByName(QString::fromLatin1(nome));
            if (campo.IsNull() || campo.AsString().trimmed().isEmpty())
                faltas += QStringLiteral("\n      -informe o campo: ") + campo.DisplayLabel();
        }
        if (!faltas.isEmpty())
            relatorio += QStringLiteral("\n* Na linha \"") +
                         d.FieldByName(QStringLiteral("devpardes")).AsString() +
                         QStringLiteral("\":") + faltas;
        // Rows with missing fields are added as well. The report stops the save anyway, and an
        // empty list can then only mean that nothing was marked.
        TTituloProtesto t;
        t.Documento = d.FieldByName(QStringLiteral("doccod")).AsInteger();
        t.Valor = d.FieldByName(QStringLiteral("doc_valor_protesto")).Value();
        t.Orgao = d.FieldByName(QStringLiteral("doc_orgao_protesto")).AsString();
        const TField &data = d.FieldByName(QStringLiteral("docprotestodt"));
        // A null date is passed on as a null QDateTime instead of being converted from an empty
        // field.
        t.Data = data.IsNull() ? QDateTime() : data.AsDateTime();
        t.Carteira = d.FieldByName(QStringLiteral("doc_cart_codigo")).Value();
        titulos << t;
    });
    if (titulos.isEmpty()) {
        MostraMensagem(QStringLiteral("Selecione ao menos um título."), MENS_INFORMACAO);
        return;
    }
    if (!relatorio.isEmpty()) {
        MostraMensagem(relatorio, MENS_ADVERTENCIA);
        return;
    }
    if (MostraMensagem(QStringLiteral("Número de títulos a protestar: ") +
                           QString::number(titulos.size()) +
                           QStringLiteral(". Prosseguir protesto?"),
                       MENS_CONFIRMACAO) != mrYes)
        return;
    ProtestaTitulos(titulos, Sessao.CodigoUsuario);
    // The service worked from the copied list, so the edits still pending in the grid are
    // discarded before the list is reopened. If ProtestaTitulos throws, this line is not reached
    // and the typed values stay in the grid.
    QueryDoc->CancelUpdates();
    Seleciona();
}

// A reversal needs only the document codes, so there is no check of fields as in Protesta. The
// rest follows the same order: collect, confirm, call the service, discard pending edits, search
// again.
void TFormProtesta::Estorna()
{
    QList<int> documentos;
    PercorreMarcados(*GradeDoc, [&documentos](TDataSet &d) {
        documentos << d.FieldByName(QStringLiteral("doccod")).AsInteger();
    });
    if (documentos.isEmpty()) {
        MostraMensagem(QStringLiteral("Selecione ao menos um título."), MENS_INFORMACAO);
        return;
    }
    if (MostraMensagem(QStringLiteral("Número de títulos a estornar: ") +
                           QString::number(documentos.size()) +
                           QStringLiteral(". Prosseguir com estorno?"),
                       MENS_CONFIRMACAO) != mrYes)
        return;
    EstornaProtestosTitulos(documentos);
    QueryDoc->CancelUpdates();
    Seleciona();
}

// The list starts with "0" so that each code can be added with a leading comma and the parameter
// is never empty. Marked titles 15 and 22 give "0,15,22"; no marks give "0".
TRelatorioVisualizador TFormProtesta::CartaProtesto()
{
    QString codigos = QStringLiteral("0");
    PercorreMarcados(*GradeDoc, [&codigos](TDataSet &d) {
        codigos += u',' + d.FieldByName(QStringLiteral("doccod")).AsString();
    });
    TRelatorioVisualizador relatorio(QStringLiteral("ov_carta_protesto"));
    relatorio.AdicionarParametro(QStringLiteral("P_DOCCOD"), codigos);
    return relatorio;
}

void TFormProtesta::ImprCartaProtestoClick(QObject *)
{
    if (!QueryDoc->Active())
        return;
    TRelatorioVisualizador relatorio = CartaProtesto();
    // A lone "0" means that no title was marked. The comparison takes the last parameter, so
    // P_DOCCOD has to remain the last one that CartaProtesto adds.
    if (relatorio.Parametros().last() == QStringLiteral("P_DOCCOD=0")) {
        MostraMensagem(QStringLiteral("Selecione ao menos um título."), MENS_ADVERTENCIA);
        return;
    }
    try {
        relatorio.Gerar(frVisualizar);
    } catch (const Exception &e) {
        MostraMensagem(e.Message(), MENS_ADVERTENCIA);
    }
}
