/*
 * Lists returned cheques, lets the user mark them and passes their codes to the service that
 * presents them again. A search rebuilds the list and resets the total; from then on the grid
 * reports each change of its marked totals through a callback that refreshes the status bar.
 * Saving does not use that displayed total: it walks the marked rows, sums them itself, asks for
 * confirmation and calls the service. A successful save ends with a new search, so the screen
 * shows the state left in the database.
 */
#include "finance/documents/FormReapDoc.h"

#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "core/forms/BarraBotoes.h"
#include "core/forms/FormMens.h"
#include "core/forms/RotinasCadastro.h"
#include "core/grids/GridCustomizado.h"
#include "core/grids/NavegacaoGrid.h"
#include "finance/documents/ServicoDevolucaoCheque.h"
#include "finance/receivables/FiltroSelecao.h"
#include "finance/receivables/MontagemBaixa.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBGridColumns.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/ToolBar.h"

#include <QVBoxLayout>

QPointer<TFormReapDoc> FormReapDoc;

namespace {

// The mark column must stay first, because tbSelecionarClick resets the title of column 0.
const QList<TColunaGradeBaixa> &ColunasReapresentacao()
{
    static const QList<TColunaGradeBaixa> colunas{
        {"check", " ", false},          {"docdvenc", "DVenc", false},
        {"tcdes", "Cobrança", false},   {"docv", "Valor", false},
        {"docnum", "Documento", false}, {"docbancod", "Banco", false},
        {"docag", "Agência", false},    {"doccc", "CCorr", false},
        {"docdesc", "Desc", false},     {"docjuros", "Juros", false},
        {"doctdvchcod", "Tipo", false}, {"tdvchdes", "Devolução", false},
    };
    return colunas;
}

// The returned cheques waiting ("DR") whose collection type is a plain cheque.
QString SQLReapresentacao()
{
    // The inner join drops documents without a collection type, which could not pass the "CH" test
    // anyway, while the left join keeps cheques that have no return reason. The text ends inside
    // the where clause so that callers can append a condition or an order by.
    return QStringLiteral(
        "select doc.doccod, cast('' as char(1)) as \"check\", doc.docsta, doc.docdvenc, "
        "doc.docv, doc.docnum, doc.doctccod, tc.tcdes, doc.docbancod, doc.docdesc, "
        "doc.docjuros, doc.docdpag, doc.docdbai, doc.docag, doc.doccc, doc.docdlan, "
        "doc.doctdvchcod, tdvch.tdvchdes, doc.docdsta, doc.docdvenco, doc.docfunparcod from doc "
        "join tc on doc.doctccod = tc.tccod left join tdvch on doc.doctdvchcod = tdvch.tdvchcod "
        "where doc.doctipo in ('CRC','CRO') and doc.docsta in ('DR') and tc.tctdoc = 'CH'");
}

} // namespace

TFormReapDoc::TFormReapDoc(QWidget *parent) : TFormBase(parent)
{
    setObjectName(QStringLiteral("FormReapDoc"));
    SetCaption(QStringLiteral("Reapresentação de Cheques"));
    SetKeyPreview(true);
    resize(1000, 560);

    ToolBar1 = CriaBarraBotoes(this);
    tbGravar = AdicionaBotao(ToolBar1, QStringLiteral("tbGravar"), QStringLiteral("&Gravar"),
                             QStringLiteral("Gravar"), 1);
    // Stays disabled until a list with rows is open; the AfterScroll handler and tbSelecionarClick
    // both switch it.
    tbGravar->setEnabled(false);
    tbSelecionar = AdicionaBotao(ToolBar1, QStringLiteral("tbSelecionar"),
                                 QStringLiteral("&Selecionar"), QStringLiteral("Selecionar"), 7);
    const TBotoesSaida saida = AdicionaBotoesSaida(ToolBar1);
    saida.Ajuda->setVisible(false);
    tbSair = saida.Sair;
    tbSair->SetCaption(QStringLiteral("&Sair"));
    AdicionaBarraTopo(ToolBar1);
    tbGravar->OnClick = {this, [this](QObject *s) { tbGravarClick(s); }};
    tbSelecionar->OnClick = {this, [this](QObject *s) { tbSelecionarClick(s); }};
    tbSair->OnClick = {this, [this](QObject *) { Close(); }};

    auto *v = new QVBoxLayout(Cliente());
    v->setContentsMargins(2, 2, 2, 2);
    GroupBoxCheques = new TGroupBox(QStringLiteral("Cheques a Reapresentar"), Cliente());
    GroupBoxCheques->SetName(QStringLiteral("GroupBoxCheques"));
    auto *gc = new QVBoxLayout(GroupBoxCheques);
    // Fills QueryDoc and DsDoc, so it has to come before the lines that configure them and before
    // the grid is built on DsDoc.
    CriaListaDocumentos(this, "QueryDoc", "DsDoc", QueryDoc, DsDoc);
    // With automatic editing off, typing in the grid does not put the current row into edit mode.
    DsDoc->SetAutoEdit(false);
    // A condition that is never true keeps this first text valid but without rows until the user
    // searches.
    QueryDoc->SQL().SetText(SQLReapresentacao() + QStringLiteral(" and 1 = 0"));
    QueryDoc->AfterScroll = [this](TDataSet &d) {
        tbGravar->setEnabled(d.Active() && !d.IsEmpty());
    };
    // DBGrid1 is handed in to receive the new grid, so its handlers can be attached only after
    // this call.
    GradeDoc = CriaGradeMarcacao(GroupBoxCheques, DsDoc, ColunasReapresentacao(),
                                 QStringLiteral("Busca de cheques"),
                                 QStringLiteral("Cheque não encontrado."), DBGrid1);
    DBGrid1->OnDblClick = [this](QObject *s) { DBGrid1DblClick(s); };
    DBGrid1->OnKeyPress = [this](QObject *s, QChar &key) { DBGrid1KeyPress(s, key); };
    DBGrid1->OnTitleClick = [this](TColumn *c) { DBGrid1TitleClick(c); };
    // Keeps total_ equal to the marked sum of "docv". The figure reaches this callback only after
    // tbSelecionarClick has registered that field as a total.
    GradeDoc->OnTotaisAlterados = [this](const TCatalogoCampo &totais) {
        total_ = totais.Total(QStringLiteral("docv"));
        MostraTotal();
    };
    gc->addWidget(DBGrid1, 1);
    v->addWidget(GroupBoxCheques, 1);
    ModoGradeLinhas(DBGrid1, false);
    StatusBar1->Panels()[0].SetText(QStringLiteral("Total Cheques a Reapresentar"));
    StatusBar1->Panels()[0].SetWidth(200);
    MostraTotal();
}

TFormReapDoc::~TFormReapDoc() = default;

// The separator " - [" in the caption shows that login and company were already added, so showing
// the form again does not append them twice. The result has the form "Reapresentação de Cheques -
// [LOGIN] - COMPANY".
void TFormReapDoc::FormShow(QObject *sender)
{
    TFormBase::FormShow(sender);
    if (!Caption().contains(QStringLiteral(" - ["))) {
        const QString empresa =
            RetornaValorSQL(QStringLiteral("select pardes from par where parcod=:0"),
                            Variant(Sessao.CodigoEmpresa))
                .AsString();
        SetCaption(Caption() + QStringLiteral(" - [") + Sessao.Login.toUpper() +
                   QStringLiteral("] - ") + empresa.toUpper());
    }
    total_ = 0;
    MostraTotal();
}

void TFormReapDoc::FormKeyDown(QObject *, int &key, TShiftState)
{
    TrataTeclasFormulario(DsDoc, key, 54, nullptr, this);
}

// Clears the global pointer only if it still refers to this form, so destroying one instance
// cannot detach another.
void TFormReapDoc::FormDestroy(QObject *)
{
    if (FormReapDoc == this)
        FormReapDoc = nullptr;
}

void TFormReapDoc::MostraTotal()
{
    StatusBar1->Panels()[1].SetText(FormatFloat(QStringLiteral("##,#00.00"), total_));
}

// The order matters: pending marks are dropped before the query closes, the text is replaced while
// it is closed, and labels, formats and totals are set only once the fields of the new result
// exist.
void TFormReapDoc::tbSelecionarClick(QObject *)
{
    // Restores the blank title of the mark column, so nothing shown there for the previous list
    // carries over to the new one.
    if (TColumn *marca = DBGrid1->Columns().Items(0))
        marca->Title().SetCaption(QStringLiteral(" "));
    if (QueryDoc->Active())
        QueryDoc->CancelUpdates();
    QueryDoc->Close();
    QueryDoc->SQL().SetText(SQLReapresentacao() +
                            QStringLiteral(" order by doc.docdvenc, doc.docnum, doc.doccod"));
    AbreTabela(*QueryDoc);
    RotulaCamposBaixa(*QueryDoc, ColunasReapresentacao());
    for (const char *campo : {"docv", "docdesc", "docjuros"})
        QueryDoc->FieldByName(QString::fromLatin1(campo))
            .SetDisplayFormat(QStringLiteral("#,#00.00"));
    // Caps wide columns at 120 and leaves narrower ones as they are: 300 becomes 120, 80 stays 80.
    for (int i = 0; i < DBGrid1->Columns().Count(); ++i)
        if (DBGrid1->Columns().Items(i)->Width() > 120)
            DBGrid1->Columns().Items(i)->SetWidth(120);
    // The total is tied to the field of the result just opened, then zeroed together with total_,
    // since a fresh list has no marks.
    GradeDoc->AdicionarTotal(QueryDoc->FieldByName(QStringLiteral("docv")), 0);
    GradeDoc->ZerarTotais();
    total_ = 0;
    MostraTotal();
    QueryDoc->First();
    // Set explicitly so that an empty result also leaves the button in the right state, without
    // relying on a scroll event.
    tbGravar->setEnabled(!QueryDoc->IsEmpty());
    ModoGradeLinhas(DBGrid1, false);
}

void TFormReapDoc::DBGrid1DblClick(QObject *)
{
    if (QueryDoc->Active() && !QueryDoc->IsEmpty())
        GradeDoc->InverterMarcacao();
}

// Enter moves to the next column. Space is replaced by a null character, which cancels the key so
// that the grid does not process it.
void TFormReapDoc::DBGrid1KeyPress(QObject *sender, QChar &key)
{
    (void)sender;
    if (key == QLatin1Char('\r'))
        AvancaColunaGrid(DBGrid1, key);
    else if (key == QLatin1Char(' '))
        key = QChar();
}

void TFormReapDoc::DBGrid1TitleClick(TColumn *coluna)
{
    CliqueTituloMarcacao(*GradeDoc, coluna);
}

// Codes and sum are collected in one pass over the marked rows, and the service is called only
// after the user answers yes.
void TFormReapDoc::tbGravarClick(QObject *)
{
    if (!QueryDoc->Active())
        return;
    QList<int> documentos;
    double soma = 0;
    PercorreMarcados(*GradeDoc, [&documentos, &soma](TDataSet &d) {
        documentos << d.FieldByName(QStringLiteral("doccod")).AsInteger();
        soma += d.FieldByName(QStringLiteral("docv")).AsFloat();
    });
    // The sum is compared in whole cents to ignore floating point residue: 0.004 rounds to 0 and
    // is refused, 0.01 gives 1 and passes. Marked cheques that add up to zero therefore get the
    // same message as no marks.
    if (documentos.isEmpty() || qRound64(soma * 100) == 0) {
        MostraMensagem(QStringLiteral("Selecione ao menos um documento."), MENS_INFORMACAO);
        return;
    }
    if (MostraMensagem(QStringLiteral("Número de documentos a reapresentar: ") +
                           QString::number(documentos.size()) +
                           QStringLiteral(". Prosseguir reapresentação?"),
                       MENS_CONFIRMACAO) != mrYes)
        return;
    // A failure in the service is shown as a warning and ends the method before the new search, so
    // the list and its marks stay in place for another try.
    try {
        TServicoDevolucaoCheque::Reapresentar(documentos);
    } catch (const Exception &e) {
        MostraMensagem(e.Message(), MENS_ADVERTENCIA);
        return;
    }
    tbSelecionarClick(tbSelecionar);
}
