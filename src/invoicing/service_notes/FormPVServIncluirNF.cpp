/*
 * Lists one client's issued invoices and lets the user tick those wanted. The caller fills
 * CliParCod and NotasReferenciadas before showing the form; FormShow then loads the client's names
 * and runs a first listing with the default filters. bbSelecionarClick rebuilds the whole
 * statement from the filter controls and reopens the query, so ticks made on an earlier listing
 * are gone. The ticks live only in the query's buffer: the caller reads them from QueryNFIncluir
 * and uses them only when Confirmado is true.
 */
#include "invoicing/service_notes/FormPVServIncluirNF.h"

#include "core/controls/FiltrosTecla.h"
#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "core/forms/FormMens.h"
#include "core/forms/RegistroForms.h"
#include "core/grids/GridCustomizado.h"
#include "core/listings/CriadorLookup.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Variant.h"
#include "platform/ui/Button.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBGridColumns.h"
#include "platform/ui/DateTimePicker.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Keys.h"
#include "platform/ui/Label.h"
#include "products/FrameFormPrecoFiltros.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QStringList>
#include <QVBoxLayout>

#include <initializer_list>
#include <tuple>

namespace {

// The date the user filters by: caption and column of nf.
constexpr std::pair<const char *, const char *> DatasFiltro[] = {
    {"Dt.Emissão", "nfdtemi"}, {"Dt.Lançamento", "nfcadhorario"}, {"Dt.Saída", "nfdtsai"}};

// The read-only variant also leaves the tab order. It serves the client boxes, which only display:
// the listing binds CliParCod itself, not their text.
TEdit *EditFiltro(QWidget *pai, const char *nome, bool somenteLeitura = false)
{
    auto *e = new TEdit(pai);
    e->SetName(QString::fromLatin1(nome));
    if (somenteLeitura) {
        e->SetReadOnly(true);
        e->SetTabStop(false);
    }
    return e;
}

TBitBtn *Botao(QWidget *pai, const char *nome, const QString &texto)
{
    auto *b = new TBitBtn(pai);
    b->SetName(QString::fromLatin1(nome));
    b->SetCaption(texto);
    return b;
}

} // namespace

// Builds the controls and a query that has no statement yet; the first one comes from
// bbSelecionarClick when the form is shown.
TFormPVServIncluirNF::TFormPVServIncluirNF(QWidget *parent) : TForm(parent)
{
    setObjectName(QStringLiteral("FormPVServIncluirNF"));
    SetCaption(QStringLiteral("Incluir Notas"));
    resize(900, 520);
    // With key preview the form gets Esc before the focused edit or grid does, so FormKeyDown can
    // ask its question wherever the focus is.
    SetKeyPreview(true);

    QueryNFIncluir = new TQuery(&dbvux(), this);
    QueryNFIncluir->setObjectName(QStringLiteral("QueryNFIncluir"));
    QueryNFIncluir->SetCachedUpdates(true); // the marks only; never applied
    DSNFIncluir = new TDataSource(this);
    DSNFIncluir->setObjectName(QStringLiteral("DSNFIncluir"));
    DSNFIncluir->SetDataSet(QueryNFIncluir);

    auto *v = new QVBoxLayout(this);
    auto *filtros = new QWidget(this);
    auto *g = new QGridLayout(filtros);
    g->setContentsMargins(6, 4, 6, 4);
    EditCliParCod = EditFiltro(filtros, "EditCliParCod", true);
    EditCliParDes = EditFiltro(filtros, "EditCliParDes", true);
    EditCliParFan = EditFiltro(filtros, "EditCliParFan", true);
    EditCliParCod->setMaximumWidth(80);
    g->addWidget(new TLabel(QStringLiteral("Cliente"), filtros), 0, 0);
    g->addWidget(EditCliParCod, 0, 1);
    g->addWidget(EditCliParDes, 0, 2, 1, 3);
    g->addWidget(EditCliParFan, 0, 5, 1, 2);

    ComboData = new TComboBox(filtros);
    ComboData->SetName(QStringLiteral("ComboData"));
    ComboData->SetStyle(csDropDownList);
    // The items follow the order of DatasFiltro because bbSelecionarClick uses the combo's index
    // as an index into that array. Choosing the second item, "Dt.Lançamento", is index 1 and
    // filters by nfcadhorario; a sorted combo would pick the wrong column.
    for (const auto &[titulo, coluna] : DatasFiltro) {
        Q_UNUSED(coluna);
        ComboData->Items().Add(QString::fromUtf8(titulo));
    }
    ComboData->SetItemIndex(0);
    DTPIni = new TDateTimePicker(filtros);
    DTPIni->SetName(QStringLiteral("DTPIni"));
    DTPFim = new TDateTimePicker(filtros);
    DTPFim->SetName(QStringLiteral("DTPFim"));
    // Both limits start today, so the first listing shows just the invoices issued today, until
    // the user changes the dates or ticks "Qualquer Data".
    DTPIni->SetDate(QDate::currentDate());
    DTPFim->SetDate(QDate::currentDate());
    cbQualquerData = new TCheckBox(filtros);
    cbQualquerData->SetName(QStringLiteral("cbQualquerData"));
    cbQualquerData->SetCaption(QStringLiteral("Qualquer Data"));
    g->addWidget(ComboData, 1, 1);
    g->addWidget(DTPIni, 1, 2);
    g->addWidget(new TLabel(QStringLiteral("até"), filtros), 1, 3);
    g->addWidget(DTPFim, 1, 4);
    g->addWidget(cbQualquerData, 1, 5);

    EditNFIni = EditFiltro(filtros, "EditNFIni");
    EditNFFim = EditFiltro(filtros, "EditNFFim");
    EditCarCod = EditFiltro(filtros, "EditCarCod");
    bbCar = Botao(filtros, "bbCar", QStringLiteral("..."));
    bbCar->setMaximumWidth(28);
    g->addWidget(new TLabel(QStringLiteral("Nota"), filtros), 2, 0);
    g->addWidget(EditNFIni, 2, 1);
    g->addWidget(new TLabel(QStringLiteral("até"), filtros), 2, 3);
    g->addWidget(EditNFFim, 2, 4);
    g->addWidget(new TLabel(QStringLiteral("Carregamento"), filtros), 3, 0);
    g->addWidget(EditCarCod, 3, 1);
    g->addWidget(bbCar, 3, 2, Qt::AlignLeft);
    bbSelecionar = Botao(filtros, "bbSelecionar", QStringLiteral("&Selecionar"));
    g->addWidget(bbSelecionar, 3, 6);
    g->setColumnStretch(2, 1);
    v->addWidget(filtros);
    // These three texts are later read with toInt, which gives 0 for anything that is not a
    // number.
    for (TEdit *e : {EditNFIni, EditNFFim, EditCarCod})
        e->OnKeyPress = [](QObject *, QChar &k) { FiltraTeclaNumerica(k); };
    TCriadorLookup::Create(EditCarCod, {}, bbCar, [](QObject *, int tipo, QString &sql) {
        sql = SQLLookupCarregamento(tipo);
    });

    DBGridNF = new TDBGrid(this);
    DBGridNF->SetName(QStringLiteral("DBGridNF"));
    DBGridNF->SetDataSource(DSNFIncluir);
    // The field names must match the columns and aliases of the statement in bbSelecionarClick.
    // The "check" column has to stay first, since DefinirColunaMarcacao below takes column 0 as
    // the one to mark.
    for (const auto &[campo, titulo, largura] :
         std::initializer_list<std::tuple<const char *, const char *, int>>{
             {"check", "", 24},
             {"nfnum", "Número", 70},
             {"nfserie", "Série", 40},
             {"nfparcod", "Parceiro", 70},
             {"pardes", "Nome", 200},
             {"nfdtemi", "Dt. Emissão", 80},
             {"nfvl", "Valor", 90},
             {"nfe_infprot_nprot", "Protocolo", 120},
             {"nfechave", "Chave", 300}}) {
        TColumn *c = DBGridNF->Columns().Add();
        c->SetFieldName(QString::fromLatin1(campo));
        c->Title().SetCaption(QString::fromUtf8(titulo));
        c->SetWidth(largura);
    }
    QueryNFIncluir->AddField(QStringLiteral("nfvl"), ftFloat)
        .SetDisplayFormat(QStringLiteral("#,##0.00"));
    GridMarcacao = TGridCustomizado::Create(DBGridNF);
    GridMarcacao->DefinirColunaMarcacao(DBGridNF->Columns()[0]);
    // Green: already on the note's list.
    DBGridNF->OnDrawColumnCell = {
        this, [this](QObject *, const QRect &rect, int, TColumn *coluna, TGridDrawState estado) {
            // The grid may be painted before the first listing or with an empty one; the first two
            // tests keep the field from being read then, and the cell falls to black.
            const bool ja =
                QueryNFIncluir->Active() && !QueryNFIncluir->IsEmpty() &&
                QueryNFIncluir->FieldByName(QStringLiteral("jaselecionada")).AsString() ==
                    QLatin1String("S");
            DesenhaCelulaGrid(DBGridNF, ja ? clGreen : clBlack, rect, this, estado, coluna);
        }};
    v->addWidget(DBGridNF, 1);

    auto *rodape = new QHBoxLayout;
    rodape->addStretch(1);
    bbIncluir = Botao(this, "bbIncluir", QStringLiteral("&Incluir"));
    bbCancelar = Botao(this, "bbCancelar", QStringLiteral("&Cancelar"));
    rodape->addWidget(bbIncluir);
    rodape->addWidget(bbCancelar);
    v->addLayout(rodape);

    bbSelecionar->OnClick = {this, &TFormPVServIncluirNF::bbSelecionarClick};
    // Confirmado is set before the form ends, so it already holds when control returns to the
    // caller. It works for both ways of showing the form, while the modal result exists for one of
    // them.
    bbIncluir->OnClick = [this](QObject *) {
        Confirmado = true;
        if (IsModal())
            SetModalResult(mrOk);
        else
            Close();
    };
    // Unlike Esc, this button gives up without asking.
    bbCancelar->OnClick = [this](QObject *) {
        Confirmado = false;
        if (IsModal())
            SetModalResult(mrCancel);
        else
            Close();
    };
    // The loading waits for OnShow because CliParCod and NotasReferenciadas are set by the caller
    // after construction.
    OnShow = {this, &TFormPVServIncluirNF::FormShow};
    OnKeyDown = {this, &TFormPVServIncluirNF::FormKeyDown};
    OnPaint = [this](QObject *) { TrazFormsAuxiliaresFrente(this); };
}

TFormPVServIncluirNF::~TFormPVServIncluirNF() = default;

void TFormPVServIncluirNF::FormShow(QObject *)
{
    EditCliParCod->SetText(QString::number(CliParCod));
    // A code missing from par leaves both names blank without an error; the listing is then empty
    // too, as it joins par on the same code.
    auto cli = AbreConsultaSQL(
        QStringLiteral("Select parcod,pardes,parfan From par where parcod = :0"), CliParCod);
    EditCliParDes->SetText(cli->IsEmpty() ? QString() : cli->Fields(1).AsString());
    EditCliParFan->SetText(cli->IsEmpty() ? QString() : cli->Fields(2).AsString());
    bbSelecionarClick(bbSelecionar);
    // A form shown a second time must not keep the confirmation of its previous showing.
    Confirmado = false;
}

// Each optional filter adds its line of SQL and its value together, so the text and the parameters
// stay in step. Values are matched by name, hence their order in the list does not matter.
void TFormPVServIncluirNF::bbSelecionarClick(QObject *)
{
    QStringList l;
    // The link to nfe is a left join, yet the test on nfe_infprot_nprot drops invoices without a
    // row there. Because nfservcod must be null, an invoice whose link is already saved is not
    // listed, even when NotasReferenciadas contains it.
    l << QStringLiteral(
             "select "
             "nf.nfcod,nf.nfnum,nf.nfserie,nf.nfdtemi,nf.nfparcod,pardes,nf.nfempparcod,nf.nfvl,")
      << QStringLiteral("       nfe_infprot_nprot,nfechave,cast('' as varchar(1)) as check")
      << QStringLiteral("       ,cast(case when nf.nfcod = any(cast(:referenciadas as integer[])) "
                        "then 'S' else 'N' end as varchar(1)) as jaSelecionada ")
      << QStringLiteral("from nf") << QStringLiteral("     join opnf on opnfcod = nfopnfcod")
      << QStringLiteral("     join par on parcod = nf.nfparcod")
      << QStringLiteral("          and nf.nfparcod = :cliente")
      << QStringLiteral("          and nfservcod is null ")
      << QStringLiteral("     left join nfe on nfenfcod = nfcod")
      << QStringLiteral("where opnfsta in ('GC','C')")
      << QStringLiteral("      and nf.nfempparcod = :empresa")
      << QStringLiteral("      and opnfnat = 'S' ")
      << QStringLiteral("      and nftipoemissao = 'P' ") << QStringLiteral("      and nfcod > 0 ")
      << QStringLiteral("and not(nfe_infprot_nprot is null) ")
      << QStringLiteral("and length(nfe_infprot_nprot) > 0  ")
      << QStringLiteral("and (nfe_infinut_nprot = '' or nfe_infinut_nprot is null )")
      << QStringLiteral("and (nfe_infdeneg_nprot = '' or nfe_infdeneg_nprot is null )")
      << QStringLiteral("and nfsta <> 'EX'");
    // With NotasReferenciadas "0,15,22" the invoices 15 and 22 get 'S' and the others 'N'. The
    // leading 0 keeps the list from being empty and matches nothing, as the statement requires
    // nfcod > 0.
    QList<QPair<QString, Variant>> valores{
        {QStringLiteral("referenciadas"), Variant(ArrayInteiros(NotasReferenciadas))},
        {QStringLiteral("cliente"), Variant(CliParCod)},
        {QStringLiteral("empresa"), Variant(Sessao.CodigoEmpresa)}};
    if (!cbQualquerData->Checked()) {
        // An index of -1, nothing selected, becomes 0, the issue date; the upper bound keeps the
        // index inside the array.
        const int i = qBound(0, ComboData->ItemIndex(), int(std::size(DatasFiltro)) - 1);
        // A column name cannot be a parameter, so it is joined into the text; it comes from the
        // constants of DatasFiltro, not from typed input. The cast drops the time of day: a value
        // at 17:30 on the end date still falls inside the range.
        l << QStringLiteral("and cast(") + QString::fromLatin1(DatasFiltro[i].second) +
                 QStringLiteral(" as date) between :dtini and :dtfim");
        valores << qMakePair(QStringLiteral("dtini"), Variant(DTPIni->Date()))
                << qMakePair(QStringLiteral("dtfim"), Variant(DTPFim->Date()));
    }
    // Empty text or 0 leaves this limit out. The two limits are independent: 100 here and nothing
    // in the second box lists from 100 upwards.
    if (EditNFIni->Text().trimmed().toInt() > 0) {
        l << QStringLiteral("and nf.nfnum >= :nfini");
        valores << qMakePair(QStringLiteral("nfini"), Variant(EditNFIni->Text().trimmed().toInt()));
    }
    if (EditNFFim->Text().trimmed().toInt() > 0) {
        l << QStringLiteral("and nf.nfnum <= :nffim");
        valores << qMakePair(QStringLiteral("nffim"), Variant(EditNFFim->Text().trimmed().toInt()));
    }
    // Here the test is on the text, not on the number, so a typed 0 filters by loading 0 instead
    // of lifting the filter.
    if (!EditCarCod->Text().trimmed().isEmpty()) {
        l << QStringLiteral("and nfcarcod = :carcod");
        valores << qMakePair(QStringLiteral("carcod"),
                             Variant(EditCarCod->Text().trimmed().toInt()));
    }
    l << QStringLiteral("order by nf.nfnum");
    // The query is closed before its text changes, and the values are set after it, because the
    // parameters come from the new text.
    QueryNFIncluir->Close();
    QueryNFIncluir->SQL().SetText(l.join(u'\n'));
    for (const auto &[nome, valor] : valores)
        QueryNFIncluir->ParamByName(nome).SetValue(valor);
    QueryNFIncluir->Open();
    QueryNFIncluir->FieldByName(QStringLiteral("nfvl"))
        .SetDisplayFormat(QStringLiteral("#,##0.00"));
    // Only the mark is typed.
    for (int i = 0; i < QueryNFIncluir->FieldCount(); ++i)
        QueryNFIncluir->Fields(i).SetReadOnly(QueryNFIncluir->Fields(i).FieldName() !=
                                              QLatin1String("check"));
    // On the first listing, called from FormShow, the grid may not be visible yet; the focus is
    // then left alone.
    if (DBGridNF->isVisible())
        DBGridNF->setFocus();
}

void TFormPVServIncluirNF::FormKeyDown(QObject *, int &key, TShiftState)
{
    if (key != VK_ESCAPE)
        return;
    // Cleared before the question, so that the key goes no further even when the answer is No and
    // the form stays open.
    key = 0;
    if (MostraMensagem(QStringLiteral("Deseja realmente desistir da operação?"),
                       MENS_CONFIRMACAO) != mrYes)
        return;
    Confirmado = false;
    if (IsModal())
        SetModalResult(mrCancel);
    else
        Close();
}

QString TFormPVServIncluirNF::SQLLookupCarregamento(int tipo)
{
    // Kind 1 matches the code exactly. The list compares the code as text, so the pattern "12%"
    // finds 12, 120 and 1200. Joining nf gives one row per invoice, which distinct folds into one
    // per loading, and leaves out loadings without invoices; the left join keeps those whose
    // driver has no row in par.
    return tipo == 1 ? QStringLiteral("select carcod from car where carcod = :0")
                     : QStringLiteral("select distinct carcod as Carregamento, pardes as "
                                      "Motorista from nf join car on carcod = nfcarcod left join "
                                      "par on parcod = carmotparcod where cast(carcod as "
                                      "varchar(20)) like :0 order by carcod desc");
}
